// The dictionary map: a hash map from CByteString keys to CByteString
// values, served by an index on the keys' bytes (key_index.h) that finds a
// key in expected constant time.
//
// Its order is that of a chained map whose hash is the key's count, so all
// keys of one length share a chain: bin counts come from a fixed prime
// table, the map grows at fixed entry counts and new entries go to the head
// of a chain. Together these fix the iteration order. The chains are
// needed only to walk them (the measuring mode that searches them alone) or
// to iterate, so they are built when first needed, by filing the entries
// again in the order of their numbers, and kept from then on; a load builds
// none. Which of two entries the iteration meets first can be told without
// them (ComesFirst).
//
// Entries lie in chunks by number, found from the number alone. Their texts
// lie in the map's arena, a key followed by its value, or, for entries
// stored in place, where a loader keeps them (the file's own buffer). A
// value replaced later lies elsewhere in the arena. A loader may stage
// pairs first, with no search, and file them all at once (StagePair,
// FileStagedPairs), so that the index is sized once and its slots are
// fetched ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../core/status.h"
#include "arena.h"
#include "byte_string.h"
#include "key_index.h"
#include "value_form.h"

namespace tk {

// A text an entry holds: bytes borrowed from the map's arena or from a
// loader's buffer, and their count as CByteString counts them. Packed, as
// the value beside it, to twelve bytes on 64-bit builds.
#pragma pack(push, 4)
class CHeldText {
 public:
  CHeldText() noexcept = default;
  // Holds nothing, as CByteString::Borrow, when there are no bytes.
  CHeldText(const char* bytes, int32_t count) noexcept
      : bytes_(bytes != nullptr && count > 0 ? bytes : nullptr), count_(bytes != nullptr && count > 0 ? count : 0) {}

  const char* bytes() const noexcept { return bytes_; }
  int32_t count() const noexcept { return count_; }
  uint32_t length() const noexcept { return count_ > 0 ? static_cast<uint32_t>(count_) - 1 : 0; }
  // The same bytes as a borrowing string.
  operator CByteString() const noexcept { return CByteString::Borrow(bytes_, count_); }

 private:
  const char* bytes_ = nullptr;
  int32_t count_ = 0;
};

// A value an entry holds: its bytes, and in one word their count with the
// value's traits (value_form.h) folded in beside it. A count of 2^15 or more,
// or % signs of 2^13 or more, leave the word to the count alone: those
// traits are counted again from the bytes whenever they are asked for. A
// value stored as UTF-16 always folds: its units are a few thousand at most.
class CHeldValue {
 public:
  CHeldValue() noexcept = default;
  // The bytes and count of `text`, with traits counted from them until
  // SetTraits folds them in.
  CHeldValue(const CHeldText& text) noexcept  // implicit: a value is a text with traits
      : word_(static_cast<uint32_t>(text.count())), bytes_(text.bytes()) {}

  const char* bytes() const noexcept { return bytes_; }
  int32_t count() const noexcept {
    return static_cast<int32_t>(__builtin_expect((word_ & kFolded) != 0, 1) ? word_ & kCountMask : word_);
  }
  uint32_t length() const noexcept { return count() > 0 ? static_cast<uint32_t>(count()) - 1 : 0; }
  operator CByteString() const noexcept { return CByteString::Borrow(bytes_, count()); }

  CValueTraits traits() const noexcept {
    if (__builtin_expect((word_ & kFolded) == 0, 0)) return CountedTraits();
    CValueTraits traits;
    traits.percentSigns = (word_ >> kPercentShift) & kPercentMask;
    traits.form = static_cast<ValueForm>((word_ >> kFormShift) & 3);
    traits.narrowerAsUtf16 = (word_ & kNarrower) != 0;
    return traits;
  }
  // Folds `traits` (of these bytes) in where they fit; a form of kUtf16
  // must fit (see above).
  void SetTraits(const CValueTraits& traits) noexcept {
    const uint32_t count = static_cast<uint32_t>(this->count());
    word_ = count;
    if (count > kCountMask || traits.percentSigns > kPercentMask) return;
    word_ = kFolded | count | (static_cast<uint32_t>(traits.form) << kFormShift) |
            (traits.narrowerAsUtf16 ? kNarrower : 0u) | (traits.percentSigns << kPercentShift);
  }
  // The same value, its bytes now at `bytes`.
  void MoveTo(const char* bytes) noexcept { bytes_ = bytes; }

  // Whether the traits are folded in, and then the count, % signs and
  // form, for a lookup that reads them straight from the word.
  bool folded() const noexcept { return (word_ & kFolded) != 0; }
  int32_t foldedCount() const noexcept { return static_cast<int32_t>(word_ & kCountMask); }
  uint32_t foldedPercentSigns() const noexcept { return (word_ >> kPercentShift) & kPercentMask; }
  ValueForm foldedForm() const noexcept { return static_cast<ValueForm>((word_ >> kFormShift) & 3); }

