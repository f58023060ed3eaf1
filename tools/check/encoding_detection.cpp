/*
 * Decides from the first bytes whether a file is UTF-16, UTF-32 or binary data and gives the
 * wording for the message. Byte-order marks are tried first; without one, the places where zero
 * bytes fall within each group of four tell the encodings apart.
 */
#include "encoding_detection.h"

#include <algorithm>
#include <cstddef>

namespace tkcheck {

namespace {
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// True from nine tenths upward, in whole numbers: 9 of 10 passes, 8 of 10 does not.
bool Mostly(size_t count, size_t of) { return count * 10 >= of * 9; }
}  // namespace

std::string NameWideEncoding(std::string_view bytes) {
  using namespace std::string_view_literals;
  // Must come before the UTF-16 test, because the UTF-32 little-endian mark begins with the UTF-16
  // one.
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv)) return "saved as UTF-32 (little-endian, with a byte-order mark)";
  if (StartsWith(bytes, "\0\0\xFE\xFF"sv)) return "saved as UTF-32 (big-endian, with a byte-order mark)";
  if (StartsWith(bytes, "\xFF\xFE"sv)) return "saved as UTF-16 (little-endian, with a byte-order mark)";
  if (StartsWith(bytes, "\xFE\xFF"sv)) return "saved as UTF-16 (big-endian, with a byte-order mark)";

  // Without a mark: the zero high bytes of the Latin characters that the
  // format's quotation marks, equals signs and line breaks are made of.
  size_t sample = std::min<size_t>(bytes.size(), 4096) & ~size_t(3);
  size_t zeros[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < sample; ++i) {
    if (bytes[i] == '\0') ++zeros[i % 4];
  }
  size_t groups = sample / 4, pairs = sample / 2;
  size_t total = zeros[0] + zeros[1] + zeros[2] + zeros[3];
  // Fewer than a quarter zero bytes, or under four bytes in all, is left to count as 8-bit text.
  if (sample == 0 || total * 4 < sample) return {};
  if (Mostly(zeros[2], groups) && Mostly(zeros[3], groups)) return "saved as UTF-32 (little-endian, without a byte-order mark)";
  if (Mostly(zeros[0], groups) && Mostly(zeros[1], groups)) return "saved as UTF-32 (big-endian, without a byte-order mark)";
  size_t even = zeros[0] + zeros[2], odd = zeros[1] + zeros[3];
  // "ab" in little-endian UTF-16 is 61 00 62 00: the zeros sit at odd offsets, none at even ones.
  if (odd * 4 >= pairs && even * 8 <= odd) return "saved as UTF-16 (little-endian, without a byte-order mark)";
  if (even * 4 >= pairs && odd * 8 <= even) return "saved as UTF-16 (big-endian, without a byte-order mark)";
  return "full of zero bytes (binary data, or text in an encoding other than UTF-8)";
}

}  // namespace tkcheck
