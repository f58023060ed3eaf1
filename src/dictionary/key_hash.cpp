/*
 * Hashes a byte range under a 128-bit key with SipHash, both public functions only choosing the
 * round counts of one template. The key seeds four state words, each 8-byte word of data is mixed
 * into them, and a last word carries the leftover bytes and the length before the state folds to
 * 64 bits. Words are read as little-endian, so hosts of either byte order get the same hash.
 */
#include "key_hash.h"

#include <cstring>

namespace tk {

namespace {

// `bits` must be 1 to 63, as a shift by 64 is undefined.
inline uint64_t RotateLeft(uint64_t x, int bits) noexcept { return (x << bits) | (x >> (64 - bits)); }

inline uint64_t LoadLittleEndian64(const unsigned char* p) noexcept {
  uint64_t word;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(&word, p, sizeof word);
#else
  word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
#endif
  return word;
}

struct CSipState {
  uint64_t v0, v1, v2, v3;

  inline void Round() noexcept {
    v0 += v1;
    v1 = RotateLeft(v1, 13);
    v1 ^= v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17);
    v1 ^= v2;
    v2 = RotateLeft(v2, 32);
  }
};

template <int CompressionRounds, int FinalizationRounds>
uint64_t SipHashRounds(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept {
  CSipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
              k1 ^ 0x7465646279746573ull};
  const unsigned char* p = static_cast<const unsigned char*>(data);
  const unsigned char* wordsEnd = p + (size & ~static_cast<size_t>(7));
  for (; p != wordsEnd; p += 8) {
    uint64_t m = LoadLittleEndian64(p);
    s.v3 ^= m;
    for (int i = 0; i < CompressionRounds; ++i) s.Round();
    s.v0 ^= m;
  }
  // The last word: the remaining bytes, and the length's low byte on top.
  // Past the first word they are read as the top of the 8 bytes ending the
  // data.
  uint64_t last = static_cast<uint64_t>(size) << 56;
  size_t rest = size & 7;
  // For 13 bytes rest is 5: the load covers bytes 5 to 12, and the shift by 24 drops 5 to 7,
  // already mixed in. Below 8 bytes it would start before the data; with rest 0 the shift would be
  // by 64.
  if (rest != 0 && size >= 8) {
    last |= LoadLittleEndian64(p + rest - 8) >> (64 - 8 * rest);
  } else {
    for (size_t i = 0; i < rest; ++i) last |= static_cast<uint64_t>(p[i]) << (8 * i);
  }
  s.v3 ^= last;
  for (int i = 0; i < CompressionRounds; ++i) s.Round();
  s.v0 ^= last;
  s.v2 ^= 0xff;
  for (int i = 0; i < FinalizationRounds; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace

uint64_t SipHash13(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept {
  return SipHashRounds<1, 3>(k0, k1, data, size);
}

uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept {
  return SipHashRounds<2, 4>(k0, k1, data, size);
}

}  // namespace tk
