// The dictionary map: a chained hash map from CByteString keys to
// CByteString values whose hash is the key's count, so all keys of one
// length share a chain. Bin counts come from a fixed prime table and the
// map grows at fixed entry counts; new entries go to the head of a chain.
// Together these fix the iteration order. Beside the chains an index on the
// keys' bytes finds a key in expected constant time however many keys share
// its length.
//
// Entries lie in chunks by number, found from the number alone. Their texts
// lie in the map's arena, a key followed by its value, or, for entries
// stored in place, where a loader keeps them (the file's own buffer). A
// value replaced later lies elsewhere in the arena. The chains are
// kept apart from the entries, in an array of links by entry number beside
// an array of the entries themselves, so that a growth of the bins and an
// iteration walk dense arrays and touch no entry they do not hand out.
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
// loader's buffer, and their count as CByteString counts them. Packed to
// twelve bytes on 64-bit builds, so that an entry takes half a cache line.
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
#pragma pack(pop)

struct CMapEntry {
  CHeldText key;
  CHeldText value;
  uint32_t number = 0;  // the order of insertion: the entry's link

  // The key's count, which is its hash in the chains.
  uint32_t hash() const noexcept { return static_cast<uint32_t>(key.count()); }
  // The value's traits, kept with it in one word.
  CValueTraits traits() const noexcept {
    CValueTraits traits;
    traits.percentSigns = packedTraits_ >> 3;
    traits.form = static_cast<ValueForm>(packedTraits_ & 3);
    traits.narrowerAsUtf16 = (packedTraits_ & 4) != 0;
    return traits;
  }
  void SetTraits(const CValueTraits& traits) noexcept {
    packedTraits_ = (traits.percentSigns << 3) | (traits.narrowerAsUtf16 ? 4u : 0u) | static_cast<uint32_t>(traits.form);
  }

 private:
  // The % signs (below 2^29: a stored text holds at most 16 MiB, or its
  // count otherwise is an int32_t of texts no file gives) above a bit for
  // narrowerAsUtf16 and the form's two bits.
  uint32_t packedTraits_ = 0;
};
static_assert(sizeof(CMapEntry) <= 32, "an entry takes half a cache line at most");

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

class CDictionaryMap {
 public:
  static constexpr uint32_t kInitialBinCount = 17;
  static constexpr uint32_t kMaxBinCount = 0x1FFFFFFF;

  CDictionaryMap() noexcept = default;
  ~CDictionaryMap() { Clear(); }
  CDictionaryMap(const CDictionaryMap&) = delete;
  CDictionaryMap& operator=(const CDictionaryMap&) = delete;

  // Inserts the pair, or replaces the value of the entry with an equal key;
  // both texts are copied into the arena. E_OUTOFMEMORY when the bins, the
  // index or the entry with its key cannot be allocated (nothing is added
  // then) or the grown bins cannot (the entry stays, its value empty); a
  // value that finds no room leaves the entry's value empty.
  CResult<CMapEntry*> SetEntry(const CByteString& key, const CByteString& value) noexcept {
    return SetEntry(key, value, false);
  }
  // As SetEntry, but the entry borrows the texts' bytes, which must stay
  // where they are for as long as the map holds them: nothing is copied.
  CResult<CMapEntry*> SetEntryInPlace(const CByteString& key, const CByteString& value) noexcept {
    return SetEntry(key, value, true);
  }
  const CMapEntry* Find(const CByteString& key) const noexcept;
  const CMapEntry* Find(const char* keyBytes, int32_t keyCount) const noexcept;
  // The entry Find gives, with its value's bytes. In line, so that a lookup
  // keeps the view in registers.
  CValueView FindValue(const char* keyBytes, int32_t keyCount) const noexcept {
    CValueView found;
    if (const CMapEntry* entry = Find(keyBytes, keyCount)) {
      found.entry = entry;
      found.bytes = entry->value.bytes();
      found.count = entry->value.count();
      const CValueTraits traits = entry->traits();
      found.percentSigns = traits.percentSigns;
      found.form = traits.form;
    }
    return found;
  }
  void Clear() noexcept;

