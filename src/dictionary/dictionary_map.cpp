#include "dictionary_map.h"

#include <algorithm>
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
  for (uint32_t n = bins_[hash % binCount_]; n != kNoEntry; n = links_[n - 1].next) {
    if ((links_[n - 1].hash & ~kMultiLine) != hash) continue;
    CMapEntry* entry = EntryAt(n);
    if (entry->key.count() == keyCount &&
        (keyCount == 0 || std::memcmp(entry->key.bytes(), keyBytes, static_cast<size_t>(keyCount)) == 0))
      return entry;
  }
  return nullptr;
}

const CMapEntry* CDictionaryMap::Find(const char* keyBytes, int32_t keyCount) const noexcept {
  if (bins_ == nullptr) return nullptr;
  if (chainWalkOnly_) return FindInChain(keyBytes, keyCount, static_cast<uint32_t>(keyCount));
  return index_.FindWith(keyBytes, keyCount, [this](uint32_t n) { return EntryAt(n); });
}

const CMapEntry* CDictionaryMap::Find(const CByteString& key) const noexcept {
  return Find(key.bytes(), key.count());
}

CMapEntry* CDictionaryMap::NewEntry(const CByteString& key, const CByteString& value, bool inPlace) noexcept {
  CMapEntry* place = EntryAt(static_cast<uint32_t>(entryCount_) + 1);
  if (inPlace) {
    CMapEntry* entry = new (place) CMapEntry();
    entry->key = CHeldText(key.bytes(), key.count());
    entry->value = CHeldText(value.bytes(), value.count());
    return entry;
  }
  size_t keyBytes = key.count() > 0 ? static_cast<size_t>(key.count()) : 0;
  size_t valueBytes = value.count() > 0 ? static_cast<size_t>(value.count()) : 0;
  if (keyBytes > SIZE_MAX / 2 || valueBytes > SIZE_MAX / 2) return nullptr;
  char* texts = nullptr;
  if (keyBytes + valueBytes != 0) {
    texts = static_cast<char*>(arena_.Allocate(keyBytes + valueBytes, 1));
    if (texts == nullptr) {
      valueBytes = 0;
      if (keyBytes != 0) {
        texts = static_cast<char*>(arena_.Allocate(keyBytes, 1));
        if (texts == nullptr) return nullptr;
      }
    }
  }
  CMapEntry* entry = new (place) CMapEntry();
  if (keyBytes != 0) {
    std::memcpy(texts, key.bytes(), keyBytes);
    entry->key = CHeldText(texts, key.count());
  }
  if (valueBytes != 0) {
    std::memcpy(texts + keyBytes, value.bytes(), valueBytes);
    entry->value = CHeldText(texts + keyBytes, value.count());
  }
  return entry;
}

CHeldText CDictionaryMap::CopyText(const CByteString& text) noexcept {
  if (text.count() <= 0) return CHeldText();
  void* memory = arena_.Allocate(static_cast<size_t>(text.count()), 1);
  if (memory == nullptr) return CHeldText();
  std::memcpy(memory, text.bytes(), static_cast<size_t>(text.count()));
  return CHeldText(static_cast<const char*>(memory), text.count());
}

void CDictionaryMap::NoteLines(CMapEntry& entry, const CValueTraits& traits, int32_t count) noexcept {
  // The traits of the value given, unless it found no room.
  const CValueTraits held = entry.value.count() == count ? traits : TraitsOf(entry.value.bytes(), entry.value.count());
  entry.SetTraits(held);
  // The value's line feed is known from its traits; the key is searched
  // only for a value that has one.
  auto spansLines = [](const CHeldText& text) {
    return text.count() > 0 && std::memchr(text.bytes(), 0x0A, static_cast<size_t>(text.count())) != nullptr;
  };
  uint32_t& hash = links_[entry.number].hash;
  const bool before = (hash & kMultiLine) != 0;
  const bool now = held.lineFeed && spansLines(entry.key);
  if (before == now) return;
  hash ^= kMultiLine;
  if (now) {
    ++multiLineCount_;
  } else {
    --multiLineCount_;
  }
}

