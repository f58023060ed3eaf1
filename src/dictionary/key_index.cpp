/*
 * Holds the parts of the index that need no entry lookup: drawing secrets, allocating tables,
 * filing into slots and swapping tables. When Place reports suspicious probing, the header's
 * Insert takes a table from NewTableForSipHash, refiles every entry into it, and AdoptTable then
 * frees the old one.
 */
#include "key_index.h"

#include <cstring>

#include "../platform/entropy.h"
#include "../platform/memory.h"
#include "dictionary_map.h"

namespace tk {

namespace {

uint64_t MixBits(uint64_t x) noexcept {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Free slots are zero: a table of `slots` free slots, or none.
template <class Slot>
Slot* AllocateSlots(uint64_t slots) noexcept {
  // With a 32-bit size_t, 2^32 slots of 8 bytes would wrap to a size of 0.
  if (slots > SIZE_MAX / sizeof(Slot)) return nullptr;
  void* memory = AllocateGeneral(static_cast<size_t>(slots) * sizeof(Slot));
  if (memory == nullptr) return nullptr;
  std::memset(memory, 0, static_cast<size_t>(slots) * sizeof(Slot));
  return static_cast<Slot*>(memory);
}

}  // namespace

CKeyIndex::CKeyIndex() noexcept {
  // The system's random source, mixed with what differs between maps and
  // runs even without it.
  uint64_t drawn[4] = {0, 0, 0, 0};
  FillRandom(drawn, sizeof drawn);
  const uint64_t place = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
  const uint64_t time = MonotonicTicks();
  // Adding i keeps the four inputs distinct in place and time even if nothing random was drawn.
  for (int i = 0; i < 4; ++i) secret_.words[i] = MixBits(drawn[i] ^ MixBits((i % 2 == 0 ? place : time) + i));
}

CMapEntry* CKeyIndex::Find(const char* bytes, int32_t count, CMapEntry* const* entries) const noexcept {
  return FindWith(bytes, count, [entries](uint32_t n) { return entries[n - 1]; });
}

CKeyIndex::CSlot* CKeyIndex::NewTable(uint64_t slots) noexcept { return AllocateSlots<CSlot>(slots); }

bool CKeyIndex::Place(uint32_t number, uint32_t hash, uint32_t keyWord) noexcept {
  const uint64_t mask = slotCount_ - 1;
  uint64_t i = hash & mask;
  uint64_t probe = 1;
  // Ends only at a free slot, which Reserve's three-quarters limit guarantees.
  for (; slots_[i].number != 0; ++probe) i = (i + 1) & mask;
  slots_[i] = CSlot{number, TagOf(hash) | keyWord};
  ++size_;
  if (probe <= kLongProbe) return false;
  ++longProbes_;
  // At 2560 entries 10 + 16 long probes are tolerated and the 27th returns true; a single probe of
  // 513 slots does so at once.
  return probe > kLongestProbe || longProbes_ > (size_ >> 8) + 16;
}

CKeyIndex::CSlot* CKeyIndex::NewTableForSipHash() noexcept {
  // Allocated before the keys and mark change, so on failure the filed entries are still found
  // under the old hash.
  CSlot* table = AllocateSlots<CSlot>(slotCount_);
  if (table == nullptr) return nullptr;
  uint64_t drawn[2] = {0, 0};
  FillRandom(drawn, sizeof drawn);
  const uint64_t time = MonotonicTicks();
  sipKey0_ = MixBits(drawn[0] ^ MixBits(time ^ secret_.words[0]));
  sipKey1_ = MixBits(drawn[1] ^ MixBits(time ^ secret_.words[1] ^ 1));
  hashMark_ = kSipHashMark;
  return table;
}

void CKeyIndex::AdoptTable(CSlot* table, uint64_t slotCount) noexcept {
  FreeGeneral(slots_);
  slots_ = table;
  slotCount_ = slotCount;
}

void CKeyIndex::Clear() noexcept {
  FreeGeneral(slots_);
  slots_ = nullptr;
  slotCount_ = 0;
  size_ = 0;
  keyBase_ = nullptr;
  longProbes_ = 0;
}

}  // namespace tk
