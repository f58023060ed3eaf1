/*
 * Stores entries in numbered chunks and finds them by key, through the index or, in chain mode, by
 * walking chains of equal key counts. A new pair first gets room in the chains, the chunks and the
 * index, then is written at the next number, and FileNewEntry links, indexes and counts it. Staged
 * pairs lie just past the counted entries until FileStagedPairs files them. The bin count follows
 * the entry count even while no chains exist, because BuildChains and ComesFirst replay the same
 * growths to give the same iteration order.
 */
#include "dictionary_map.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "../platform/memory.h"

namespace tk {

namespace {
constexpr float kOptimalLoad = 0.75f;
// The map grows once it holds more than 2.25 entries a bin, and picks bins for about 0.75. With 17
// bins the threshold is 38, so the 39th entry grows it: 39 / 0.75 is 52, and the next prime in the
// table is 53.
constexpr float kHighLoad = 2.25f;

uint64_t HighThresholdOf(uint32_t binCount) noexcept {
  return static_cast<uint64_t>(kHighLoad * static_cast<float>(binCount));
}

// The bins and their threshold as they stand after a number of entries,
// stepped through the growths one at a time.
struct CGrowthSchedule {
  uint32_t binCount = CDictionaryMap::kInitialBinCount;
  uint64_t highThreshold = HighThresholdOf(CDictionaryMap::kInitialBinCount);

  // The entry count whose filing grows the bins next; the map grows when
  // its count passes the threshold, to the bin count picked for it (a
  // count that picks the same bins grows nothing, and the next one tries).
  uint64_t NextGrowth() const noexcept {
    // From 17 bins this gives 39, then from 53 bins (threshold 119) it gives 120, where 120 / 0.75
    // is 160 and picks 163.
    uint64_t at = highThreshold + 1;
    while (CDictionaryMap::PickBinCount(at) == binCount && at < 0xFFFFFFFFu) ++at;
    return at;
  }
  void GrowAt(uint64_t entries) noexcept {
    binCount = CDictionaryMap::PickBinCount(entries);
    highThreshold = HighThresholdOf(binCount);
  }
};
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
  // Clamped before the cast, since converting a float beyond the range of uint32_t is undefined.
  uint32_t wanted = estimate >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(estimate);
  if (wanted <= kInitialBinCount) return kInitialBinCount;
  for (uint32_t prime : kPrimes) {
    // The end mark is not a bin count: when no real prime is large enough, the wanted number
    // itself is used.
    if (prime >= wanted) return prime == 0xFFFFFFFFu ? wanted : prime;
  }
  return wanted;
}

CValueTraits CHeldValue::CountedTraits() const noexcept {
  // An unfolded word is the plain count, so it can be passed on as it stands. Each call reads the
  // bytes again.
  CValueTraits traits = TraitsOf(bytes_, static_cast<int32_t>(word_));
  traits.lineFeed = false;  // not kept, as it is not when folded
  return traits;
}

uint32_t CDictionaryMap::NumberOf(const CMapEntry& entry) const noexcept {
  const uintptr_t at = reinterpret_cast<uintptr_t>(&entry);
  // The chunks are separate allocations in no address order, so each one is tried. An offset past
  // a chunk's size means that the entry lies in another. Offset 5 in chunk 2 gives 64 * 3 + 5 =
  // 197.
  for (int chunk = 0; chunk < kChunkCount; ++chunk) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(chunks_[chunk]);
    if (first == 0 || at < first) continue;
    const uint64_t offset = static_cast<uint64_t>(at - first) / sizeof(CMapEntry);
    if (offset < (kFirstChunk << chunk)) return static_cast<uint32_t>(kFirstChunk * ((uint64_t{1} << chunk) - 1) + offset);
  }
  return 0;  // not an entry of this map
}

// Sets the numbers only. When bins_ exists, the caller must already have put an array of this size
// there, since lookups take hashes modulo binCount_.
void CDictionaryMap::SetBinCount(uint32_t binCount) noexcept {
  binCount_ = binCount;
  highThreshold_ = HighThresholdOf(binCount);
}