CStatus CDictionaryMap::ReserveLink() noexcept {
  if (entryCount_ >= 0xFFFFFFFEu) return CStatus(E_OUTOFMEMORY);  // numbers plus 1 fit 32 bits
  const int chunk = ChunkOf(entryCount_);
  if (chunks_[chunk] == nullptr) {
    uint64_t size = kFirstChunk << chunk;
    if (size > SIZE_MAX / sizeof(CMapEntry)) return CStatus(E_OUTOFMEMORY);
    // Only the places of entries are ever read, so the rest stays as it comes.
    void* memory = AllocateGeneral(static_cast<size_t>(size) * sizeof(CMapEntry));
    if (memory == nullptr) return CStatus(E_OUTOFMEMORY);
    chunks_[chunk] = static_cast<CMapEntry*>(memory);
  }
  if (entryCount_ < linkCapacity_) return CStatus();
  uint64_t grown = linkCapacity_ == 0 ? 64 : linkCapacity_ * 2;
  if (grown > 0xFFFFFFFEu) grown = 0xFFFFFFFEu;
  if (grown > SIZE_MAX / sizeof(CLink)) return CStatus(E_OUTOFMEMORY);
  void* links = AllocateGeneral(static_cast<size_t>(grown) * sizeof(CLink));
  if (links == nullptr) return CStatus(E_OUTOFMEMORY);
  if (entryCount_ != 0) std::memcpy(links, links_, static_cast<size_t>(entryCount_) * sizeof(CLink));
  FreeGeneral(links_);
  links_ = static_cast<CLink*>(links);
  linkCapacity_ = grown;
  return CStatus();
}

CResult<CMapEntry*> CDictionaryMap::SetEntry(const CByteString& key, const CByteString& value, bool inPlace) noexcept {
  uint32_t hash = static_cast<uint32_t>(key.count());
  uint64_t keyHash = chainWalkOnly_ ? 0 : index_.HashOf(key.bytes(), key.count());
  // The slot comes in while the value's traits are worked out.
  if (!chainWalkOnly_) index_.Prefetch(keyHash);
  const CValueTraits traits = TraitsOf(value.bytes(), value.count());
  if (bins_ != nullptr) {
    CMapEntry* existing = chainWalkOnly_ ? FindInChain(key.bytes(), key.count(), hash)
                                         : index_.FindWith(key.bytes(), key.count(), keyHash,
                                                                   [this](uint32_t n) { return EntryAt(n); });
    if (existing != nullptr) {
      if (existing->value.bytes() != value.bytes()) {
        existing->value = inPlace ? CHeldText(value.bytes(), value.count()) : CopyText(value);
        NoteLines(*existing, traits, value.count());
      }
      return existing;
    }
  } else {
    if (binCount_ > kMaxBinCount) return CStatus(E_FAIL);
    bins_ = NewArray<uint32_t>(binCount_);
    if (bins_ == nullptr) return CStatus(E_OUTOFMEMORY);
    SetBinCount(binCount_);
  }
  CStatus linked = ReserveLink();
  if (!linked.ok()) return linked;
  if (!chainWalkOnly_) {
    CStatus reserved = index_.Reserve(entryCount_ + 1);
    if (!reserved.ok()) return reserved;
  }

  CMapEntry* entry = NewEntry(key, value, inPlace);
  if (entry == nullptr) return CStatus(E_OUTOFMEMORY);
  entry->number = static_cast<uint32_t>(entryCount_);
  uint32_t& head = bins_[hash % binCount_];
  links_[entry->number] = CLink{head, hash};
  head = entry->number + 1;
  ++entryCount_;
  NoteLines(*entry, traits, value.count());
  if (!chainWalkOnly_) index_.Insert(entry->number + 1, keyHash);

  if (entryCount_ > highThreshold_) {
    CStatus grown = Rehash(PickBinCount(entryCount_));
    if (!grown.ok()) {
      entry->value = CHeldText();
      NoteLines(*entry, CValueTraits(), 0);
      return grown;
    }
  }
  return entry;
}

CStatus CDictionaryMap::Rehash(uint32_t newBinCount) noexcept {
  if (newBinCount == binCount_) return CStatus();
  if (bins_ != nullptr) {
    if (newBinCount > kMaxBinCount) return CStatus(E_FAIL);
    uint32_t* fresh = NewArray<uint32_t>(newBinCount);
    if (fresh == nullptr) return CStatus(E_OUTOFMEMORY);
    for (uint32_t bin = 0; bin < binCount_; ++bin) {
      uint32_t n = bins_[bin];
      while (n != kNoEntry) {
        CLink& link = links_[n - 1];
        uint32_t next = link.next;
        uint32_t& head = fresh[(link.hash & ~kMultiLine) % newBinCount];
        link.next = head;
        head = n;
        n = next;
      }
    }
    DeleteArray(bins_);
    bins_ = fresh;
  }
  SetBinCount(newBinCount);
  return CStatus();
}

