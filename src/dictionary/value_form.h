// What a lookup needs to know about a stored value, decided once when the
// value is stored: how many % signs it has before its first zero byte, and
// whether its bytes are all ASCII (and, for the store, whether it holds a
// line feed), so that a hit can widen them to UTF-16
// itself. Where the widening succeeds it gives exactly the units of
// MultiByteToWideChar(CP_UTF8, 0): each ASCII byte, a zero included,
// becomes the unit of its value, and each well-formed sequence the code
// point's UTF-16 form. At the first ill-formed sequence it gives up, and
// the value is left to the conversion.
#pragma once

#include <cstdint>

#include "../platform/kernel.h"

namespace tk {

enum class ValueForm : uint8_t {
  kAscii,      // every byte below 0x80
  kHighBytes,  // a byte above 0x7F: UTF-8, well-formed or not
  kUtf16,      // stored as its UTF-16 units once loaded (hit_form.h); the count is theirs
};

struct CValueTraits {
  uint32_t percentSigns = 0;  // % signs before the first zero byte
  ValueForm form = ValueForm::kAscii;
  bool lineFeed = false;  // an LF among all the bytes, a zero's followers included
  // High bytes whose UTF-16 units, were they well-formed, take no more
  // bytes than they do: a value the load may store as UTF-16 (hit_form.h).
  bool narrowerAsUtf16 = false;
};

// The traits of `count` bytes (count 0: no bytes).
CValueTraits TraitsOf(const char* bytes, int32_t count) noexcept;

// Whether the UTF-16 units that `count` bytes with a high byte among them
// would widen to take no more bytes than they do, when `continuationBytes`
// of them are 0x80..0xBF and `fourByteLeads` 0xF0..0xFF: a unit for each
// byte but a continuation byte, and one more for each four-byte lead.
inline int64_t Utf16UnitsOf(int32_t count, uint64_t continuationBytes, uint64_t fourByteLeads) noexcept {
  return static_cast<int64_t>(count) - static_cast<int64_t>(continuationBytes) + static_cast<int64_t>(fourByteLeads);
}
inline bool NarrowerAsUtf16(int32_t count, uint32_t continuationBytes, uint32_t fourByteLeads) noexcept {
  return Utf16UnitsOf(count, continuationBytes, fourByteLeads) * 2 <= count;
}

// Widens `count` bytes of `form` into `output`, which has room for `count`
// units; returns the units written, or -1 at an ill-formed sequence, when
// only units that the conversion writes there too have been written.
int32_t WidenValue(const char* bytes, int32_t count, ValueForm form, WCHAR* output) noexcept;

}  // namespace tk
