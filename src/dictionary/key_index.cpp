#include "key_index.h"

#include <cstring>

#include "../platform/entropy.h"
#include "../platform/memory.h"
#include "dictionary_map.h"

namespace tk {

namespace {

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

uint64_t MixBits(uint64_t x) noexcept {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Free slots are zero: a table of `slots` free slots, or none.
template <class Slot>
Slot* AllocateSlots(uint64_t slots) noexcept {
  if (slots > SIZE_MAX / sizeof(Slot)) return nullptr;
  void* memory = AllocateGeneral(static_cast<size_t>(slots) * sizeof(Slot));
  if (memory == nullptr) return nullptr;
  std::memset(memory, 0, static_cast<size_t>(slots) * sizeof(Slot));
  return static_cast<Slot*>(memory);
}

}  // namespace

uint64_t SipHash13(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept {
  return SipHashRounds<1, 3>(k0, k1, data, size);
}

uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept {
  return SipHashRounds<2, 4>(k0, k1, data, size);
}

CKeyIndex::CKeyIndex() noexcept { Seed(); }

void CKeyIndex::Seed() noexcept {
  // The system's random source, mixed with what differs between maps and
  // runs even without it.
  uint64_t drawn[4] = {0, 0, 0, 0};
  FillRandom(drawn, sizeof drawn);
  uint64_t place = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
  uint64_t time = MonotonicTicks();
  seed0_ = MixBits(drawn[0] ^ MixBits(place ^ drawn[2]));
  seed1_ = MixBits(drawn[1] ^ MixBits(time ^ drawn[3]));
}

uint64_t CKeyIndex::HashOf(const char* bytes, int32_t count) const noexcept {
  return SipHash13(seed0_, seed1_, bytes, count > 0 ? static_cast<size_t>(count) : 0);
}

CMapEntry* CKeyIndex::Find(const char* bytes, int32_t count, CMapEntry* const* entries) const noexcept {
  return FindWith(bytes, count, [entries](uint32_t n) { return entries[n - 1]; });
}

CStatus CKeyIndex::Reserve(uint64_t entries) noexcept {
  if (entries == 0) return CStatus();
  uint64_t wanted = slotCount_ == 0 ? kInitialSlots : slotCount_;
  while (entries > wanted / 4 * 3) {
    if (wanted >= kMaxSlots) return CStatus(E_OUTOFMEMORY);
    wanted *= 2;
  }
  if (wanted == slotCount_) return CStatus();

  CSlot* fresh = AllocateSlots<CSlot>(wanted);
  if (fresh == nullptr) return CStatus(E_OUTOFMEMORY);
  uint64_t mask = wanted - 1;
  for (uint64_t old = 0; old < slotCount_; ++old) {
    const CSlot& slot = slots_[old];
    if (slot.number == 0) continue;
    uint64_t i = slot.hash & mask;
    while (fresh[i].number != 0) i = (i + 1) & mask;
    fresh[i] = slot;
  }
  FreeGeneral(slots_);
  slots_ = fresh;
  slotCount_ = wanted;
  return CStatus();
}

void CKeyIndex::Insert(uint32_t number, uint64_t hash) noexcept {
  uint32_t tag = static_cast<uint32_t>(hash);
  uint64_t mask = slotCount_ - 1;
  uint64_t i = tag & mask;
  while (slots_[i].number != 0) i = (i + 1) & mask;
  slots_[i] = CSlot{number, tag};
  ++size_;
}

void CKeyIndex::Clear() noexcept {
  FreeGeneral(slots_);
  slots_ = nullptr;
  slotCount_ = 0;
  size_ = 0;
}

}  // namespace tk
