#include "encoding_detection.h"

#include <algorithm>
#include <cstddef>

namespace tkcheck {

Utf16Form DetectUtf16(std::string_view bytes) {
  if (bytes.size() >= 2) {
    unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
    if (a == 0xFF && b == 0xFE) return Utf16Form::kLittleEndianMarked;
    if (a == 0xFE && b == 0xFF) return Utf16Form::kBigEndianMarked;
  }
  // Without a mark: the zero high bytes of the Latin characters that the
  // format's punctuation is made of, on one side of each pair of bytes.
  size_t sample = std::min<size_t>(bytes.size(), 4096) & ~size_t(1);
  size_t pairs = sample / 2, evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i < sample; ++i) {
    if (bytes[i] == '\0') ++(i % 2 == 0 ? evenZeros : oddZeros);
  }
  if (pairs == 0) return Utf16Form::kNone;
  if (oddZeros * 4 >= pairs && evenZeros * 8 <= oddZeros) return Utf16Form::kLittleEndian;
  if (evenZeros * 4 >= pairs && oddZeros * 8 <= evenZeros) return Utf16Form::kBigEndian;
  return Utf16Form::kNone;
}

const char* Utf16Name(Utf16Form form) {
  switch (form) {
    case Utf16Form::kLittleEndianMarked: return "UTF-16 (little-endian, with a byte-order mark)";
    case Utf16Form::kBigEndianMarked: return "UTF-16 (big-endian, with a byte-order mark)";
    case Utf16Form::kLittleEndian: return "UTF-16 (little-endian, without a byte-order mark)";
    case Utf16Form::kBigEndian: return "UTF-16 (big-endian, without a byte-order mark)";
    case Utf16Form::kNone: break;
  }
  return "";
}

}  // namespace tkcheck
