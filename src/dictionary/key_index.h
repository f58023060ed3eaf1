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
  // many cannot fail; the entries filed are placed anew by their keys, which
  // `entryAt` gives. E_OUTOFMEMORY, leaving the index as it was, when the
  // table cannot be allocated.
  template <class EntryAt>
  CStatus Reserve(uint64_t entries, const EntryAt& entryAt) noexcept;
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
    if (Place(number, static_cast<uint32_t>(hash), KeyWordOf(entryAt(number)->key.bytes())) && hashMark_ == 0)
      TurnToSipHash(entryAt);
  }

  // Keys are found from their slots relative to `base` from now on, where
  // they lie less than kNearBytes after it: the entries' keys as `entryAt`
  // gives them are noted anew. Before it, and after Clear, every key is
  // found through its entry; a key that moves must be noted anew.
  template <class EntryAt>
  void NoteKeysNear(const char* base, const EntryAt& entryAt) noexcept;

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
  // A slot tells the entry and, for a key near the index's base, where its
  // bytes lie, so that a search fetches the entry and the key at once; the
  // top byte of the hash's lower half tags it, so that a search fetches
  // little else.
  struct CSlot {
    uint32_t number;  // the entry's number plus 1; 0: the slot is free
    uint32_t word;    // the tag above the key's offset from the base (kFarKey: not near it)
  };
  static constexpr uint32_t kFarKey = 0xFFFFFFu;
  static constexpr uintptr_t kNearBytes = kFarKey;
  static uint32_t TagOf(uint32_t hash) noexcept { return hash & 0xFF000000u; }
  uint32_t KeyWordOf(const char* key) const noexcept {
    if (keyBase_ == nullptr) return kFarKey;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(key) - reinterpret_cast<uintptr_t>(keyBase_);
    return offset < kNearBytes ? static_cast<uint32_t>(offset) : kFarKey;
  }
  const char* KeyOf(uint32_t word, const char* elsewhere) const noexcept {
    const uint32_t offset = word & kFarKey;
    return offset != kFarKey ? reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(keyBase_) + offset) : elsewhere;
  }
  static constexpr uint64_t kMarkBits = ~uint64_t{0xFFFFFFFFu};
  static constexpr uint64_t kSipHashMark = uint64_t{1} << 32;

  template <class EntryAt>
  CMapEntry* Probe(const char* bytes, int32_t count, uint32_t hash, const EntryAt& entryAt) const noexcept;
  // Files the entry in the table; true when its probe, or the count of long
  // ones, shows keys chosen to collide.
  bool Place(uint32_t number, uint32_t hash, uint32_t keyWord) noexcept;
  template <class EntryAt>
  void TurnToSipHash(const EntryAt& entryAt) noexcept;
  // Files every entry of the table in `table` of `slotCount` free slots,
  // each under its key's hash made again, and adopts it.
  template <class EntryAt>
  void RefileInto(CSlot* table, uint64_t slotCount, const EntryAt& entryAt) noexcept;
  // The table of the same size that the entries are filed in anew, or none.
  CSlot* NewTableForSipHash() noexcept;
  static void PlaceAnew(CSlot* table, uint64_t slotCount, uint32_t number, uint32_t hash, uint32_t keyWord) noexcept {
    const uint64_t mask = slotCount - 1;
    uint64_t i = hash & mask;
    while (table[i].number != 0) i = (i + 1) & mask;
    table[i] = CSlot{number, TagOf(hash) | (keyWord & kFarKey)};
  }
  // A table of `slots` free slots, or none.
  static CSlot* NewTable(uint64_t slots) noexcept;
  void AdoptTable(CSlot* table, uint64_t slotCount) noexcept;

  CSlot* slots_ = nullptr;
  uint64_t slotCount_ = 0;  // a power of two, or 0 while there is no table
  uint64_t size_ = 0;
  uint64_t longProbes_ = 0;  // probes past kLongProbe since the index was last empty
  uint64_t hashMark_ = 0;    // 0 on the fast hash, kSipHashMark on SipHash
  const char* keyBase_ = nullptr;
  CFastHashSecret secret_;
  uint64_t sipKey0_ = 0;
  uint64_t sipKey1_ = 0;
};

template <class EntryAt>
CMapEntry* CKeyIndex::Probe(const char* bytes, int32_t count, uint32_t hash, const EntryAt& entryAt) const noexcept {
  if (slots_ == nullptr) return nullptr;
  const uint64_t mask = slotCount_ - 1;
  const uint32_t tag = TagOf(hash);
  for (uint64_t i = hash & mask;; i = (i + 1) & mask) {
    const CSlot& slot = slots_[i];
    if (slot.number == 0) return nullptr;
    if (TagOf(slot.word) != tag) continue;
    auto* entry = entryAt(slot.number);
    // The key's bytes are fetched with the entry when the slot tells them.
    const char* key = KeyOf(slot.word, entry->key.bytes());
    if (entry->key.count() == count && SameKeyBytes(key, bytes, static_cast<size_t>(count))) return entry;
  }
}

template <class EntryAt>
CStatus CKeyIndex::Reserve(uint64_t entries, const EntryAt& entryAt) noexcept {
  if (entries == 0) return CStatus();
  uint64_t wanted = slotCount_ == 0 ? kInitialSlots : slotCount_;
  while (entries > wanted / 4 * 3) {
    if (wanted >= kMaxSlots) return CStatus(E_OUTOFMEMORY);
    wanted *= 2;
  }
  if (wanted == slotCount_) return CStatus();
  CSlot* fresh = NewTable(wanted);
  if (fresh == nullptr) return CStatus(E_OUTOFMEMORY);
  RefileInto(fresh, wanted, entryAt);
  return CStatus();
}

template <class EntryAt>
void CKeyIndex::RefileInto(CSlot* table, uint64_t slotCount, const EntryAt& entryAt) noexcept {
  // The slots keep only a tag of the hash, so each key is hashed again.
  for (uint64_t i = 0; i < slotCount_; ++i) {
    const CSlot& slot = slots_[i];
    if (slot.number == 0) continue;
    const auto* entry = entryAt(slot.number);
    PlaceAnew(table, slotCount, slot.number, static_cast<uint32_t>(HashOf(entry->key.bytes(), entry->key.count())),
              slot.word);
  }
  AdoptTable(table, slotCount);
}

template <class EntryAt>
void CKeyIndex::NoteKeysNear(const char* base, const EntryAt& entryAt) noexcept {
  keyBase_ = base;
  constexpr uint64_t kAhead = 16;  // the entries of slots this far ahead are fetched meanwhile
  for (uint64_t i = 0; i < slotCount_; ++i) {
    if (i + kAhead < slotCount_ && slots_[i + kAhead].number != 0) __builtin_prefetch(entryAt(slots_[i + kAhead].number));
    CSlot& slot = slots_[i];
    if (slot.number != 0) slot.word = TagOf(slot.word) | KeyWordOf(entryAt(slot.number)->key.bytes());
  }
}

template <class EntryAt>
void CKeyIndex::TurnToSipHash(const EntryAt& entryAt) noexcept {
  CSlot* fresh = NewTableForSipHash();
  if (fresh == nullptr) return;
  RefileInto(fresh, slotCount_, entryAt);
  longProbes_ = 0;
}

}  // namespace tk
