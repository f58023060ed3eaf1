// CKeyIndex: an exact-match index over the entries of a dictionary map,
// keyed on all bytes of an entry's key. It lets the map find a key in
// expected constant time whatever the keys' lengths and prefixes, and finds
// the very entry the map's chain walk would, since the map holds each key
// once. Lookups are served from it while the map is filled and after.
//
// Open addressing with linear probing over a power-of-two table of at most
// 2^32 slots, filled to at most three quarters. Keys are hashed with
// SipHash-1-3 under a 128-bit key drawn for each index, so a set of
// colliding keys cannot be prepared in advance. The table comes from the
// general allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../core/status.h"

namespace tk {

struct CMapEntry;


// SipHash of `size` bytes under the 128-bit key (k0, k1), with one round
// per 8-byte word and three to finish (the index's hash), or with two and
// four.
uint64_t SipHash13(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept;
uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size) noexcept;

// Whether `n` bytes at `a` and at `b` are the same: short keys word by word
// in line (the last word overlapping the one before), long ones by memcmp.
inline bool SameKeyBytes(const char* a, const char* b, size_t n) noexcept {
  auto load8 = [](const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  };
  auto load4 = [](const char* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
  };
  if (n > 64) return std::memcmp(a, b, n) == 0;
  if (n >= 8) {
    for (size_t i = 0; n - i > 8; i += 8) {
      if (load8(a + i) != load8(b + i)) return false;
    }
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

class CKeyIndex {
 public:
  static constexpr uint64_t kInitialSlots = 64;
  static constexpr uint64_t kMaxSlots = uint64_t{1} << 32;

  // Draws the index's hash key.
  CKeyIndex() noexcept;
  ~CKeyIndex() { Clear(); }
  CKeyIndex(const CKeyIndex&) = delete;
  CKeyIndex& operator=(const CKeyIndex&) = delete;

  // The hash this index files a key of `count` bytes under.
  uint64_t HashOf(const char* bytes, int32_t count) const noexcept;

  // The entry whose key has `count` bytes equal to `bytes`, or none.
  // `entryAt` gives the entry of a number (from 1); `hash` is
  // HashOf(bytes, count).
  template <class EntryAt>
  CMapEntry* FindWith(const char* bytes, int32_t count, uint64_t hash, const EntryAt& entryAt) const noexcept;
  template <class EntryAt>
  CMapEntry* FindWith(const char* bytes, int32_t count, const EntryAt& entryAt) const noexcept {
    return count < 0 ? nullptr : FindWith(bytes, count, HashOf(bytes, count), entryAt);
  }
  // The same with the entries in an array by number.
  CMapEntry* Find(const char* bytes, int32_t count, CMapEntry* const* entries) const noexcept;

  // Asks for the slot where a search for `hash` begins to be fetched.
  void Prefetch(uint64_t hash) const noexcept {
    if (slots_ != nullptr) __builtin_prefetch(&slots_[static_cast<uint32_t>(hash) & (slotCount_ - 1)]);
  }

  // Makes room for `entries` entries in all, so that inserting up to that
  // many cannot fail. E_OUTOFMEMORY, leaving the index as it was, when the
  // table cannot be allocated.
  CStatus Reserve(uint64_t entries) noexcept;
  // Files the entry numbered `number` (from 1) under `hash` (HashOf its
  // key). Its key must not be in the index yet, and Reserve must have made
  // room for it.
  void Insert(uint32_t number, uint64_t hash) noexcept;

  // Forgets every entry and frees the table.
  void Clear() noexcept;

  uint64_t size() const noexcept { return size_; }
  uint64_t slotCount() const noexcept { return slotCount_; }

 private:
  // The hash's lower half sits in the slot, so that a search fetches only
  // the entry it is likely to find; the entry's key and value follow it in
  // memory.
  struct CSlot {
    uint32_t number;  // the entry's number plus 1; 0: the slot is free
    uint32_t hash;    // the lower half of the key's hash: the slot's place, and a tag
  };

  void Seed() noexcept;

  CSlot* slots_ = nullptr;
  uint64_t slotCount_ = 0;  // a power of two, or 0 while there is no table
  uint64_t size_ = 0;
  uint64_t seed0_ = 0;
  uint64_t seed1_ = 0;
};

template <class EntryAt>
CMapEntry* CKeyIndex::FindWith(const char* bytes, int32_t count, uint64_t hash, const EntryAt& entryAt) const noexcept {
  if (slots_ == nullptr || count < 0) return nullptr;
  uint32_t tag = static_cast<uint32_t>(hash);
  uint64_t mask = slotCount_ - 1;
  for (uint64_t i = tag & mask;; i = (i + 1) & mask) {
    const CSlot& slot = slots_[i];
    if (slot.number == 0) return nullptr;
    if (slot.hash != tag) continue;
    auto* entry = entryAt(slot.number);
    if (entry->key.count() == count && SameKeyBytes(entry->key.bytes(), bytes, static_cast<size_t>(count)))
      return entry;
  }
}

}  // namespace tk
