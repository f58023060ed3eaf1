#include "dictionary_map.h"

#include <cstring>
#include <new>

#include "../platform/memory.h"

namespace tk {

namespace {
constexpr float kOptimalLoad = 0.75f;
constexpr float kHighLoad = 2.25f;
}  // namespace

// Element i is the smallest prime greater than 2^(4 + i/3); the last one
// marks the end.
const uint32_t CDictionaryMap::kPrimes[61] = {
    17,      23,      29,      37,      41,      53,      67,       83,       103,      131,
    163,     211,     257,     331,     409,     521,     647,      821,      1031,     1291,
    1627,    2053,    2591,    3251,    4099,    5167,    6521,     8209,     10331,    13007,
    16411,   20663,   26017,   32771,   41299,   52021,   65537,    82571,    104033,   131101,
    165161,  208067,  262147,  330287,  416147,  524309,  660563,   832291,   1048583,  1321139,
    1664543, 2097169, 2642257, 3329023, 4194319, 5284493, 6658049,  8388617,  10568993, 13316089,
    0xFFFFFFFFu,
};

struct CNodeBlock {
  CNodeBlock* nextBlock;
  CMapEntry entries[CDictionaryMap::kEntriesPerBlock];
};

uint32_t CDictionaryMap::PickBinCount(uint64_t n) noexcept {
  float estimate = static_cast<float>(n) / kOptimalLoad;
  uint32_t wanted = estimate >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(estimate);
  if (wanted <= kInitialBinCount) return kInitialBinCount;
  for (uint32_t prime : kPrimes) {
    if (prime >= wanted) return prime == 0xFFFFFFFFu ? wanted : prime;
  }
  return wanted;
}

void CDictionaryMap::SetBinCount(uint32_t binCount) noexcept {
  binCount_ = binCount;
  highThreshold_ = static_cast<uint64_t>(kHighLoad * static_cast<float>(binCount));
}

CMapEntry* CDictionaryMap::FindInChain(const char* keyBytes, int32_t keyCount,
                                       uint32_t hash) const noexcept {
  for (CMapEntry* entry = bins_[hash % binCount_]; entry != nullptr; entry = entry->next) {
    if (entry->hash == hash && entry->key.count() == keyCount &&
        (keyCount == 0 || std::memcmp(entry->key.bytes(), keyBytes, static_cast<size_t>(keyCount)) == 0))
      return entry;
  }
  return nullptr;
}

const CMapEntry* CDictionaryMap::Find(const char* keyBytes, int32_t keyCount) const noexcept {
  if (bins_ == nullptr) return nullptr;
  if (packed_.built()) return packed_.Find(keyBytes, keyCount, index_.HashOf(keyBytes, keyCount)).entry;
  if (chainWalkOnly_) return FindInChain(keyBytes, keyCount, static_cast<uint32_t>(keyCount));
  return index_.Find(keyBytes, keyCount);
}

CValueView CDictionaryMap::FindValue(const char* keyBytes, int32_t keyCount) const noexcept {
  if (packed_.built()) return packed_.Find(keyBytes, keyCount, index_.HashOf(keyBytes, keyCount));
  CValueView found;
  if (const CMapEntry* entry = Find(keyBytes, keyCount)) {
    found.entry = entry;
    found.bytes = entry->value.bytes();
    found.count = entry->value.count();
  }
  return found;
}

const CMapEntry* CDictionaryMap::Find(const CByteString& key) const noexcept {
  return Find(key.bytes(), key.count());
}

CMapEntry* CDictionaryMap::TakeFreeEntry() noexcept {
  if (freeList_ == nullptr) {
    void* memory = AllocateGeneral(sizeof(CNodeBlock));
    if (memory == nullptr) return nullptr;
    CNodeBlock* block = new (memory) CNodeBlock();
    block->nextBlock = blocks_;
    blocks_ = block;
    // Chain the block's entries so that they are handed out in block order.
    for (uint32_t i = kEntriesPerBlock; i-- > 0;) {
      block->entries[i].next = freeList_;
      freeList_ = &block->entries[i];
    }
  }
  CMapEntry* entry = freeList_;
  freeList_ = entry->next;
  entry->next = nullptr;
  return entry;
}

CResult<CMapEntry*> CDictionaryMap::SetEntry(const CByteString& key, const CByteString& value) noexcept {
  if (packed_.built()) {
    CStatus unpacked = Unpack();
    if (!unpacked.ok()) return unpacked;
  }
  uint32_t hash = static_cast<uint32_t>(key.count());
  uint64_t keyHash = chainWalkOnly_ ? 0 : index_.HashOf(key.bytes(), key.count());
  if (bins_ != nullptr) {
    CMapEntry* existing = chainWalkOnly_ ? FindInChain(key.bytes(), key.count(), hash)
                                         : index_.Find(key.bytes(), key.count(), keyHash);
    if (existing != nullptr) {
      existing->value.Assign(value);
      if (!chainWalkOnly_) index_.NoteValue(existing, keyHash);
      return existing;
    }
  } else {
    if (binCount_ > kMaxBinCount) return CStatus(E_FAIL);
    bins_ = NewArray<CMapEntry*>(binCount_);
    if (bins_ == nullptr) return CStatus(E_OUTOFMEMORY);
    SetBinCount(binCount_);
  }
  if (!chainWalkOnly_) {
    CStatus reserved = index_.Reserve(entryCount_ + 1);
    if (!reserved.ok()) return reserved;
  }

  CMapEntry* entry = TakeFreeEntry();
  if (entry == nullptr) return CStatus(E_OUTOFMEMORY);
  entry->key.Assign(key);
  if (key.count() > 0 && entry->key.count() == 0) {
    entry->next = freeList_;
    freeList_ = entry;
    return CStatus(E_OUTOFMEMORY);
  }
  entry->hash = hash;
  ++entryCount_;
  CMapEntry*& head = bins_[hash % binCount_];
  entry->next = head;
  head = entry;
  if (!chainWalkOnly_) index_.Insert(entry, keyHash);

  if (entryCount_ > highThreshold_ && suspensions_ == 0) {
    CStatus grown = Rehash(PickBinCount(entryCount_));
    if (!grown.ok()) return grown;
  }
  entry->value.Assign(value);
  if (!chainWalkOnly_) index_.NoteValue(entry, keyHash);
  return entry;
}

CStatus CDictionaryMap::Rehash(uint32_t newBinCount) noexcept {
  if (newBinCount == binCount_) return CStatus();
  if (bins_ != nullptr) {
    if (newBinCount > kMaxBinCount) return CStatus(E_FAIL);
    CMapEntry** fresh = NewArray<CMapEntry*>(newBinCount);
    if (fresh == nullptr) return CStatus(E_OUTOFMEMORY);
    for (uint32_t bin = 0; bin < binCount_; ++bin) {
      CMapEntry* entry = bins_[bin];
      while (entry != nullptr) {
        CMapEntry* next = entry->next;
        CMapEntry*& head = fresh[entry->hash % newBinCount];
        entry->next = head;
        head = entry;
        entry = next;
      }
    }
    DeleteArray(bins_);
    bins_ = fresh;
  }
  SetBinCount(newBinCount);
  return CStatus();
}

void CDictionaryMap::Clear() noexcept {
  ++suspensions_;
  if (bins_ != nullptr) {
    for (uint32_t bin = 0; bin < binCount_; ++bin) {
      CMapEntry* entry = bins_[bin];
      while (entry != nullptr) {
        CMapEntry* next = entry->next;
        entry->value.Empty();
        entry->key.Empty();
        entry->next = freeList_;
        freeList_ = entry;
        entry = next;
      }
    }
    DeleteArray(bins_);
    bins_ = nullptr;
  }
  packed_.Clear();
  index_.Clear();
  entryCount_ = 0;
  freeList_ = nullptr;
  while (blocks_ != nullptr) {
    CNodeBlock* next = blocks_->nextBlock;
    blocks_->~CNodeBlock();
    FreeGeneral(blocks_);
    blocks_ = next;
  }
  --suspensions_;
}

CStatus CDictionaryMap::SetChainWalkOnly(bool chainWalkOnly) noexcept {
  if (chainWalkOnly == chainWalkOnly_) return CStatus();
  if (chainWalkOnly) {
    packed_.Clear();
    index_.Clear();
    chainWalkOnly_ = true;
    return CStatus();
  }
  CStatus indexed = IndexAllEntries();
  if (!indexed.ok()) return indexed;
  chainWalkOnly_ = false;
  return CStatus();
}

CStatus CDictionaryMap::IndexAllEntries() noexcept {
  CStatus reserved = index_.Reserve(entryCount_);
  if (!reserved.ok()) return reserved;
  if (bins_ == nullptr) return CStatus();
  for (uint32_t bin = 0; bin < binCount_; ++bin) {
    for (CMapEntry* entry = bins_[bin]; entry != nullptr; entry = entry->next)
      index_.Insert(entry, index_.HashOf(entry->key.bytes(), entry->key.count()));
  }
  return CStatus();
}

bool CDictionaryMap::Pack() noexcept {
  if (chainWalkOnly_ || bins_ == nullptr) return false;
  if (packed_.built()) return true;
  if (!packed_.Build(*this, index_)) return false;
  index_.Clear();
  return true;
}

CStatus CDictionaryMap::Unpack() noexcept {
  CStatus indexed = IndexAllEntries();
  if (!indexed.ok()) return indexed;
  packed_.Clear();
  return CStatus();
}

const CMapEntry* CDictionaryMap::FirstEntry() const noexcept {
  if (entryCount_ == 0 || bins_ == nullptr) return nullptr;
  for (uint32_t bin = 0; bin < binCount_; ++bin) {
    if (bins_[bin] != nullptr) return bins_[bin];
  }
  return nullptr;
}

const CMapEntry* CDictionaryMap::NextEntry(const CMapEntry* entry) const noexcept {
  if (entry == nullptr) return nullptr;
  if (entry->next != nullptr) return entry->next;
  for (uint32_t bin = entry->hash % binCount_ + 1; bin < binCount_; ++bin) {
    if (bins_[bin] != nullptr) return bins_[bin];
  }
  return nullptr;
}

}  // namespace tk
