// What the parser looks for in a block of 64 bytes, as one bit per byte:
// the bytes a text stops at, and the high bytes that a value's traits
// count and a key's en dashes begin with. Sixteen bytes at a time where the
// processor compares them at once, else a word at a time; both give the
// same masks.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the masks of words take byte i of a word at its bits 8i..8i+7"
#endif

namespace tk {

constexpr uint32_t kBlockBytes = 64;

// Bit i of each mask stands for byte i of the block.
struct CBlockMasks {
  uint64_t stops;  // the quotation mark, the backslash, LF, CR, '%' and the zero byte
  uint64_t high;   // 0x80..0xFF
};

// Masks of a block's high bytes, worked out where a text has any.
struct CHighByteMasks {
  uint64_t continuation;  // 0x80..0xBF
  uint64_t fourByteLead;  // 0xF0..0xFF
  uint64_t dashLead;      // 0xE2, the first byte of an en dash
};

namespace blocks {

constexpr unsigned char kQuote = 0x22;
constexpr unsigned char kBackslash = 0x5C;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kDashLead = 0xE2;
constexpr unsigned char kPercent = 0x25;

// A word at a time: a byte's mark is the top bit of its place in the word,
// gathered into one bit per byte by a multiplication that lands the top
// bit of byte i at bit 7n + i of the product (n bytes to the word).
template <class Word>
struct CWords {
  static constexpr uint32_t kBytes = sizeof(Word);
  static constexpr Word kOnes = static_cast<Word>(~Word(0)) / 0xFF;
  static constexpr Word kLows = kOnes * 0x7F;
  static constexpr Word kHighs = kOnes * 0x80;
  static constexpr Word Gatherer() {
    Word gather = 0;
    for (uint32_t j = 0; j < kBytes; ++j) gather |= Word(1) << (7 * j);
    return gather;
  }
  static Word Load(const unsigned char* bytes, uint32_t i) {
    Word word;
    std::memcpy(&word, bytes + kBytes * i, sizeof word);
    return word;
  }
  // The top bit of each byte equal to b.
  static Word Equal(Word word, unsigned char b) {
    const Word x = word ^ (kOnes * b);
    return ~(((x & kLows) + kLows) | x | kLows);
  }
  static uint64_t Gather(Word marks, uint32_t i) {
    return static_cast<uint64_t>(((marks & kHighs) * Gatherer()) >> (7 * kBytes)) << (kBytes * i);
  }
};

template <class Word>
inline CBlockMasks ClassifyInWords(const unsigned char* bytes) noexcept {
  using W = CWords<Word>;
  CBlockMasks masks = {};
  for (uint32_t i = 0; i < kBlockBytes / W::kBytes; ++i) {
    const Word word = W::Load(bytes, i);
    masks.stops |= W::Gather(W::Equal(word, kQuote) | W::Equal(word, kBackslash) | W::Equal(word, kLf) |
                                 W::Equal(word, kCr) | W::Equal(word, kPercent) | W::Equal(word, 0),
                             i);
    masks.high |= W::Gather(word, i);
  }
  return masks;
}

template <class Word>
inline CHighByteMasks HighBytesInWords(const unsigned char* bytes) noexcept {
  using W = CWords<Word>;
  CHighByteMasks masks = {};
  for (uint32_t i = 0; i < kBlockBytes / W::kBytes; ++i) {
    const Word word = W::Load(bytes, i);
    const Word highs = word & W::kHighs;
    if (highs == 0) continue;
    // Top bits 10: continuation bytes; top four bits set: four-byte leads.
    masks.continuation |= W::Gather(highs & ~(word << 1), i);
    masks.fourByteLead |= W::Gather(highs & (word << 1) & (word << 2) & (word << 3), i);
    masks.dashLead |= W::Gather(W::Equal(word, kDashLead), i);
  }
  return masks;
}

#if defined(__SSE2__)
// The marks of four comparisons of sixteen bytes, lane i at bits 16i..16i+15.
inline uint64_t JoinLanes(__m128i lane0, __m128i lane1, __m128i lane2, __m128i lane3) noexcept {
  const uint32_t low = static_cast<uint32_t>(_mm_movemask_epi8(lane0)) |
                       static_cast<uint32_t>(_mm_movemask_epi8(lane1)) << 16;
  const uint32_t high = static_cast<uint32_t>(_mm_movemask_epi8(lane2)) |
                        static_cast<uint32_t>(_mm_movemask_epi8(lane3)) << 16;
  return static_cast<uint64_t>(high) << 32 | low;
}

struct CLanes {
  explicit CLanes(const unsigned char* bytes) noexcept
      : b0(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))),
        b1(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16))),
        b2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 32))),
        b3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 48))) {}
  template <class Compare>
  uint64_t Marks(Compare compare) const noexcept {
    return JoinLanes(compare(b0), compare(b1), compare(b2), compare(b3));
  }
  __m128i b0, b1, b2, b3;
};

inline CBlockMasks ClassifyInVectors(const unsigned char* bytes) noexcept {
  const CLanes lanes(bytes);
  CBlockMasks masks;
  masks.stops = lanes.Marks([](__m128i b) {
    const __m128i quoteOrBackslash = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(kQuote))),
                                                  _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(kBackslash))));
    const __m128i lineBreak = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(kLf))),
                                           _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(kCr))));
    const __m128i percentOrZero = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(kPercent))),
                                               _mm_cmpeq_epi8(b, _mm_setzero_si128()));
    return _mm_or_si128(_mm_or_si128(quoteOrBackslash, lineBreak), percentOrZero);
  });
  masks.high = lanes.Marks([](__m128i b) { return b; });
  return masks;
}

// Compared as signed bytes: 0x80..0xBF lie below 0xC0, and 0xF0..0xFF
// (with the bytes below 0x80, left out by their top bit) above 0xEF.
inline CHighByteMasks HighBytesInVectors(const unsigned char* bytes) noexcept {
  const CLanes lanes(bytes);
  CHighByteMasks masks;
  masks.continuation =
      lanes.Marks([](__m128i b) { return _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(0xC0))); });
  masks.fourByteLead = lanes.Marks([](__m128i b) {
    return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(0xEF))), b);
  });
  masks.dashLead =
      lanes.Marks([](__m128i b) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(kDashLead))); });
  return masks;
}
#endif

}  // namespace blocks

// The masks of the 64 bytes at `bytes`, all readable. Words are of the
// processor's width: a 64-bit product costs three on a 32-bit one.
inline CBlockMasks ClassifyBlock(const unsigned char* bytes) noexcept {
#if defined(__SSE2__)
  return blocks::ClassifyInVectors(bytes);
#else
  return blocks::ClassifyInWords<uintptr_t>(bytes);
#endif
}

inline CHighByteMasks ClassifyHighBytes(const unsigned char* bytes) noexcept {
#if defined(__SSE2__)
  return blocks::HighBytesInVectors(bytes);
#else
  return blocks::HighBytesInWords<uintptr_t>(bytes);
#endif
}

// The number of bits set in `x`.
inline uint32_t CountBits64(uint64_t x) noexcept {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<uint32_t>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace tk
