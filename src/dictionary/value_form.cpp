#include "value_form.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

inline uint32_t CountBits(uint32_t x) noexcept {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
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
// A block's bytes are read sixteen at a time. The last block of a value
// may have fewer: it is read whole where those sixteen bytes lie within
// one page, so bytes after the value may be read, never used; the
// sanitizers are told not to check these loads.
#define TK_READS_PAST_THE_VALUE __attribute__((no_sanitize("address", "thread")))

constexpr uintptr_t kPageBytes = 4096;

TK_READS_PAST_THE_VALUE inline __m128i LoadLastBlock(const unsigned char* p, int64_t left) noexcept {
  if ((reinterpret_cast<uintptr_t>(p) & (kPageBytes - 1)) <= kPageBytes - 16)
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  alignas(16) unsigned char copy[16] = {};
  std::memcpy(copy, p, static_cast<size_t>(left));
  return _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
}

// Stores the units of sixteen ASCII bytes at `at`.
inline void StoreAsciiUnits(__m128i run, WCHAR* at) noexcept {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi8(run, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), _mm_unpackhi_epi8(run, zero));
}

// A block of up to sixteen bytes that hold ASCII and two-byte sequences
// alone (Latin with accents, Cyrillic, Greek, ...), a sequence beginning
// it: every byte's unit worked out at once, a lead's from it and the byte
// after it.
struct CTwoByteBlock {
  alignas(16) WCHAR units[16];
  unsigned keep;  // the bytes whose units are the block's: all but continuation bytes
  int bytes;      // the bytes taken: a lead in the last place takes the one after it
  unsigned bad;   // bytes that are neither ASCII nor part of a two-byte sequence; when
                  // not 0, nothing else is set
};

// `bytes` are the block's, `next` each byte's follower; `lanes` marks the
// bytes that are the value's, `nextLanes` the followers that are.
inline void WidenTwoByteBlock(__m128i bytes, __m128i next, unsigned lanes, unsigned nextLanes,
                              CTwoByteBlock& block) noexcept {
  // Signed: continuation bytes 80..BF lie below -64, leads C2..DF from -62 to -33.
  const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-63)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32)));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes)) & lanes;
  const unsigned nextIsContinuation =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(next, _mm_set1_epi8(-64)))) & nextLanes;
  const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(lead)) & lanes & nextIsContinuation;
  const unsigned continuations =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(-64)))) & (leads << 1);
  block.bad = high & ~(leads | continuations);
  if (block.bad != 0) return;
  // A lead's unit: its five low bits and the next byte's six.
  const __m128i leadLow = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(bytes, 6), _mm_set1_epi8(static_cast<char>(0xC0))),
                                       _mm_and_si128(next, _mm_set1_epi8(0x3F)));
  const __m128i low = _mm_xor_si128(bytes, _mm_and_si128(lead, _mm_xor_si128(bytes, leadLow)));
  const __m128i highByte = _mm_and_si128(_mm_and_si128(_mm_srli_epi16(bytes, 2), _mm_set1_epi8(0x07)), lead);
  _mm_store_si128(reinterpret_cast<__m128i*>(block.units), _mm_unpacklo_epi8(low, highByte));
  _mm_store_si128(reinterpret_cast<__m128i*>(block.units + 8), _mm_unpackhi_epi8(low, highByte));
  block.keep = lanes & ~continuations;
  block.bytes = 32 - __builtin_clz(lanes) + static_cast<int>(leads >> 15);
}

// Writes the units of a block in order: those before its first
// continuation byte, in their places, eight or four at once, then the
// others one by one.
inline void WriteUnits(const CTwoByteBlock& block, WCHAR*& out) noexcept {
  unsigned keep = block.keep;
  if ((keep & 0xFFu) == 0xFFu) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_load_si128(reinterpret_cast<const __m128i*>(block.units)));
    out += 8;
    keep &= ~0xFFu;
  } else if ((keep & 0x0Fu) == 0x0Fu) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block.units)));
    out += 4;
    keep &= ~0x0Fu;
  }
  for (; keep != 0; keep &= keep - 1) *out++ = block.units[__builtin_ctz(keep)];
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