void CDictionaryMap::Clear() noexcept {
  // The entries' texts borrow from the arena, so they go with its blocks.
  DeleteArray(bins_);
  bins_ = nullptr;
  for (CMapEntry*& chunk : chunks_) {
    FreeGeneral(chunk);
    chunk = nullptr;
  }
  FreeGeneral(links_);
  links_ = nullptr;
  linkCapacity_ = 0;
  index_.Clear();
  arena_.Clear();
  entryCount_ = 0;
  multiLineCount_ = 0;
}

CStatus CDictionaryMap::SetChainWalkOnly(bool chainWalkOnly) noexcept {
  if (chainWalkOnly == chainWalkOnly_) return CStatus();
  if (chainWalkOnly) {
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
  for (uint64_t n = 0; n < entryCount_; ++n) {
    const CMapEntry* entry = EntryAt(static_cast<uint32_t>(n) + 1);
    index_.Insert(static_cast<uint32_t>(n) + 1, index_.HashOf(entry->key.bytes(), entry->key.count()));
  }
  return CStatus();
}

const CMapEntry* CDictionaryMap::HeadAfter(uint32_t bin) const noexcept {
  for (uint32_t b = bin; b < binCount_; ++b) {
    if (bins_[b] != kNoEntry) return EntryAt(bins_[b]);
  }
  return nullptr;
}

const CMapEntry* CDictionaryMap::FirstEntry() const noexcept {
  if (entryCount_ == 0 || bins_ == nullptr) return nullptr;
  return HeadAfter(0);
}

const CMapEntry* CDictionaryMap::NextEntry(const CMapEntry* entry) const noexcept {
  if (entry == nullptr) return nullptr;
  uint32_t next = links_[entry->number].next;
  if (next != kNoEntry) return EntryAt(next);
  return HeadAfter(entry->hash() % binCount_ + 1);
}

size_t CDictionaryMap::MultiLineEntries(const CMapEntry** out, size_t room) const noexcept {
  size_t found = 0;
  if (multiLineCount_ == 0 || bins_ == nullptr) return 0;
  if (room < multiLineCount_) {
    for (uint32_t bin = 0; bin < binCount_ && found < room; ++bin) {
      for (uint32_t n = bins_[bin]; n != kNoEntry && found < room; n = links_[n - 1].next) {
        if ((links_[n - 1].hash & kMultiLine) != 0) out[found++] = EntryAt(n);
      }
    }
    return found;
  }
  // Only the chains of the bins that hold such entries are walked. Those
  // bins, distinct and in ascending order, wait at the end of `out`, kept
  // as bytes in the places of entries: each bin holds one such entry at
  // least, so the entries put before a bin never reach its place.
  const size_t count = static_cast<size_t>(multiLineCount_);
  static_assert(sizeof(uintptr_t) == sizeof(const CMapEntry*), "a bin fits the place of an entry");
  unsigned char* places = reinterpret_cast<unsigned char*>(out + (room - count));
  size_t noted = 0;
  for (uint64_t n = 0; n < entryCount_ && noted < count; ++n) {
    if ((links_[n].hash & kMultiLine) == 0) continue;
    uintptr_t bin = (links_[n].hash & ~kMultiLine) % binCount_;
    std::memcpy(places + noted++ * sizeof bin, &bin, sizeof bin);
  }
  uintptr_t* first = reinterpret_cast<uintptr_t*>(places);
  std::sort(first, first + noted);
  size_t distinct = static_cast<size_t>(std::unique(first, first + noted) - first);
  // Moved to the very end, so that the last bin's place is the last one.
  unsigned char* last = reinterpret_cast<unsigned char*>(out + (room - distinct));
  std::memmove(last, places, distinct * sizeof(uintptr_t));
  for (size_t b = 0; b < distinct; ++b) {
    uintptr_t bin;
    std::memcpy(&bin, last + b * sizeof bin, sizeof bin);
    for (uint32_t n = bins_[bin]; n != kNoEntry; n = links_[n - 1].next) {
      if ((links_[n - 1].hash & kMultiLine) != 0) out[found++] = EntryAt(n);
    }
  }
  return found;
}

}  // namespace tk
