// The dictionary map: a chained hash map from CByteString keys to
// CByteString values whose hash is the key's count, so all keys of one
// length share a chain. Bin counts come from a fixed prime table and the
// map grows at fixed entry counts; new entries go to the head of a chain.
// Together these fix the iteration order. Beside the chains an index on the
// keys' bytes finds a key in expected constant time however many keys share
// its length; once the map is filled, a packed copy can take the index's
// place for lookups.
#pragma once

#include <cstdint>

#include "../registry/status.h"
#include "byte_string.h"
#include "key_index.h"
#include "packed_index.h"

namespace tk {

struct CMapEntry {
  CByteString key;
  CByteString value;
  CMapEntry* next = nullptr;
  uint32_t hash = 0;
};

class CDictionaryMap {
 public:
  static constexpr uint32_t kInitialBinCount = 17;
  static constexpr uint32_t kEntriesPerBlock = 10;
  static constexpr uint32_t kMaxBinCount = 0x1FFFFFFF;

  CDictionaryMap() noexcept = default;
  ~CDictionaryMap() { Clear(); }
  CDictionaryMap(const CDictionaryMap&) = delete;
  CDictionaryMap& operator=(const CDictionaryMap&) = delete;

  // Inserts the pair, or replaces the value of the entry with an equal key.
  // E_OUTOFMEMORY when a block, the bins or the key copy cannot be
  // allocated (nothing is added then) or the grown bins cannot (the entry
  // stays, its value empty); a value copy that fails leaves the entry's
  // value empty.
  CResult<CMapEntry*> SetEntry(const CByteString& key, const CByteString& value) noexcept;
  const CMapEntry* Find(const CByteString& key) const noexcept;
  const CMapEntry* Find(const char* keyBytes, int32_t keyCount) const noexcept;
  // The entry Find gives, with its value's bytes: those of the packed copy
  // while there is one, which hold the same bytes.
  CValueView FindValue(const char* keyBytes, int32_t keyCount) const noexcept;
  void Clear() noexcept;

  // Makes the packed copy, which serves lookups from then on, and frees the
  // index's table. Returns false, changing nothing, when the copy cannot be
  // allocated or the chains are searched alone. The next change to the map
  // drops the copy and indexes the entries again.
  bool Pack() noexcept;
  bool packed() const noexcept { return packed_.built(); }

  // For measuring what the index saves: while set, searches walk the chains
  // and the index is not kept. Clearing it again rebuilds the index, giving
  // E_OUTOFMEMORY (the switch stays set) when that cannot be allocated.
  CStatus SetChainWalkOnly(bool chainWalkOnly) noexcept;
  bool chainWalkOnly() const noexcept { return chainWalkOnly_; }

  const CMapEntry* FirstEntry() const noexcept;
  const CMapEntry* NextEntry(const CMapEntry* entry) const noexcept;

  uint64_t entryCount() const noexcept { return entryCount_; }
  uint32_t binCount() const noexcept { return binCount_; }
  uint64_t highThreshold() const noexcept { return highThreshold_; }

  // The bin count for `n` entries, from the prime table.
  static uint32_t PickBinCount(uint64_t n) noexcept;
  static const uint32_t kPrimes[61];

 private:
  CMapEntry* FindInChain(const char* keyBytes, int32_t keyCount, uint32_t hash) const noexcept;
  // A free entry, or none when no node block can be allocated.
  CMapEntry* TakeFreeEntry() noexcept;
  CStatus Rehash(uint32_t newBinCount) noexcept;
  void SetBinCount(uint32_t binCount) noexcept;
  // Files every entry in the (empty) index. E_OUTOFMEMORY, leaving it
  // empty, when its table cannot be allocated.
  CStatus IndexAllEntries() noexcept;
  // Goes back from the packed copy to the index before a change; on an
  // error the packed copy stays.
  CStatus Unpack() noexcept;

  CMapEntry** bins_ = nullptr;
  uint64_t entryCount_ = 0;
  uint32_t binCount_ = kInitialBinCount;
  uint64_t highThreshold_ = 38;  // 2.25 x 17, truncated
  uint32_t suspensions_ = 0;
  CMapEntry* freeList_ = nullptr;
  struct CNodeBlock* blocks_ = nullptr;
  CKeyIndex index_;
  CPackedIndex packed_;
  bool chainWalkOnly_ = false;
};

}  // namespace tk