namespace {

// Widens the sequence at `p`, whose first byte is above 0x7F, and moves
// past it; from a lead E0..EF, the run of three-byte sequences it begins.
// False at an ill-formed sequence.
__attribute__((always_inline)) inline bool WidenSequence(const unsigned char*& p, const unsigned char* end, WCHAR*& out) noexcept {
  const unsigned char b = *p;
  // A run of well-formed three-byte sequences (most scripts of Asia,
  // Georgian), each read as one word; anything else goes the general way.
  if (b >= 0xE0 && b <= 0xEF) {
    WCHAR* const before = out;
    p = WidenThreeByteRun(p, end, out);
    if (out != before) return true;
  }
  const int length = SequenceLength(p, end);
  if (length == 0) return false;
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
  return true;
}

#if defined(__SSE2__)
// Widens the bytes before `stop`, ASCII and whole two-byte sequences.
inline void WidenTwoByteText(const unsigned char*& p, const unsigned char* stop, WCHAR*& out) noexcept {
  while (p < stop) {
    const unsigned char b = *p;
    if (b < 0x80) {
      *out++ = b;
      ++p;
    } else {
      *out++ = static_cast<WCHAR>(((b & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    }
  }
}
#else
constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t Load8(const unsigned char* p) noexcept {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Widens ASCII bytes eight at a time and the rest one sequence at a time,
// until a run of eight ASCII bytes sends the loop back to the runs.
int32_t WidenWordAtATime(const unsigned char* p, const unsigned char* end, ValueForm form, WCHAR* output) noexcept {
  WCHAR* out = output;
  while (p < end) {
    while (end - p >= 8) {
      uint64_t word = Load8(p);
      if (form == ValueForm::kHighBytes && (word & kHighBits) != 0) break;
      for (int k = 0; k < 8; ++k) out[k] = static_cast<WCHAR>(p[k]);
      out += 8;
      p += 8;
    }
    while (p < end) {
      unsigned char b = *p;
      if (b < 0x80) {
        if (end - p >= 8 && (Load8(p) & kHighBits) == 0) break;
        *out++ = b;
        ++p;
      } else if (!WidenSequence(p, end, out)) {
        return -1;
      }
    }
  }
  return static_cast<int32_t>(out - output);
}
#endif

}  // namespace

int32_t WidenValue(const char* bytes, int32_t count, ValueForm form, WCHAR* output) noexcept {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + count;
#if defined(__SSE2__)
  // Blocks of sixteen bytes: ASCII ones widened as they are, those with
  // two-byte sequences through WidenTwoByteBlock, the last one (sixteen
  // bytes or fewer) so too. A block with anything else is taken one
  // sequence at a time up to the first sequence that is not ASCII or of
  // two bytes, which then goes the general way. Only the units of the value
  // are written.
  WCHAR* out = output;
  CTwoByteBlock block;
  for (;;) {
    const int64_t left = end - p;
    if (left >= 17) {
      const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (form == ValueForm::kAscii || _mm_movemask_epi8(run) == 0) {
        StoreAsciiUnits(run, out);
        out += 16;
        p += 16;
        continue;
      }
      WidenTwoByteBlock(run, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), 0xFFFFu, 0xFFFFu, block);
      if (block.bad == 0) {
        WriteUnits(block, out);
        p += block.bytes;
        continue;
      }
      WidenTwoByteText(p, p + __builtin_ctz(block.bad), out);
      if (!WidenSequence(p, end, out)) return -1;
      continue;
    }
    if (left <= 0) break;
    if (form == ValueForm::kAscii && count >= 16) {
      // The units of the last sixteen bytes, which end where the value does.
      const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
      StoreAsciiUnits(run, out + left - 16);
      out += left;
      break;
    }
    if (form == ValueForm::kAscii) {
      // A short value: its units widened at once, and only they copied out.
      const __m128i run = LoadLastBlock(p, left);
      WCHAR units[16];
      StoreAsciiUnits(run, units);
      std::memcpy(out, units, static_cast<size_t>(left) * sizeof(WCHAR));
      out += left;
      break;
    }
    // The last bytes, read as a block.
    const __m128i run = LoadLastBlock(p, left);
    const unsigned lanes = left >= 16 ? 0xFFFFu : (1u << left) - 1;
    WidenTwoByteBlock(run, _mm_srli_si128(run, 1), lanes, lanes >> 1, block);
    if (block.bad == 0) {
      WriteUnits(block, out);
      break;
    }
    WidenTwoByteText(p, p + __builtin_ctz(block.bad), out);
    if (!WidenSequence(p, end, out)) return -1;
  }
  return static_cast<int32_t>(out - output);
#else
  return WidenWordAtATime(p, end, form, output);
#endif
}

}  // namespace tk