  static constexpr uint32_t kMaxFoldedCount = 0x7FFF;
  static constexpr uint32_t kMaxFoldedPercentSigns = 0x1FFF;

 private:
  static constexpr uint32_t kCountMask = kMaxFoldedCount;  // bits 0-14
  static constexpr int kFormShift = 15;                    // bits 15-16
  static constexpr uint32_t kNarrower = uint32_t{1} << 17;
  static constexpr int kPercentShift = 18;  // bits 18-30
  static constexpr uint32_t kPercentMask = kMaxFoldedPercentSigns;
  static constexpr uint32_t kFolded = uint32_t{1} << 31;

  // The traits of a value whose word holds its count alone.
  CValueTraits CountedTraits() const noexcept;

  // The word first: after a key's twelve bytes, the pointer lies at a
  // multiple of eight, so that no entry's pointer straddles a cache line.
  uint32_t word_ = kFolded;  // no bytes: count 0, ASCII, no % signs
  const char* bytes_ = nullptr;
};

// An entry: its key, its value with the value's traits, and nothing else,
// so that entries take 24 bytes on 64-bit builds. Its number, the order of
// insertion, follows from where it lies (CDictionaryMap::NumberOf).
struct CMapEntry {
  CHeldText key;
  CHeldValue value;

  // The key's count, which is its hash in the chains.
  uint32_t hash() const noexcept { return static_cast<uint32_t>(key.count()); }
  // The value's traits.
  CValueTraits traits() const noexcept { return value.traits(); }
  void SetTraits(const CValueTraits& traits) noexcept { value.SetTraits(traits); }
};
#pragma pack(pop)
static_assert(sizeof(CMapEntry) == 2 * sizeof(const char*) + 8, "an entry holds two texts' bytes and words");

// A value as a lookup sees it: the entry found, and its value's bytes and
// count; `bytes` is none when the count is 0. `percentSigns` and `form` are
// the value's traits (value_form.h).
struct CValueView {
  const CMapEntry* entry = nullptr;  // none: the key was not found
  const char* bytes = nullptr;
  int32_t count = 0;
  uint32_t percentSigns = 0;
  ValueForm form = ValueForm::kAscii;

  explicit operator bool() const noexcept { return entry != nullptr; }
};

// Writes values in another form while a map gathers its texts
// (CDictionaryMap::GatherTextsAtFront).
class CValueRewriter {
 public:
  // Writes the value of `entry`, whose bytes lie at or after `at` and end at
  // or before `limit`, in its other form from `at` on, using no byte from
  // `limit` on, and points the entry's value and traits at it: the bytes it
  // takes from `at` on. 0, changing nothing, leaves the value to be moved as
  // it is. Bytes from `at` up to `limit` are free for it meanwhile.
  virtual uint32_t Rewrite(CMapEntry& entry, char* at, const char* limit) noexcept = 0;
  // Told, before the first Rewrite, the bytes of the texts to be moved.
  virtual void Begin(uint64_t textBytes) noexcept { static_cast<void>(textBytes); }

 protected:
  ~CValueRewriter() = default;
};

class CDictionaryMap {
 public:
  static constexpr uint32_t kInitialBinCount = 17;
  static constexpr uint32_t kMaxBinCount = 0x1FFFFFFF;

  CDictionaryMap() noexcept = default;
  ~CDictionaryMap() { Clear(); }
  CDictionaryMap(const CDictionaryMap&) = delete;
  CDictionaryMap& operator=(const CDictionaryMap&) = delete;

  // Inserts the pair, or replaces the value of the entry with an equal key;
  // both texts are copied into the arena. E_OUTOFMEMORY when the chains,
  // the index or the entry with its key cannot be allocated (nothing is
  // added then) or the grown chains cannot (the entry stays, its value
  // empty); a value that finds no room leaves the entry's value empty.
  CResult<CMapEntry*> SetEntry(const CByteString& key, const CByteString& value) noexcept {
    return SetEntry(key, value, false);
  }
  // As SetEntry, but the entry borrows the texts' bytes, which must stay
  // where they are for as long as the map holds them: nothing is copied.
  CResult<CMapEntry*> SetEntryInPlace(const CByteString& key, const CByteString& value) noexcept {
    return SetEntry(key, value, true);
  }