CMapEntry* CDictionaryMap::FindInChain(const char* keyBytes, int32_t keyCount,
                                       uint32_t hash) const noexcept {
  if (bins_ == nullptr) return nullptr;
  for (uint32_t n = bins_[hash % binCount_]; n != kNoEntry; n = links_[n - 1].next) {
    // The hash kept in the link spares a look at the entry. As the hash is the key's count, every
    // key of the same length passes here and is told apart by its bytes.
    if (links_[n - 1].hash != hash) continue;
    CMapEntry* entry = EntryAt(n);
    if (entry->key.count() == keyCount &&
        (keyCount == 0 || std::memcmp(entry->key.bytes(), keyBytes, static_cast<size_t>(keyCount)) == 0))
      return entry;
  }
  return nullptr;
}

const CMapEntry* CDictionaryMap::Find(const char* keyBytes, int32_t keyCount) const noexcept {
  if (chainWalkOnly_) return FindInChain(keyBytes, keyCount, static_cast<uint32_t>(keyCount));
  return index_.FindWith(keyBytes, keyCount, EntriesByNumber());
}

const CMapEntry* CDictionaryMap::Find(const CByteString& key) const noexcept {
  return Find(key.bytes(), key.count());
}

// Writes at the number entryCount_ without counting the entry, so ReserveEntry must have made room
// for that place first. Until FileNewEntry runs, no search finds it.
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
  // Keeps the sum of the two sizes below from overflowing.
  if (keyBytes > SIZE_MAX / 2 || valueBytes > SIZE_MAX / 2) return nullptr;
  char* texts = nullptr;
  if (keyBytes + valueBytes != 0) {
    texts = static_cast<char*>(arena_.Allocate(keyBytes + valueBytes, 1));
    // There is no room for both texts, so the key is tried alone: an entry may lose its value but
    // not its key. With an empty key nothing more is needed, and the entry is made with no value.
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

CHeldText CDictionaryMap::KeepFirstBytes(const char* bytes, uint32_t n) noexcept {
  // The count is n + 1 and must fit int32_t, so the largest n taken is 0x7FFFFFFE. Three bytes
  // give a count of 4.
  if (n == 0 || n >= 0x7FFFFFFFu) return CHeldText();
  char* copy = static_cast<char*>(arena_.Allocate(static_cast<size_t>(n) + 1, 1));
  if (copy == nullptr) return CHeldText();
  std::memcpy(copy, bytes, n);
  copy[n] = 0;
  return CHeldText(copy, static_cast<int32_t>(n) + 1);
}

// Works in two passes: the first only checks the order, so that a refusal leaves every text where
// it was, and the second moves. Only filed entries are visited, so staged pairs that borrow from
// this buffer must be filed before, or their bytes would be overwritten.
uint32_t CDictionaryMap::GatherTextsAtFront(char* buffer, uint32_t size, CValueRewriter* rewriter) noexcept {
  const char* const end = buffer + size;
  auto inBuffer = [&](const auto& text) { return text.bytes() >= buffer && text.bytes() < end; };
  // Moved front to back, each text lands at or before where it was and
  // past every text moved before it, if they lie in the entries' order.
  const char* passed = buffer;
  uint64_t textBytes = 0;
  auto inOrder = [&](const auto& text) {
    // Texts outside the buffer, such as copies in the arena, and empty ones stay where they are
    // and do not count against the order.
    if (!inBuffer(text)) return true;
    if (text.bytes() < passed) return false;
    passed = text.bytes() + text.count();
    textBytes += static_cast<uint64_t>(text.count());
    return true;
  };
  for (uint64_t n = 0; n < entryCount_; ++n) {
    const CMapEntry& entry = *EntryAt(static_cast<uint32_t>(n) + 1);
    if (!inOrder(entry.key) || !inOrder(entry.value)) return 0;
  }
  if (rewriter != nullptr) rewriter->Begin(textBytes);
  char* out = buffer;
  auto moveBytes = [&](const char* bytes, int32_t count) {
    // The old and new places may overlap when a text moves by less than its own length, hence
    // memmove.
    if (out != bytes) std::memmove(out, bytes, static_cast<size_t>(count));
    const char* moved = out;
    out += count;
    return moved;
  };
  auto moveKey = [&](CHeldText& key) { key = CHeldText(moveBytes(key.bytes(), key.count()), key.count()); };
  auto moveValue = [&](CHeldValue& value) { value.MoveTo(moveBytes(value.bytes(), value.count())); };
  // A value offered to the rewriter waits for the start of the text after
  // it, up to which its other form may reach.
  CMapEntry* waiting = nullptr;
  // Places the waiting value, rewritten or as it is, before anything else is written at `out`.
  // `limit` is where the next text still lies unmoved, so a rewritten value may spread over the
  // gap left by earlier moves but not into that text.
  auto settle = [&](const char* limit) {
    if (waiting == nullptr) return;
    const uint32_t written = rewriter->Rewrite(*waiting, out, limit);
    if (written != 0) {
      out += written;
    } else {
      moveValue(waiting->value);
    }
    waiting = nullptr;
  };
  for (uint64_t n = 0; n < entryCount_; ++n) {
    CMapEntry& entry = *EntryAt(static_cast<uint32_t>(n) + 1);
    if (inBuffer(entry.key)) {
      // The waiting value goes first: moving this key to `out` could otherwise overwrite the
      // value's bytes.
      settle(entry.key.bytes());
      moveKey(entry.key);
    }
    if (inBuffer(entry.value)) {
      // Finds a value waiting only when this entry's key lies outside the buffer; otherwise the
      // key has settled it already.
      settle(entry.value.bytes());
      if (rewriter != nullptr) {
        waiting = &entry;
      } else {
        moveValue(entry.value);
      }
    }
  }
  // No text follows the last value, so it may use the room up to the buffer's end.
  settle(end);
  if (!chainWalkOnly_) index_.NoteKeysNear(buffer, EntriesByNumber());
  return static_cast<uint32_t>(out - buffer);
}

// A value that could not be copied has count 0, so a count that differs from the one given shows
// that `traits` no longer describe what the entry holds.
void CDictionaryMap::NoteTraits(CMapEntry& entry, const CValueTraits& traits, int32_t count) noexcept {
  // The traits of the value given, unless it found no room.
  entry.SetTraits(entry.value.count() == count ? traits : TraitsOf(entry.value.bytes(), entry.value.count()));
}

// Chunks double in size and are not moved, so pointers to entries stay good as the map grows.
// Places 0 to 63 lie in chunk 0, and place 64 is the first to need chunk 1, of 128 entries.
CStatus CDictionaryMap::ReserveEntry(uint64_t place) noexcept {
  if (place >= 0xFFFFFFFEu) return CStatus(E_OUTOFMEMORY);  // numbers plus 1 fit 32 bits
  const int chunk = ChunkOf(place);
  if (chunks_[chunk] != nullptr) return CStatus();
  uint64_t size = kFirstChunk << chunk;
  if (size > SIZE_MAX / sizeof(CMapEntry)) return CStatus(E_OUTOFMEMORY);
  // Only the places of entries are ever read, so the rest stays as it comes.
  void* memory = AllocateGeneral(static_cast<size_t>(size) * sizeof(CMapEntry));
  if (memory == nullptr) return CStatus(E_OUTOFMEMORY);
  chunks_[chunk] = static_cast<CMapEntry*>(memory);
  return CStatus();
}

CStatus CDictionaryMap::ReserveChainLink() noexcept {
  if (!chainWalkOnly_ && bins_ == nullptr) return CStatus();  // no chains
  if (entryCount_ >= 0xFFFFFFFEu) return CStatus(E_OUTOFMEMORY);
  // Reached in chain mode with an empty map, for which BuildChains makes no bins. The new array
  // must come zeroed, as 0 marks an empty chain.
  if (bins_ == nullptr) {
    if (binCount_ > kMaxBinCount) return CStatus(E_FAIL);
    bins_ = NewArray<uint32_t>(binCount_);
    if (bins_ == nullptr) return CStatus(E_OUTOFMEMORY);
  }
  if (entryCount_ < linkCapacity_) return CStatus();
  uint64_t grown = linkCapacity_ == 0 ? 64 : linkCapacity_ * 2;
  if (grown > 0xFFFFFFFEu) grown = 0xFFFFFFFEu;
  if (grown > SIZE_MAX / sizeof(CLink)) return CStatus(E_OUTOFMEMORY);
  void* links = AllocateGeneral(static_cast<size_t>(grown) * sizeof(CLink));
  if (links == nullptr) return CStatus(E_OUTOFMEMORY);
  // The old links are copied before they are freed and the members change last, so a failed
  // allocation leaves the chains as they were.
  if (entryCount_ != 0) std::memcpy(links, links_, static_cast<size_t>(entryCount_) * sizeof(CLink));
  FreeGeneral(links_);
  links_ = static_cast<CLink*>(links);
  linkCapacity_ = grown;
  return CStatus();
}

// The entry must already lie at the place numbered entryCount_, and the chains and index must have
// room for it. It is counted before the growth, so a failed Rehash leaves it findable, and the
// caller then empties its value.
CStatus CDictionaryMap::FileNewEntry(CMapEntry& entry, uint64_t keyHash) noexcept {
  const uint32_t number = static_cast<uint32_t>(entryCount_);
  if (bins_ != nullptr) {
    const uint32_t hash = entry.hash();
    uint32_t& head = bins_[hash % binCount_];
    links_[number] = CLink{head, hash};
    head = number + 1;
  }
  if (!chainWalkOnly_) index_.Insert(number + 1, keyHash, EntriesByNumber());
  ++entryCount_;
  // Without chains Rehash only changes the bin count and cannot fail.
  if (entryCount_ > highThreshold_) return Rehash(PickBinCount(entryCount_));
  return CStatus();
}

CResult<CMapEntry*> CDictionaryMap::SetEntry(const CByteString& key, const CByteString& value, bool inPlace) noexcept {
  // Staged pairs occupy the places right after the entries, so a new entry would be written over
  // the first of them.
  if (staged_ != 0) return CStatus(E_FAIL);  // the staged pairs are filed first
  uint32_t hash = static_cast<uint32_t>(key.count());
  uint64_t keyHash = chainWalkOnly_ ? 0 : index_.HashOf(key.bytes(), key.count());
  // The slot comes in while the value's traits are worked out.
  if (!chainWalkOnly_) index_.Prefetch(keyHash);
  const CValueTraits traits = TraitsOf(value.bytes(), value.count());
  CMapEntry* existing = chainWalkOnly_ ? FindInChain(key.bytes(), key.count(), hash)
                                       : index_.FindWith(key.bytes(), key.count(), keyHash,
                                                         EntriesByNumber());
  if (existing != nullptr) {
    // Compares addresses, not contents: a value already at these bytes needs no work, while an
    // equal text elsewhere still replaces it. The bytes of a replaced copy stay in the arena until
    // Clear.
    if (existing->value.bytes() != value.bytes()) {
      existing->value = inPlace ? CHeldText(value.bytes(), value.count()) : CopyText(value);
      NoteTraits(*existing, traits, value.count());
    }
    return existing;
  }
  // All room is made before the entry is written, so that a failure up to here adds nothing to the
  // map.
  CStatus linked = ReserveChainLink();
  if (!linked.ok()) return linked;
  CStatus placed = ReserveEntry(entryCount_);
  if (!placed.ok()) return placed;
  if (!chainWalkOnly_) {
    CStatus reserved = index_.Reserve(entryCount_ + 1, EntriesByNumber());
    if (!reserved.ok()) return reserved;
  }

  CMapEntry* entry = NewEntry(key, value, inPlace);
  if (entry == nullptr) return CStatus(E_OUTOFMEMORY);
  NoteTraits(*entry, traits, value.count());
  CStatus filed = FileNewEntry(*entry, keyHash);
  // Only growing the chains can fail here. The entry is already filed and stays, so its value and
  // traits are emptied together.
  if (!filed.ok()) {
    entry->value = CHeldText();
    NoteTraits(*entry, CValueTraits(), 0);
    return filed;
  }
  return entry;
}

CStatus CDictionaryMap::StagePair(const CByteString& key, const CByteString& value,
                                  const CValueTraits& traits) noexcept {
  // With 10 entries and 3 staged pairs this is place 13. No search is made, so a key may be staged
  // more than once; filing sorts that out.
  const uint64_t place = entryCount_ + staged_;
  CStatus placed = ReserveEntry(place);
  if (!placed.ok()) return placed;
  CMapEntry* entry = new (EntryAt(static_cast<uint32_t>(place) + 1)) CMapEntry();
  entry->key = CHeldText(key.bytes(), key.count());
  entry->value = CHeldText(value.bytes(), value.count());
  entry->SetTraits(traits);
  ++staged_;
  return CStatus();
}

CStatus CDictionaryMap::FileStagedPairs(uint32_t* stages, size_t stageCount, uint64_t moreEntries) noexcept {
  const uint32_t count = staged_;
  staged_ = 0;  // whatever happens below, no pair stays staged
  if (count == 0) return CStatus();
  // Kept apart from entryCount_, which rises as pairs are filed, while the staged places go on
  // being counted from here.
  const uint64_t first = entryCount_;
  const bool indexed = !chainWalkOnly_;
  if (indexed) {
    // Sized once for all of them.
    CStatus reserved = index_.Reserve(entryCount_ + count + moreEntries, EntriesByNumber());
    if (!reserved.ok()) return reserved;
  }
  auto entryAt = EntriesByNumber();
  auto staged = [&](uint32_t s) { return EntryAt(static_cast<uint32_t>(first + s) + 1); };
  // The slots of the pairs a few ahead are fetched while this one is filed.
  constexpr uint32_t kAhead = 8;
  // A ring of hashes: slot s % 8 holds the hash of pair s until it is used, then that of pair s +
  // 8. Pair 0 thus hands its slot to pair 8.
  uint64_t ahead[kAhead] = {};
  auto hashOf = [&](uint32_t s) {
    const CMapEntry* pair = staged(s);
    uint64_t hash = index_.HashOf(pair->key.bytes(), pair->key.count());
    index_.Prefetch(hash);
    return hash;
  };
  if (indexed) {
    for (uint32_t s = 0; s < count && s < kAhead; ++s) ahead[s] = hashOf(s);
  }
  size_t stage = 0;
  for (uint32_t s = 0; s < count; ++s) {
    CMapEntry* pair = staged(s);
    uint64_t keyHash = 0;
    CMapEntry* existing;
    if (indexed) {
      keyHash = ahead[s % kAhead];
      if (s + kAhead < count) ahead[s % kAhead] = hashOf(s + kAhead);
      existing = index_.FindWith(pair->key.bytes(), pair->key.count(), keyHash, entryAt);
    } else {
      existing = FindInChain(pair->key.bytes(), pair->key.count(), pair->hash());
    }
    uint32_t number;
    if (existing != nullptr) {
      // A later pair with the same key wins, but the entry keeps its earlier number.
      if (existing->value.bytes() != pair->value.bytes()) existing->value = pair->value;  // with its traits
      number = NumberOf(*existing);
    } else {
      CStatus linked = ReserveChainLink();
      if (!linked.ok()) return linked;
      number = static_cast<uint32_t>(entryCount_);
      // The place is at or before the pair's own, so its chunk exists and no pair still to be read
      // is overwritten. With 10 entries and staged keys A, B, A, C, the second A only updates
      // entry 10, and C moves from place 13 down to 12.
      CMapEntry* entry = EntryAt(number + 1);
      if (entry != pair) *entry = *pair;  // moved down over the pairs that found their key
      CStatus filed = FileNewEntry(*entry, keyHash);
      if (!filed.ok()) {
        entry->value = CHeldText();
        NoteTraits(*entry, CValueTraits(), 0);
        return filed;
      }
    }
    // One cursor is enough because the stage numbers ascend, and the loop lets several name the
    // same pair. In the example above, stages 2 and 3 become 10 and 12.
    for (; stage < stageCount && stages[stage] == s; ++stage) stages[stage] = number;
  }
  return CStatus();
}

namespace {

// Moves every entry of the chains in `bins` (`binCount` of them) to the
// heads of its chain in `fresh`, the old bins in ascending order and each
// chain from its head.
template <class Link>
void Relink(const uint32_t* bins, uint32_t binCount, uint32_t* fresh, uint32_t freshCount, Link* links) noexcept {
  for (uint32_t bin = 0; bin < binCount; ++bin) {
    uint32_t n = bins[bin];
    while (n != 0) {
      Link& link = links[n - 1];
      // Read before the link is rewritten to point into the new chain. As each entry goes to a
      // head, a chain 3, 2, 1 that lands in one new bin becomes 1, 2, 3.
      uint32_t next = link.next;
      uint32_t& head = fresh[link.hash % freshCount];
      link.next = head;
      head = n;
      n = next;
    }
  }
}

}  // namespace

CStatus CDictionaryMap::Rehash(uint32_t newBinCount) noexcept {
  // The threshold stays as it is, so the next entry filed past it tries to grow again.
  if (newBinCount == binCount_) return CStatus();
  if (bins_ != nullptr) {
    if (newBinCount > kMaxBinCount) return CStatus(E_FAIL);
    uint32_t* fresh = NewArray<uint32_t>(newBinCount);
    if (fresh == nullptr) return CStatus(E_OUTOFMEMORY);
    // The old bins are touched only once the new ones are allocated, so a failure keeps the
    // chains, bin count and threshold in step.
    Relink(bins_, binCount_, fresh, newBinCount, links_);
    DeleteArray(bins_);
    bins_ = fresh;
  }
  SetBinCount(newBinCount);
  return CStatus();
}

// Works on local arrays and sets the mutable members only at the end, so a failure leaves the map
// without chains, as before. The replay must end at binCount_, since HeadAfter and NextEntry read
// the finished bins with that count.
CStatus CDictionaryMap::BuildChains() const noexcept {
  if (bins_ != nullptr || entryCount_ == 0) return CStatus();
  // Filed again one after another in the order of their numbers, growing
  // at the same counts, they give the chains that filing them gave.
  uint64_t capacity = 64;
  while (capacity < entryCount_) capacity *= 2;
  if (capacity > 0xFFFFFFFEu) capacity = 0xFFFFFFFEu;
  if (capacity > SIZE_MAX / sizeof(CLink)) return CStatus(E_OUTOFMEMORY);
  CLink* links = static_cast<CLink*>(AllocateGeneral(static_cast<size_t>(capacity) * sizeof(CLink)));
  if (links == nullptr) return CStatus(E_OUTOFMEMORY);
  CGrowthSchedule schedule;
  uint32_t* bins = NewArray<uint32_t>(schedule.binCount);
  if (bins == nullptr) {
    FreeGeneral(links);
    return CStatus(E_OUTOFMEMORY);
  }
  uint64_t growth = schedule.NextGrowth();
  for (uint64_t n = 0; n < entryCount_; ++n) {
    const uint32_t hash = EntryAt(static_cast<uint32_t>(n) + 1)->hash();
    uint32_t& head = bins[hash % schedule.binCount];
    links[n] = CLink{head, hash};
    head = static_cast<uint32_t>(n) + 1;
    // The growth follows the filing of the entry that reaches the count, as in FileNewEntry, so
    // that entry is relinked with the others.
    if (n + 1 != growth) continue;
    const uint32_t old = schedule.binCount;
    schedule.GrowAt(n + 1);
    uint32_t* fresh = schedule.binCount <= kMaxBinCount ? NewArray<uint32_t>(schedule.binCount) : nullptr;
    if (fresh == nullptr) {
      DeleteArray(bins);
      FreeGeneral(links);
      return CStatus(E_OUTOFMEMORY);
    }
    Relink(bins, old, fresh, schedule.binCount, links);
    DeleteArray(bins);
    bins = fresh;
    growth = schedule.NextGrowth();
  }
  bins_ = bins;
  links_ = links;
  linkCapacity_ = capacity;
  return CStatus();
}

void CDictionaryMap::DropChains() noexcept {
  DeleteArray(bins_);
  bins_ = nullptr;
  FreeGeneral(links_);
  links_ = nullptr;
  linkCapacity_ = 0;
}

bool CDictionaryMap::ComesFirst(const CMapEntry& a, const CMapEntry& b, uint64_t entries) const noexcept {
  if (&a == &b) return false;
  // Which of the two the iteration meets first follows from their hashes,
  // their numbers and the growths alone. Filed after the older one, the
  // newer goes ahead of it when they share a bin. A growth moves the old
  // bins in ascending order, each chain from its head, to the heads of the
  // new chains: two entries that meet in a new bin come from the higher
  // old bin first, and two that were in one chain turn their order over.
  const uint32_t aNumber = NumberOf(a);
  const uint32_t bNumber = NumberOf(b);
  const CMapEntry& older = aNumber < bNumber ? a : b;
  const CMapEntry& newer = aNumber < bNumber ? b : a;
  const uint32_t newerNumber = aNumber < bNumber ? bNumber : aNumber;
  const uint32_t olderHash = older.hash();
  const uint32_t newerHash = newer.hash();
  CGrowthSchedule schedule;
  uint64_t growth = schedule.NextGrowth();
  // Passes over the growths that came before the newer entry was filed. Number 39 was filed into
  // 53 bins, as the growth at 39 entries had happened; number 38 went into 17 bins and caused that
  // growth itself, so it is left to the loop below.
  while (growth <= newerNumber) {
    schedule.GrowAt(growth);
    growth = schedule.NextGrowth();
  }
  bool together = olderHash % schedule.binCount == newerHash % schedule.binCount;
  bool newerFirst = true;
  while (growth <= entries) {
    const uint32_t old = schedule.binCount;
    schedule.GrowAt(growth);
    growth = schedule.NextGrowth();
    const bool meet = olderHash % schedule.binCount == newerHash % schedule.binCount;
    // Say the older hash is 5 and the newer 58. In 17 bins they lie in bins 5 and 7, and in 53
    // bins both fall into bin 5. Old bin 7 is moved after old bin 5, so the newer entry ends up
    // ahead. Equal hashes are together throughout and swap at every growth.
    if (meet) newerFirst = together ? !newerFirst : newerHash % old > olderHash % old;
    together = meet;
  }
  // In different bins the lower bin is met first, as HeadAfter scans upwards.
  if (!together) return a.hash() % schedule.binCount < b.hash() % schedule.binCount;
  return newerFirst == (&newer == &a);
}

// Frees the chunks, so every entry pointer given out ends here. Chain mode is kept: chainWalkOnly_
// is not reset.
void CDictionaryMap::Clear() noexcept {
  // The entries' texts borrow from the arena, so they go with its blocks.
  DropChains();
  for (CMapEntry*& chunk : chunks_) {
    FreeGeneral(chunk);
    chunk = nullptr;
  }
  index_.Clear();
  arena_.Clear();
  entryCount_ = 0;
  staged_ = 0;
  SetBinCount(kInitialBinCount);
}

// The structure for the new mode is built before the old one is dropped and the flag changes only
// on success, so lookups can always be served by one of them.
CStatus CDictionaryMap::SetChainWalkOnly(bool chainWalkOnly) noexcept {
  if (chainWalkOnly == chainWalkOnly_) return CStatus();
  if (chainWalkOnly) {
    CStatus built = BuildChains();
    if (!built.ok()) return built;
    index_.Clear();
    chainWalkOnly_ = true;
    return CStatus();
  }
  CStatus indexed = IndexAllEntries();
  if (!indexed.ok()) return indexed;
  chainWalkOnly_ = false;
  DropChains();
  return CStatus();
}

CStatus CDictionaryMap::IndexAllEntries() noexcept {
  // Insert relies on this room. The index must be empty on entry, or entries would be filed in it
  // twice.
  CStatus reserved = index_.Reserve(entryCount_, EntriesByNumber());
  if (!reserved.ok()) return reserved;
  for (uint64_t n = 0; n < entryCount_; ++n) {
    const CMapEntry* entry = EntryAt(static_cast<uint32_t>(n) + 1);
    index_.Insert(static_cast<uint32_t>(n) + 1, index_.HashOf(entry->key.bytes(), entry->key.count()),
                  EntriesByNumber());
  }
  return CStatus();
}

// The search includes `bin` itself. A start at binCount_ finds nothing, which is how the iteration
// ends.
const CMapEntry* CDictionaryMap::HeadAfter(uint32_t bin) const noexcept {
  for (uint32_t b = bin; b < binCount_; ++b) {
    if (bins_[b] != kNoEntry) return EntryAt(bins_[b]);
  }
  return nullptr;
}

const CMapEntry* CDictionaryMap::FirstEntry() const noexcept {
  // BuildChains succeeds without making bins for an empty map, so the count is checked first to
  // keep HeadAfter from reading absent bins.
  if (entryCount_ == 0 || !BuildChains().ok()) return nullptr;
  return HeadAfter(0);
}

const CMapEntry* CDictionaryMap::NextEntry(const CMapEntry* entry) const noexcept {
  if (entry == nullptr || !BuildChains().ok()) return nullptr;
  // The entry's number picks its link, so it must be a filed entry of this map. Adding entries
  // between steps can regrow the chains and change the order being walked.
  uint32_t next = links_[NumberOf(*entry)].next;
  if (next != kNoEntry) return EntryAt(next);
  return HeadAfter(entry->hash() % binCount_ + 1);
}

}  // namespace tk