  // True when lookups are served by the index (the map holds entries and
  // the chains are not searched alone).
  bool indexed() const noexcept { return index_.slotCount() != 0 && !chainWalkOnly_; }

  // For measuring what the index saves: while set, searches walk the chains
  // and the index is not kept. Clearing it again rebuilds the index, giving
  // E_OUTOFMEMORY (the switch stays set) when that cannot be allocated.
  CStatus SetChainWalkOnly(bool chainWalkOnly) noexcept;
  bool chainWalkOnly() const noexcept { return chainWalkOnly_; }

  // Calls `visit` on every entry, by number: for a loader that changes how
  // the entries' values are stored once the load is complete.
  template <class Visit>
  void ForEachEntry(const Visit& visit) noexcept {
    for (uint64_t n = 1; n <= entryCount_; ++n) visit(*EntryAt(static_cast<uint32_t>(n)));
  }

  const CMapEntry* FirstEntry() const noexcept;
  const CMapEntry* NextEntry(const CMapEntry* entry) const noexcept;

  uint64_t entryCount() const noexcept { return entryCount_; }
  // Entries whose key and value both hold a line feed.
  uint64_t multiLineCount() const noexcept { return multiLineCount_; }
  // Puts up to `room` of those entries into `out` in iteration order;
  // returns how many it put.
  size_t MultiLineEntries(const CMapEntry** out, size_t room) const noexcept;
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
    uint32_t hash;  // the entry's hash, with kMultiLine when its texts both span lines
  };
  static constexpr uint32_t kMultiLine = 0x80000000u;  // hashes are counts, below it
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
  CResult<CMapEntry*> SetEntry(const CByteString& key, const CByteString& value, bool inPlace) noexcept;
  CMapEntry* FindInChain(const char* keyBytes, int32_t keyCount, uint32_t hash) const noexcept;
  const CMapEntry* HeadAfter(uint32_t bin) const noexcept;
  // Makes room for one more entry in the chunks and the links.
  // E_OUTOFMEMORY, changing no entry, when there is none.
  CStatus ReserveLink() noexcept;
  // Notes whether the entry's key and value both hold a line feed, and the
  // value's traits: `traits`, those of the value of `count` bytes it was
  // given, or its own when that found no room.
  void NoteLines(CMapEntry& entry, const CValueTraits& traits, int32_t count) noexcept;
  // A new entry holding copies of `key` and of `value` (of no value when
  // there is room for the key alone), or borrowing both `inPlace`, not yet
  // in a chain; none when not even the key finds room.
  CMapEntry* NewEntry(const CByteString& key, const CByteString& value, bool inPlace) noexcept;
  // A copy of `text` in the arena, borrowing its bytes; empty when it finds
  // no room.
  CHeldText CopyText(const CByteString& text) noexcept;
  CStatus Rehash(uint32_t newBinCount) noexcept;
  void SetBinCount(uint32_t binCount) noexcept;
  // Files every entry in the (empty) index. E_OUTOFMEMORY, leaving it
  // empty, when its table cannot be allocated.
  CStatus IndexAllEntries() noexcept;

  uint32_t* bins_ = nullptr;
  CMapEntry* chunks_[kChunkCount] = {};  // the entries by number
  CLink* links_ = nullptr;         // by number
  uint64_t linkCapacity_ = 0;
  uint64_t entryCount_ = 0;
  uint64_t multiLineCount_ = 0;
  uint32_t binCount_ = kInitialBinCount;
  uint64_t highThreshold_ = 38;  // 2.25 x 17, truncated
  CArena arena_;
  CKeyIndex index_;
  bool chainWalkOnly_ = false;
};

}  // namespace tk
