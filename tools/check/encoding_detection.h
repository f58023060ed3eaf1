// Recognising a language file saved as UTF-16, with or without a
// byte-order mark.
#pragma once

#include <string_view>

namespace tkcheck {

enum class Utf16Form { kNone, kLittleEndianMarked, kBigEndianMarked, kLittleEndian, kBigEndian };

Utf16Form DetectUtf16(std::string_view bytes);
// "UTF-16 (little-endian, with a byte-order mark)" and so on.
const char* Utf16Name(Utf16Form form);

}  // namespace tkcheck