  // Keeps the pair, borrowing its texts as SetEntryInPlace does, with the
  // value's `traits`, to be filed by FileStagedPairs: until then no search
  // finds it. E_OUTOFMEMORY, keeping nothing, when there is no room.
  CStatus StagePair(const CByteString& key, const CByteString& value, const CValueTraits& traits) noexcept;
  uint32_t stagedCount() const noexcept { return staged_; }
  // Files the staged pairs in the order they were staged, as SetEntryInPlace
  // would one after another, with room in the index for `moreEntries` more
  // besides. Each of the ascending stage numbers (from 0) in `stages` is
  // replaced by the number of the entry that holds that pair's key. On
  // E_OUTOFMEMORY (no room in the index or the chains) nothing is filed.
  CStatus FileStagedPairs(uint32_t* stages, size_t stageCount, uint64_t moreEntries) noexcept;

  // A copy in the arena of the first `n` bytes at `bytes`, followed by a
  // zero byte (count n + 1); none when n is 0 or the copy finds no room.
  CHeldText KeepFirstBytes(const char* bytes, uint32_t n) noexcept;
  // Makes room in the arena for copies of `bytes` bytes in all at once,
  // so that they take no more (CArena::Reserve).
  bool ReserveTextBytes(uint64_t bytes) noexcept {
    return bytes <= SIZE_MAX && arena_.Reserve(static_cast<size_t>(bytes));
  }

  // Moves the texts that entries borrow from the `size` bytes at `buffer`
  // to its front, one after another in the order of the entries, and gives
  // the bytes they take now: 0, moving nothing, when they do not lie there
  // in that order (a value replaced by a later pair's). Each value is first
  // offered to `rewriter`, when there is one, to be written in another form
  // in the room up to the next text still to be moved. The index finds the
  // keys at the buffer's front from then on with their entries.
  uint32_t GatherTextsAtFront(char* buffer, uint32_t size, CValueRewriter* rewriter = nullptr) noexcept;

  const CMapEntry* Find(const CByteString& key) const noexcept;
  const CMapEntry* Find(const char* keyBytes, int32_t keyCount) const noexcept;
  // The entry Find gives, with its value's bytes. In line, so that a lookup
  // keeps the view in registers.
  CValueView FindValue(const char* keyBytes, int32_t keyCount) const noexcept {
    CValueView found;
    if (const CMapEntry* entry = Find(keyBytes, keyCount)) {
      const CHeldValue& value = entry->value;
      found.entry = entry;
      found.bytes = value.bytes();
      if (__builtin_expect(value.folded(), 1)) {
        found.count = value.foldedCount();
        found.percentSigns = value.foldedPercentSigns();
        found.form = value.foldedForm();
      } else {
        found.count = value.count();
        const CValueTraits traits = value.traits();
        found.percentSigns = traits.percentSigns;
        found.form = traits.form;
      }
    }
    return found;
  }
  // The entry numbered `number` (from 0), below entryCount().
  const CMapEntry* EntryNumbered(uint32_t number) const noexcept { return EntryAt(number + 1); }
  // The number of `entry`, one of this map's entries or staged pairs: the
  // order of its insertion, found from the chunk it lies in.
  uint32_t NumberOf(const CMapEntry& entry) const noexcept;
  void Clear() noexcept;

  // True when lookups are served by the index (the map holds entries and
  // the chains are not searched alone).
  bool indexed() const noexcept { return index_.slotCount() != 0 && !chainWalkOnly_; }

  // For measuring what the index saves: while set, searches walk the chains
  // and the index is not kept. Setting it builds the chains and clearing it
  // rebuilds the index, giving E_OUTOFMEMORY (the switch stays as it was)
  // when they cannot be allocated.
  CStatus SetChainWalkOnly(bool chainWalkOnly) noexcept;
  bool chainWalkOnly() const noexcept { return chainWalkOnly_; }
  // The index, for tests that steer its hash.
  CKeyIndex& keyIndex() noexcept { return index_; }

  // Calls `visit` on every entry, by number: for a loader that changes how
  // the entries' values are stored once the load is complete.
  template <class Visit>
  void ForEachEntry(const Visit& visit) noexcept {
    for (uint64_t n = 1; n <= entryCount_; ++n) visit(*EntryAt(static_cast<uint32_t>(n)));
  }

  // The iteration. Its first step builds the chains when there are none
  // yet, and gives none when they cannot be allocated; it is for tests and
  // tools, which iterate while nothing else uses the map.
  const CMapEntry* FirstEntry() const noexcept;
  // Builds the chains the iteration walks when there are none yet:
  // E_OUTOFMEMORY when they cannot be allocated.
  CStatus PrepareIteration() const noexcept { return BuildChains(); }
  const CMapEntry* NextEntry(const CMapEntry* entry) const noexcept;
  // True when the iteration over the first `entries` entries (as they stood
  // when the map held that many) meets `a` before `b`; both are among them.
  bool ComesFirst(const CMapEntry& a, const CMapEntry& b, uint64_t entries) const noexcept;

  uint64_t entryCount() const noexcept { return entryCount_; }
  // Bytes of the arena's blocks, which hold the texts of the entries that
  // were copied.
  size_t arenaBytes() const noexcept { return arena_.blockBytes(); }
  uint32_t binCount() const noexcept { return binCount_; }
  uint64_t highThreshold() const noexcept { return highThreshold_; }

