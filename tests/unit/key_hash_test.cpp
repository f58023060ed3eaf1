// The key index's fast hash: every byte and the length count, single bits
// reach the slot bits, the portable multiply is the wide one, and keys of
// one length that share a long prefix spread over the slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <set>
#include <string>
#include <vector>

#include "dictionary/key_hash.h"
#include "dictionary/key_index.h"

namespace {

using tk::CFastHashSecret;
using tk::FastKeyHash;

const CFastHashSecret kSecret{{0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                               0x082efa98ec4e6c89ull}};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7) % 26);
  return bytes;
}

// The sizes where the hash changes how it reads the key, and around them.
const size_t kSizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100, 200};

TEST(KeyHash, EveryLengthOfOneTextHashesApart) {
  // Prefixes of one text, and runs of zero bytes, which only their length
  // tells apart.
  for (const std::string& text : {Pattern(300), std::string(300, '\0')}) {
    std::set<uint64_t> seen;
    std::set<uint32_t> seenLow;
    for (size_t n = 0; n <= 300; ++n) {
      const uint64_t hash = FastKeyHash(kSecret, text.data(), n);
      EXPECT_TRUE(seen.insert(hash).second) << "length " << n;
      seenLow.insert(static_cast<uint32_t>(hash ^ (hash >> 32)));
    }
    EXPECT_EQ(seenLow.size(), 301u);
  }
}

TEST(KeyHash, EverySingleBitChangeReachesTheSlotBits) {
  for (size_t size : kSizes) {
    const std::string base = Pattern(size);
    const uint64_t baseHash = FastKeyHash(kSecret, base.data(), size);
    const uint32_t baseLow = static_cast<uint32_t>(baseHash ^ (baseHash >> 32));
    size_t flippedBits = 0;
    for (size_t bit = 0; bit < size * 8; ++bit) {
      std::string changed = base;
      changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (1 << (bit % 8)));
      const uint64_t hash = FastKeyHash(kSecret, changed.data(), size);
      const uint32_t low = static_cast<uint32_t>(hash ^ (hash >> 32));
      ASSERT_NE(low, baseLow) << "size " << size << " bit " << bit;
      flippedBits += std::bitset<32>(low ^ baseLow).count();
    }
    // About half of the 32 bits turn over on average.
    const double average = static_cast<double>(flippedBits) / static_cast<double>(size * 8);
    EXPECT_GT(average, 12.0) << "size " << size;
    EXPECT_LT(average, 20.0) << "size " << size;
  }
}

TEST(KeyHash, TheSecretChangesTheHashOfEveryLength) {
  CFastHashSecret other = kSecret;
  other.words[2] ^= 1;  // the second lane's word: keys past 32 bytes
  CFastHashSecret third = kSecret;
  third.words[0] ^= 1ull << 40;
  const std::string text = Pattern(200);
  for (size_t size = 0; size <= 200; ++size) {
    const uint64_t hash = FastKeyHash(kSecret, text.data(), size);
    EXPECT_NE(hash, FastKeyHash(third, text.data(), size)) << size;
    if (size > 32) {
      EXPECT_NE(hash, FastKeyHash(other, text.data(), size)) << size;
    }
  }
}

TEST(KeyHash, ThePortableMultiplyFoldsTheWideProduct) {
  // The 128-bit products of these, worked out by hand: their halves xored.
  struct Case {
    uint64_t a, b, folded;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
      {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},  // 2^128 - 2^65 + 1
      {0x100000000ull, 0x100000000ull, 1},                                        // 2^64
      {0xFFFFFFFFull, 0xFFFFFFFFull, 0xFFFFFFFE00000001ull},
      {0x8000000000000000ull, 2, 1},
      {0x123456789ull, 0x10ull, 0x1234567890ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tk::key_hash::FoldMultiplyPortable(c.a, c.b), c.folded) << std::hex << c.a << " * " << c.b;
    EXPECT_EQ(tk::key_hash::FoldMultiply(c.a, c.b), c.folded) << std::hex << c.a << " * " << c.b;
  }
  // And agrees with the native one wherever there is one.
  uint64_t x = 0x9e3779b97f4a7c15ull, y = 0xd1b54a32d192ed03ull;
  for (int i = 0; i < 10000; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    y ^= y << 13, y ^= y >> 7, y ^= y << 17;
    ASSERT_EQ(tk::key_hash::FoldMultiplyPortable(x, y), tk::key_hash::FoldMultiply(x, y)) << i;
  }
}

// The fullest of 1024 slots that the keys' hashes fall in, as the index
// places them (by their lowest bits).
size_t FullestOf1024(const std::vector<std::string>& keys) {
  std::vector<size_t> counts(1024);
  for (const std::string& key : keys) {
    const uint64_t hash = FastKeyHash(kSecret, key.data(), key.size());
    ++counts[static_cast<uint32_t>(hash ^ (hash >> 32)) & 1023];
  }
  return *std::max_element(counts.begin(), counts.end());
}

TEST(KeyHash, KeysOfOneLengthSharingALongPrefixSpreadOverTheSlots) {
  // 4096 keys in 1024 slots: 4 each on average, and 11 or so at most when
  // hashes fall at random.
  for (size_t prefix : {0, 5, 12, 28, 40, 300}) {
    std::vector<std::string> digitsLast, digitsFirst, oneBit;
    for (int i = 0; i < 4096; ++i) {
      std::string digits = std::to_string(100000 + i);
      digitsLast.push_back(std::string(prefix, 'p') + digits + '\0');
      digitsFirst.push_back(digits + std::string(prefix, 'p') + '\0');
      std::string bits(prefix + 2, 'q');
      bits[prefix] = static_cast<char>(i & 0xFF);
      bits[prefix + 1] = static_cast<char>(i >> 8);
      oneBit.push_back(bits);
    }
    EXPECT_LE(FullestOf1024(digitsLast), 16u) << "prefix " << prefix;
    EXPECT_LE(FullestOf1024(digitsFirst), 16u) << "prefix " << prefix;
    EXPECT_LE(FullestOf1024(oneBit), 16u) << "prefix " << prefix;
  }
}

TEST(KeyHash, TheIndexHashesWithItsOwnSecret) {
  tk::CKeyIndex index;
  index.UseFastHashSecret(kSecret);
  const std::string key = Pattern(40);
  const uint64_t hash = FastKeyHash(kSecret, key.data(), key.size());
  EXPECT_EQ(index.HashOf(key.data(), 40), static_cast<uint32_t>(hash ^ (hash >> 32)));
  EXPECT_EQ(index.HashOf(key.data(), 0), index.HashOf(nullptr, 0));
  EXPECT_EQ(index.HashOf(key.data(), -3), index.HashOf(nullptr, 0));  // a negative count hashes no bytes
}

}  // namespace
