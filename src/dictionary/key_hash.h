// The keyed hashes of the key index.
//
// FastKeyHash folds wide products of the key's 8-byte words with a random
// secret: a few multiplications for the keys of a dictionary (most are 10
// to 60 bytes), where SipHash takes a round per word and three to finish.
// Its resistance to prepared collisions rests on the secret alone, so the
// index watches its probes and turns to SipHash-1-3 when they grow long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tk {

// SipHash of `size` bytes under the 128-bit key (k0, k1), with one round
// per 8-byte word and three to finish (the index's hash once it distrusts
// the fast one), or with two and four.
uint64_t SipHash13(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept;
uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept;

// The fast hash's secret: four random words.
struct CFastHashSecret {
  uint64_t words[4];
};

namespace key_hash {

inline uint64_t Load64(const unsigned char* p) noexcept {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

inline uint64_t Load32(const unsigned char* p) noexcept {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  return word;
}

// The 128-bit product of a and b, its halves xored together, from four
// 32-bit products: what targets without a 64-bit multiply into 128 bits do.
inline uint64_t FoldMultiplyPortable(uint64_t a, uint64_t b) noexcept {
  const uint64_t aLow = static_cast<uint32_t>(a), aHigh = a >> 32;
  const uint64_t bLow = static_cast<uint32_t>(b), bHigh = b >> 32;
  const uint64_t low = aLow * bLow;
  const uint64_t middle1 = aHigh * bLow;
  const uint64_t middle2 = aLow * bHigh;
  const uint64_t high = aHigh * bHigh;
  // The low product's upper half and the middle products' lower halves
  // sum to less than 3 * 2^32; what passes 32 bits carries into the top.
  const uint64_t middle = (low >> 32) + static_cast<uint32_t>(middle1) + static_cast<uint32_t>(middle2);
  const uint64_t productLow = (middle << 32) | static_cast<uint32_t>(low);
  const uint64_t productHigh = high + (middle1 >> 32) + (middle2 >> 32) + (middle >> 32);
  return productLow ^ productHigh;
}

inline uint64_t FoldMultiply(uint64_t a, uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
  return FoldMultiplyPortable(a, b);
#endif
}

}  // namespace key_hash

// The fast hash of `size` bytes at `data` under `secret`. Each 16 bytes are
// folded with the state carried from the ones before (two such chains over
// 32-byte strides for longer keys), the last 16 read where they end, and
// the length comes in at the end. Always in line where it is used: for a
// short key a call would cost about as much as the hash.
__attribute__((always_inline)) inline uint64_t FastKeyHash(const CFastHashSecret& secret, const void* data,
                                                           size_t size) noexcept {
  using key_hash::FoldMultiply;
  using key_hash::Load32;
  using key_hash::Load64;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  const uint64_t* s = secret.words;
  uint64_t state = s[0];
  uint64_t a, b;
  if (size <= 16) {
    if (size >= 8) {
      a = Load64(p);
      b = Load64(p + size - 8);
    } else if (size >= 4) {
      a = (Load32(p) << 32) | Load32(p + size - 4);
      b = 0;
    } else if (size > 0) {
      a = (uint64_t{p[0]} << 16) | (uint64_t{p[size >> 1]} << 8) | p[size - 1];
      b = 0;
    } else {
      a = b = 0;
    }
  } else {
    size_t rest = size;
    if (rest > 32) {
      uint64_t other = s[0];
      do {
        state = FoldMultiply(Load64(p) ^ s[1], Load64(p + 8) ^ state);
        other = FoldMultiply(Load64(p + 16) ^ s[2], Load64(p + 24) ^ other);
        p += 32;
        rest -= 32;
      } while (rest > 32);
      state ^= other;
    }
    if (rest > 16) {
      state = FoldMultiply(Load64(p) ^ s[1], Load64(p + 8) ^ state);
      p += 16;
      rest -= 16;
    }
    // 1 to 16 bytes remain; the 16 ending the key overlap those before.
    a = Load64(p + rest - 16);
    b = Load64(p + rest - 8);
  }
  return FoldMultiply(s[3] ^ size, FoldMultiply(a ^ s[1], b ^ state));
}

}  // namespace tk
