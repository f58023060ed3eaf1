#include "value_form.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint32_t CountBits(uint32_t x) noexcept {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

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

inline uint32_t Load4(const unsigned char* p) noexcept {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// Widens the three-byte sequences from `p` on while they are well-formed,
// each read as a little-endian word of four bytes (the fourth unused);
// returns where it stopped, `out` moved past the units written.
inline const unsigned char* WidenThreeByteRun(const unsigned char* p, const unsigned char* end, WCHAR*& out) noexcept {
  while (end - p >= 4) {
    const uint32_t word = Load4(p);
    if ((word & 0x00C0C0F0u) != 0x008080E0u) break;  // a lead E0..EF and two continuation bytes
    const uint32_t code = ((word & 0x0F) << 12) | ((word >> 2) & 0x0FC0) | ((word >> 16) & 0x3F);
    if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) break;  // overlong, or a surrogate
    *out++ = static_cast<WCHAR>(code);
    p += 3;
  }
  return p;
}

#if defined(__SSE2__)
// Widens blocks of sixteen bytes that hold ASCII and two-byte sequences
// alone (Cyrillic, Greek, Latin with accents, ...) from `p` on, a sequence
// beginning each block; returns where it stopped, `out` moved past the
// units written. Every byte's unit is worked out at once (a lead's from it
// and the byte after it), and the units of all bytes but the continuation
// bytes are then written in order.
inline const unsigned char* WidenTwoByteBlocks(const unsigned char* p, const unsigned char* end, WCHAR*& out) noexcept {
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 17) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    // Signed: continuation bytes 80..BF lie below -64, leads C2..DF from -62 to -33.
    const unsigned continuations =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(-64))));
    const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-63)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)))));
    const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(bytes)) ^ 0xFFFFu;
    // Nothing else (C0, C1, E0 and above), and each continuation byte right
    // after a lead; a lead in the last place has its continuation next.
    if ((continuations | leads | ascii) != 0xFFFFu || ((leads << 1) & 0xFFFFu) != continuations) break;
    const unsigned nextIsContinuation =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(next, _mm_set1_epi8(-64))));
    if ((leads & ~nextIsContinuation) != 0) break;
    // A lead's unit: its five low bits and the next byte's six.
    alignas(16) WCHAR units[16];
    const __m128i leadMask = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-63)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)));
    for (int half = 0; half < 2; ++half) {
      const __m128i b = half == 0 ? _mm_unpacklo_epi8(bytes, zero) : _mm_unpackhi_epi8(bytes, zero);
      const __m128i n = half == 0 ? _mm_unpacklo_epi8(next, zero) : _mm_unpackhi_epi8(next, zero);
      const __m128i m = half == 0 ? _mm_unpacklo_epi8(leadMask, leadMask) : _mm_unpackhi_epi8(leadMask, leadMask);
      const __m128i lead = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b, _mm_set1_epi16(0x1F)), 6),
                                        _mm_and_si128(n, _mm_set1_epi16(0x3F)));
      _mm_store_si128(reinterpret_cast<__m128i*>(units + 8 * half),
                      _mm_or_si128(_mm_and_si128(m, lead), _mm_andnot_si128(m, b)));
    }
    const int taken = (leads & 0x8000u) != 0 ? 17 : 16;
    for (unsigned keep = ~continuations & 0xFFFFu; keep != 0; keep &= keep - 1) *out++ = units[__builtin_ctz(keep)];
    p += taken;
  }
  return p;
}
#endif

}  // namespace

CValueTraits TraitsOf(const char* bytes, int32_t count) noexcept {
  CValueTraits traits;
  if (bytes == nullptr || count <= 0) {
    traits.form = ValueForm::kAscii;
    return traits;
  }
  // One pass for the % signs before the first zero, for a high byte and for
  // a line feed, and for the continuation bytes and four-byte leads that
  // tell the units the bytes would widen to.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + count;
  const unsigned char* firstHigh = nullptr;  // only whether there is one matters
  bool zeroSeen = false;
  bool lineFeed = false;
  uint32_t continuations = 0;
  uint32_t fourByteLeads = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i percent = _mm_set1_epi8('%');
  const __m128i lf = _mm_set1_epi8(0x0A);
  const __m128i continuationTop = _mm_set1_epi8(static_cast<char>(0xC0));  // below it, signed: 0x80..0xBF
  const __m128i fourByteTop = _mm_set1_epi8(static_cast<char>(0xEF));      // above it, signed: 0xF0..0xFF
  for (; end - p >= 16; p += 16) {
    __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned high = static_cast<unsigned>(_mm_movemask_epi8(run));
    if (high != 0) {
      if (firstHigh == nullptr) firstHigh = p + __builtin_ctz(high);
      continuations += CountBits(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(run, continuationTop))));
      fourByteLeads += CountBits(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(run, fourByteTop))) & high);
    }
    lineFeed = lineFeed || _mm_movemask_epi8(_mm_cmpeq_epi8(run, lf)) != 0;
    if (zeroSeen) continue;
    unsigned signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(run, percent)));
    unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(run, zero)));
    if (zeros != 0) {
      signs &= (zeros & (0u - zeros)) - 1;  // those before the first zero
      zeroSeen = true;
    }
    traits.percentSigns += CountBits(signs);
  }
#endif
  for (; p < end; ++p) {
    if (*p >= 0x80) {
      if (firstHigh == nullptr) firstHigh = p;
      continuations += (*p & 0xC0) == 0x80;
      fourByteLeads += *p >= 0xF0;
    }
    lineFeed = lineFeed || *p == 0x0A;
    if (zeroSeen) continue;
    if (*p == 0) zeroSeen = true;
    traits.percentSigns += *p == '%';
  }
  traits.form = firstHigh == nullptr ? ValueForm::kAscii : ValueForm::kHighBytes;
  traits.lineFeed = lineFeed;
  // Known while the bytes are at hand, so that the load's pass over the
  // stored values visits only those that may become UTF-16.
  traits.narrowerAsUtf16 = firstHigh != nullptr && NarrowerAsUtf16(count, continuations, fourByteLeads);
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
      if (form == ValueForm::kHighBytes && _mm_movemask_epi8(run) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(run, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(run, zero));
      out += 16;
      p += 16;
    }
#endif
    while (end - p >= 8) {
      uint64_t word = Load8(p);
      if (form == ValueForm::kHighBytes && (word & kHighBits) != 0) break;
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
      } else {
        // A run of well-formed three-byte sequences (most scripts of Asia,
        // Georgian), each read as one word; anything else goes the general
        // way below.
        if (b >= 0xE0 && b <= 0xEF) {
          WCHAR* const before = out;
          p = WidenThreeByteRun(p, end, out);
          if (out != before) continue;
        }
#if defined(__SSE2__)
        if (b >= 0xC2 && b <= 0xDF) {
          const unsigned char* const before = p;
          p = WidenTwoByteBlocks(p, end, out);
          if (p != before) continue;
        }
#endif
        int length = SequenceLength(p, end);
        if (length == 0) return -1;
        if (length == 2) {
          *out++ = static_cast<WCHAR>(((b & 0x1F) << 6) | (p[1] & 0x3F));
        } else if (length == 3) {
          *out++ = static_cast<WCHAR>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        } else {
          uint32_t code = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
          code -= 0x10000;
          *out++ = static_cast<WCHAR>(0xD800 | (code >> 10));
          *out++ = static_cast<WCHAR>(0xDC00 | (code & 0x3FF));
        }
        p += length;
      }
    }
  }
  return static_cast<int32_t>(out - output);
}

}  // namespace tk
