#include "value_form.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t Load8(const unsigned char* p) noexcept {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The length of the well-formed sequence at `p` (before `end`), or 0.
inline int SequenceLength(const unsigned char* p, const unsigned char* end) noexcept {
  unsigned char b = p[0];
  auto trail = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
  if (b >= 0xC2 && b <= 0xDF) return trail(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!trail(1) || !trail(2)) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (b == 0xED && p[1] >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!trail(1) || !trail(2) || !trail(3)) return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (b == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

CValueTraits TraitsOf(const char* bytes, int32_t count) noexcept {
  CValueTraits traits;
  if (bytes == nullptr || count <= 0) {
    traits.form = ValueForm::kAscii;
    return traits;
  }
  const char* end = bytes + count;
  const void* zero = std::memchr(bytes, 0, static_cast<size_t>(count));
  const char* textEnd = zero != nullptr ? static_cast<const char*>(zero) : end;
  for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '%', static_cast<size_t>(textEnd - p)))) != nullptr;
       ++p)
    ++traits.percentSigns;

  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
  bool high = false;
  while (p < stop) {
    if (stop - p >= 8 && (Load8(p) & kHighBits) == 0) {
      p += 8;
    } else if (*p < 0x80) {
      ++p;
    } else {
      int length = SequenceLength(p, stop);
      if (length == 0) return traits;  // kConverted
      high = true;
      p += length;
    }
  }
  traits.form = high ? ValueForm::kUtf8 : ValueForm::kAscii;
  return traits;
}

int32_t WidenValue(const char* bytes, int32_t count, ValueForm form, WCHAR* output) noexcept {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* end = p + count;
  WCHAR* out = output;
  while (p < end) {
    // ASCII runs sixteen bytes at a time where the processor widens them at
    // once, else eight; only the units of the value are ever written.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
      __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (form == ValueForm::kUtf8 && _mm_movemask_epi8(run) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(run, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(run, zero));
      out += 16;
      p += 16;
    }
#endif
    while (end - p >= 8) {
      uint64_t word = Load8(p);
      if (form == ValueForm::kUtf8 && (word & kHighBits) != 0) break;
      for (int k = 0; k < 8; ++k) out[k] = static_cast<WCHAR>(p[k]);
      out += 8;
      p += 8;
    }
    // Sequences and the ASCII bytes between them one at a time, until a
    // run of eight ASCII bytes sends the loop back to the runs.
    while (p < end) {
      unsigned char b = *p;
      if (b < 0x80) {
        if (end - p >= 8 && (Load8(p) & kHighBits) == 0) break;
        *out++ = b;
        ++p;
      } else if (b < 0xE0) {
        *out++ = static_cast<WCHAR>(((b & 0x1F) << 6) | (p[1] & 0x3F));
        p += 2;
      } else if (b < 0xF0) {
        *out++ = static_cast<WCHAR>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        p += 3;
      } else {
        uint32_t code = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        code -= 0x10000;
        *out++ = static_cast<WCHAR>(0xD800 | (code >> 10));
        *out++ = static_cast<WCHAR>(0xDC00 | (code & 0x3FF));
        p += 4;
      }
    }
  }
  return static_cast<int32_t>(out - output);
}

}  // namespace tk
