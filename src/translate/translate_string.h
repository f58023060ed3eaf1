// The lookup of one built-in string and its conversion to UTF-16.
#pragma once

#include <cstdint>

#include "../dictionary/dictionary.h"
#include "utf8_key.h"

namespace tk {

// Looks `sourceText` up in `dictionary` and converts into `output`. Takes no
// lock: a loaded dictionary never changes.
// Returns the translation count: positive when a translation was used (units
// written, terminator included), negative when the built-in string was
// converted from the ANSI code page instead, 0 when nothing was produced.
int32_t TranslateString(const CDictionary& dictionary, WCHAR* output, int32_t outputUnits,
                        const char* sourceText, int32_t sourceBytes) noexcept;

// As TranslateString for a UTF-16 built-in string of `sourceUnits` units (0:
// through its first zero unit; negative: refused). Its fallback is the
// built-in string's own units, copied; it does not fit when the units are
// more than `outputUnits`.
int32_t TranslateWideString(const CDictionary& dictionary, WCHAR* output, int32_t outputUnits,
                            const WCHAR* sourceText, int32_t sourceUnits) noexcept;

// Whether TranslateWideString produces anything from these arguments.
inline bool WideArgumentsValid(const WCHAR* output, int32_t outputUnits, const WCHAR* sourceText,
                               int32_t sourceUnits) noexcept {
  return sourceText != nullptr && output != nullptr && outputUnits >= 1 && sourceUnits >= 0;
}

// TranslateWideString of a text already read (valid arguments).
int32_t TranslateWideSource(const CDictionary& dictionary, WCHAR* output, int32_t outputUnits,
                            const CWideSource& source) noexcept;

}  // namespace tk
