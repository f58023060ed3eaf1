// Translations delivered in library-owned buffers.
#pragma once

#include <cstdint>

#include "../dictionary/dictionary.h"

namespace tk {

// The translation's stored UTF-8 bytes, or a copy of the built-in string when
// the % signs differ, in a new buffer put into `resultSlot`. Returns the
// translation count: the value's count, minus the key length for the copy,
// 0 when nothing was found or memory ran out (the slot then holds no
// buffer that the caller must keep).
int32_t TranslateToBuffer(const CDictionary& dictionary, char*& resultSlot, const char* sourceText,
                          int32_t sourceBytes) noexcept;
// As TranslateToBuffer for a UTF-16 built-in string: the translation is
// converted to UTF-16.
int32_t TranslateToBufferW(const CDictionary& dictionary, WCHAR*& resultSlot, const WCHAR* sourceText,
                           int32_t sourceUnits) noexcept;

}  // namespace tk
