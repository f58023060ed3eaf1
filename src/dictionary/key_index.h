// CKeyIndex: an exact-match index over the entries of a dictionary map,
// keyed on all bytes of an entry's key. It lets the map find a key in
// expected constant time whatever the keys' lengths and prefixes, and finds
// the very entry the map's chain walk would, since the map holds each key
// once. Lookups are served from it while the map is filled and after.
//
// Open addressing with linear probing over a power-of-two table of at most
// 2^32 slots, filled to at most three quarters. Keys are hashed with the
// fast keyed hash (key_hash.h) under a secret drawn for each index. Random
// keys at that load essentially never make a probe longer than
// kLongestProbe slots, nor more than 16 and one in 256 of them longer than
// kLongProbe (about one in 3000 is, in a table three quarters full): when
// filing does, the keys were chosen to collide, and the index files every
// entry again under SipHash-1-3 with a freshly drawn key and keeps to it
// from then on. The table comes from the general allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../core/status.h"
#include "key_hash.h"

namespace tk {

struct CMapEntry;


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
  static constexpr uint32_t kLongProbe = 64;
  static constexpr uint32_t kLongestProbe = 512;

  // Draws the index's fast hash secret.
  CKeyIndex() noexcept;
  ~CKeyIndex() { Clear(); }
  CKeyIndex(const CKeyIndex&) = delete;
  CKeyIndex& operator=(const CKeyIndex&) = delete;

  // The hash this index files a key of `count` bytes under. Its lower half
  // places and tags the key; its upper half tells the hash function, so
  // that one made before the index turned to SipHash is known as stale.
  uint64_t HashOf(const char* bytes, int32_t count) const noexcept {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    if (hashMark_ != 0) return hashMark_ | static_cast<uint32_t>(SipHash13(sipKey0_, sipKey1_, bytes, n));
    const uint64_t hash = FastKeyHash(secret_, bytes, n);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
  }

  // The entry whose key has `count` bytes equal to `bytes`, or none.
  // `entryAt` gives the entry of a number (from 1); `hash` is
  // HashOf(bytes, count), made now or before the index turned to SipHash.
  template <class EntryAt>
  CMapEntry* FindWith(const char* bytes, int32_t count, uint64_t hash, const EntryAt& entryAt) const noexcept {
    if (count < 0) return nullptr;
    if ((hash & kMarkBits) != hashMark_) hash = HashOf(bytes, count);
    return Probe(bytes, count, static_cast<uint32_t>(hash), entryAt);
  }
  template <class EntryAt>
  CMapEntry* FindWith(const char* bytes, int32_t count, const EntryAt& entryAt) const noexcept {
    return count < 0 ? nullptr : Probe(bytes, count, static_cast<uint32_t>(HashOf(bytes, count)), entryAt);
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
  // Files the entry numbered `number` (from 1), whose key `entryAt` gives,
  // under `hash` (HashOf its key, made now or before the index turned to
  // SipHash). Its key must not be in the index yet, and Reserve must have
  // made room for it. When its probe shows keys chosen to collide, every
  // entry is filed again under SipHash; should the table for that find no
  // room, the index stays as it is and tries at the next long probe.
  template <class EntryAt>
  void Insert(uint32_t number, uint64_t hash, const EntryAt& entryAt) noexcept {
    if ((hash & kMarkBits) != hashMark_) {
      const auto* entry = entryAt(number);
      hash = HashOf(entry->key.bytes(), entry->key.count());
    }
    if (Place(number, static_cast<uint32_t>(hash)) && hashMark_ == 0) TurnToSipHash(entryAt);
  }

  // Forgets every entry and frees the table; the hash stays the one in use.
  void Clear() noexcept;

  uint64_t size() const noexcept { return size_; }
  uint64_t slotCount() const noexcept { return slotCount_; }
  // True once the index has turned to SipHash.
  bool onSipHash() const noexcept { return hashMark_ != 0; }

  // For tests that make keys collide on purpose: the fast hash's secret
  // from now on. Only while the index is empty and on the fast hash.
  void UseFastHashSecret(const CFastHashSecret& secret) noexcept { secret_ = secret; }

 private:
  // The hash's lower half sits in the slot, so that a search fetches only
  // the entry it is likely to find; the entry's key and value follow it in
  // memory.
  struct CSlot {
    uint32_t number;  // the entry's number plus 1; 0: the slot is free
    uint32_t hash;    // the lower half of the key's hash: the slot's place, and a tag
  };
  static constexpr uint64_t kMarkBits = ~uint64_t{0xFFFFFFFFu};
  static constexpr uint64_t kSipHashMark = uint64_t{1} << 32;

  template <class EntryAt>
  CMapEntry* Probe(const char* bytes, int32_t count, uint32_t tag, const EntryAt& entryAt) const noexcept;
  // Files the entry in the table; true when its probe, or the count of long
  // ones, shows keys chosen to collide.
  bool Place(uint32_t number, uint32_t tag) noexcept;
  template <class EntryAt>
  void TurnToSipHash(const EntryAt& entryAt) noexcept;
  // The table of the same size that the entries are filed in anew, or none.
  CSlot* NewTableForSipHash() noexcept;
  void PlaceAnew(CSlot* table, uint32_t number, uint32_t tag) const noexcept {
    const uint64_t mask = slotCount_ - 1;
    uint64_t i = tag & mask;
    while (table[i].number != 0) i = (i + 1) & mask;
    table[i] = CSlot{number, tag};
  }
  void AdoptTable(CSlot* table) noexcept;

  CSlot* slots_ = nullptr;
  uint64_t slotCount_ = 0;  // a power of two, or 0 while there is no table
  uint64_t size_ = 0;
  uint64_t longProbes_ = 0;  // probes past kLongProbe since the index was last empty
  uint64_t hashMark_ = 0;    // 0 on the fast hash, kSipHashMark on SipHash
  CFastHashSecret secret_;
  uint64_t sipKey0_ = 0;
  uint64_t sipKey1_ = 0;
};

template <class EntryAt>
CMapEntry* CKeyIndex::Probe(const char* bytes, int32_t count, uint32_t tag, const EntryAt& entryAt) const noexcept {
  if (slots_ == nullptr) return nullptr;
  const uint64_t mask = slotCount_ - 1;
  for (uint64_t i = tag & mask;; i = (i + 1) & mask) {
    const CSlot& slot = slots_[i];
    if (slot.number == 0) return nullptr;
    if (slot.hash != tag) continue;
    auto* entry = entryAt(slot.number);
    if (entry->key.count() == count && SameKeyBytes(entry->key.bytes(), bytes, static_cast<size_t>(count)))
      return entry;
  }
}

template <class EntryAt>
void CKeyIndex::TurnToSipHash(const EntryAt& entryAt) noexcept {
  CSlot* fresh = NewTableForSipHash();
  if (fresh == nullptr) return;
  for (uint64_t i = 0; i < slotCount_; ++i) {
    const uint32_t number = slots_[i].number;
    if (number == 0) continue;
    const auto* entry = entryAt(number);
    PlaceAnew(fresh, number, static_cast<uint32_t>(HashOf(entry->key.bytes(), entry->key.count())));
  }
  AdoptTable(fresh);
}

}  // namespace tk
