// What a lookup needs to know about a stored value, decided once when the
// value is stored: how many % signs it has before its first zero byte, and
// whether its bytes are all ASCII or well-formed UTF-8, so that a hit can
// widen them to UTF-16 itself. For such bytes the widening gives exactly
// the units of MultiByteToWideChar(CP_UTF8, 0): each ASCII byte, a zero
// included, becomes the unit of its value, and each well-formed sequence
// the code point's UTF-16 form. Every other value is left to the
// conversion.
#pragma once

#include <cstdint>

#include "../platform/kernel.h"

namespace tk {

enum class ValueForm : uint8_t {
  kConverted,  // bytes that only the system's conversion may widen
  kAscii,      // every byte below 0x80
  kUtf8,       // well-formed UTF-8 with a byte above 0x7F
};

struct CValueTraits {
  uint32_t percentSigns = 0;  // % signs before the first zero byte
  ValueForm form = ValueForm::kConverted;
};

// The traits of `count` bytes (count 0: no bytes).
CValueTraits TraitsOf(const char* bytes, int32_t count) noexcept;

// Widens `count` bytes of the form kAscii or kUtf8 into `output`, which
// has room for `count` units; returns the units written.
int32_t WidenValue(const char* bytes, int32_t count, ValueForm form, WCHAR* output) noexcept;

}  // namespace tk