  // The bin count for `n` entries, from the prime table.
  static uint32_t PickBinCount(uint64_t n) noexcept;
  static const uint32_t kPrimes[61];

 private:
  struct CLink {
    uint32_t next;  // the number of the next entry in the chain, plus 1; 0 at its end
    uint32_t hash;  // the entry's hash
  };
  static constexpr uint32_t kNoEntry = 0;  // bins and links hold entry numbers plus 1

  // Entries lie in chunks by number: chunk k holds kFirstChunk << k of them,
  // from number kFirstChunk * (2^k - 1) on, so that an entry is found from
  // its number without an array of pointers and stays where it is.
  static constexpr uint32_t kFirstChunkBits = 6;
  static constexpr uint64_t kFirstChunk = uint64_t{1} << kFirstChunkBits;
  static constexpr int kChunkCount = 33 - static_cast<int>(kFirstChunkBits);
  static int ChunkOf(uint64_t number) noexcept {
    return 63 - __builtin_clzll(number + kFirstChunk) - static_cast<int>(kFirstChunkBits);
  }
  CMapEntry* EntryAt(uint32_t numberPlusOne) const noexcept {
    uint64_t shifted = static_cast<uint64_t>(numberPlusOne) - 1 + kFirstChunk;
    int chunk = 63 - __builtin_clzll(shifted) - static_cast<int>(kFirstChunkBits);
    return chunks_[chunk] + (shifted - (kFirstChunk << chunk));
  }
  // EntryAt as the index asks for entries.
  auto EntriesByNumber() const noexcept {
    return [this](uint32_t numberPlusOne) { return EntryAt(numberPlusOne); };
  }
  CResult<CMapEntry*> SetEntry(const CByteString& key, const CByteString& value, bool inPlace) noexcept;
  CMapEntry* FindInChain(const char* keyBytes, int32_t keyCount, uint32_t hash) const noexcept;
  const CMapEntry* HeadAfter(uint32_t bin) const noexcept;
  // Makes room for the entry at `place` (an entry number) in the chunks.
  // E_OUTOFMEMORY, changing nothing, when there is none.
  CStatus ReserveEntry(uint64_t place) noexcept;
  // Makes room in the chains, when there are any, for one more entry: its
  // link, and the bins before the first entry. E_OUTOFMEMORY or E_FAIL,
  // changing no entry, when there is none.
  CStatus ReserveChainLink() noexcept;
  // Files the entry numbered entryCount() (its texts and traits set): in the
  // chains when there are any and in the index unless the chains are walked
  // alone (the index having room), and grows the bins at the fixed counts.
  // E_OUTOFMEMORY when the grown chains cannot be allocated; the entry is
  // filed then.
  CStatus FileNewEntry(CMapEntry& entry, uint64_t keyHash) noexcept;
  // Sets the value's traits: `traits`, those of the value of `count` bytes
  // it was given, or its own when that found no room.
  void NoteTraits(CMapEntry& entry, const CValueTraits& traits, int32_t count) noexcept;
  // A new entry holding copies of `key` and of `value` (of no value when
  // there is room for the key alone), or borrowing both `inPlace`, not yet
  // in a chain; none when not even the key finds room.
  CMapEntry* NewEntry(const CByteString& key, const CByteString& value, bool inPlace) noexcept;
  // A copy of `text` in the arena, borrowing its bytes; empty when it finds
  // no room.
  CHeldText CopyText(const CByteString& text) noexcept;
  CStatus Rehash(uint32_t newBinCount) noexcept;
  void SetBinCount(uint32_t binCount) noexcept;
  // Builds the chains of the entries there are, as filing them one after
  // another would have. E_OUTOFMEMORY, building none, when they cannot be
  // allocated.
  CStatus BuildChains() const noexcept;
  void DropChains() noexcept;
  // Files every entry in the (empty) index. E_OUTOFMEMORY, leaving it
  // empty, when its table cannot be allocated.
  CStatus IndexAllEntries() noexcept;

  // The chains: none until they are needed (see above), which may be in an
  // iteration.
  mutable uint32_t* bins_ = nullptr;
  mutable CLink* links_ = nullptr;  // by number
  mutable uint64_t linkCapacity_ = 0;
  CMapEntry* chunks_[kChunkCount] = {};  // the entries by number
  uint64_t entryCount_ = 0;
  uint32_t staged_ = 0;  // pairs staged after the entries
  uint32_t binCount_ = kInitialBinCount;
  uint64_t highThreshold_ = 38;  // 2.25 x 17, truncated
  CArena arena_;
  CKeyIndex index_;
  bool chainWalkOnly_ = false;
};

}  // namespace tk
