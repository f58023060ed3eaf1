// What the parser looks for in a block of 64 bytes, as one bit per byte:
// the bytes a text acts upon and the bytes that a value's traits count.
// Sixteen bytes at a time where the processor compares them at once, else
// a word at a time; both give the same masks.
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
  uint64_t acting;         // the quotation mark, the backslash, LF and CR
  uint64_t high;           // 0x80..0xFF
  uint64_t continuation;   // 0x80..0xBF
  uint64_t fourByteLead;   // 0xF0..0xFF
  uint64_t dashLead;       // 0xE2, the first byte of an en dash
  uint64_t percentOrZero;  // '%' and the zero byte
};

namespace blocks {

constexpr unsigned char kQuote = 0x22;
constexpr unsigned char kBackslash = 0x5C;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kDashLead = 0xE2;
constexpr unsigned char kPercent = 0x25;

// The masks of the 64 bytes at `bytes`, a word at a time: a byte's mark is
// the top bit of its place in the word, gathered into one bit per byte by
// a multiplication that lands the top bit of byte i at bit 7n + i of the
// product (n bytes to the word).
template <class Word>
inline CBlockMasks ClassifyInWords(const unsigned char* bytes) noexcept {
  constexpr uint32_t kBytes = sizeof(Word);
  constexpr Word kOnes = static_cast<Word>(~Word(0)) / 0xFF;
  constexpr Word kLows = kOnes * 0x7F;
  constexpr Word kHighs = kOnes * 0x80;
  constexpr Word kGather = [] {
    Word gather = 0;
    for (uint32_t j = 0; j < kBytes; ++j) gather |= Word(1) << (7 * j);
    return gather;
  }();
  auto equal = [](Word word, unsigned char b) -> Word {
    const Word x = word ^ (kOnes * b);
    return ~(((x & kLows) + kLows) | x | kLows);  // the top bit of each byte equal to b
  };
  auto gather = [](Word marks) -> uint64_t { return ((marks & kHighs) * kGather) >> (7 * kBytes); };
  CBlockMasks masks = {};
  for (uint32_t i = 0; i < kBlockBytes / kBytes; ++i) {
    Word word;
    std::memcpy(&word, bytes + kBytes * i, sizeof word);
    const uint32_t shift = kBytes * i;
    masks.acting |= gather(equal(word, kQuote) | equal(word, kBackslash) | equal(word, kLf) | equal(word, kCr))
                    << shift;
    masks.percentOrZero |= gather(equal(word, kPercent) | equal(word, 0)) << shift;
    const Word highs = word & kHighs;
    if (highs == 0) continue;
    masks.high |= gather(highs) << shift;
    // Top bits 10: continuation bytes; top four bits set: four-byte leads.
    masks.continuation |= gather(highs & ~(word << 1)) << shift;
    masks.fourByteLead |= gather(highs & (word << 1) & (word << 2) & (word << 3)) << shift;
    masks.dashLead |= gather(equal(word, kDashLead)) << shift;
  }
  return masks;
}

#if defined(__SSE2__)
inline uint64_t Marks(__m128i compared, uint32_t lane) noexcept {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(compared))) << (16 * lane);
}

// The masks of the 64 bytes at `bytes`, sixteen at a time; the masks of
// the high bytes are worked out only for a block that has any.
inline CBlockMasks ClassifyInVectors(const unsigned char* bytes) noexcept {
  const __m128i quote = _mm_set1_epi8(static_cast<char>(kQuote));
  const __m128i backslash = _mm_set1_epi8(static_cast<char>(kBackslash));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i percent = _mm_set1_epi8(static_cast<char>(kPercent));
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes[4];
  CBlockMasks masks = {};
  for (uint32_t i = 0; i < 4; ++i) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    lanes[i] = b;
    const __m128i acting = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, backslash)),
                                        _mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)));
    masks.acting |= Marks(acting, i);
    masks.percentOrZero |= Marks(_mm_or_si128(_mm_cmpeq_epi8(b, percent), _mm_cmpeq_epi8(b, zero)), i);
    masks.high |= Marks(b, i);
  }
  if (masks.high == 0) return masks;
  // Compared as signed bytes: 0x80..0xBF lie below 0xC0, and 0xF0..0xFF
  // (with the bytes below 0x80, left out by the high mask) above 0xEF.
  const __m128i continuationTop = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i belowFourByteLead = _mm_set1_epi8(static_cast<char>(0xEF));
  const __m128i dash = _mm_set1_epi8(static_cast<char>(kDashLead));
  for (uint32_t i = 0; i < 4; ++i) {
    masks.continuation |= Marks(_mm_cmplt_epi8(lanes[i], continuationTop), i);
    masks.fourByteLead |= Marks(_mm_cmpgt_epi8(lanes[i], belowFourByteLead), i);
    masks.dashLead |= Marks(_mm_cmpeq_epi8(lanes[i], dash), i);
  }
  masks.fourByteLead &= masks.high;
  return masks;
}
#endif

}  // namespace blocks

// The masks of the 64 bytes at `bytes`, all readable.
inline CBlockMasks ClassifyBlock(const unsigned char* bytes) noexcept {
#if defined(__SSE2__)
  return blocks::ClassifyInVectors(bytes);
#else
  // Words of the processor's width: a 64-bit product costs three on a
  // 32-bit one.
  return blocks::ClassifyInWords<uintptr_t>(bytes);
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
