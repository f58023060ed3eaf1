/*
 * Reads and writes UTF-8 on one shared rule: WellFormedLength decides whether a sequence starts at
 * an offset and how long it is, and the decoder, the search and the two counters rest on its
 * answer. The counters step over a whole sequence, or over one byte where the answer is 0, so they
 * move forward on broken input too.
 */
#include "utf8.h"

#include <cstdio>

namespace tkcheck {

namespace {
bool IsContinuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }
}  // namespace

size_t WellFormedLength(std::string_view text, size_t at) noexcept {
  if (at >= text.size()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte's range shuts out what the lead byte alone can't: E0 80 would be overlong,
    // ED A0 a surrogate, F0 80 overlong and F4 90 above U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

uint32_t CodePointAt(std::string_view text, size_t at) noexcept {
  size_t length = WellFormedLength(text, at);
  // An offset past the end gives 0.
  uint32_t lead = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
  if (length <= 1) return lead;
  // The mask drops the length marker from the lead byte: for three bytes 0x7F >> 3 is 0x0F, so
  // 0xE2 gives 2.
  uint32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return c;
}

std::string EncodeUtf8(uint32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  const int trail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;  // continuation bytes
  // For U+2013 trail is 2: the marker 0xE0 joined with 2 gives 0xE2, and the loop adds 0x80 and
  // 0x93.
  std::string out(1, static_cast<char>(((0xFF << (7 - trail)) & 0xFF) | (c >> (6 * trail))));
  for (int i = trail - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
  return out;
}

std::string CodePointName(uint32_t codePoint) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(codePoint));
  return buffer;
}

size_t FirstIllFormed(std::string_view text) noexcept {
  for (size_t i = 0; i < text.size();) {
    size_t length = WellFormedLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

size_t CountCharacters(std::string_view text, size_t from, size_t to) noexcept {
  size_t count = 0;
  for (size_t i = from; i < to && i < text.size(); ++count) {
    size_t length = WellFormedLength(text, i);
    i += length == 0 ? 1 : length;
  }
  return count;
}

CUtf8Census TakeUtf8Census(std::string_view text, size_t from) noexcept {
  CUtf8Census census;
  for (size_t i = from; i < text.size();) {
    size_t length = WellFormedLength(text, i);
    if (length == 0) {
      if (census.illFormed++ == 0) census.firstIllFormed = i;
      ++i;
    } else {
      if (length > 1) ++census.multiByte;
      i += length;
    }
  }
  return census;
}

}  // namespace tkcheck
