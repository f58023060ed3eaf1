// CPackedIndex: a read-only copy of a finished dictionary map laid out for
// lookups. Each entry becomes one record holding its key's and its value's
// bytes side by side in a single arena, and a compact table of 8-byte slots
// leads to the records. A hit then costs one fetch from memory beyond the
// slot table (the record), where the map itself needs the entry, its key's
// block and its value's block.
//
// The slot table uses open addressing with linear probing, a power-of-two
// size filled to at most three quarters. A slot holds the upper 32 bits of
// the key's hash as a tag and the record's place; 0 marks a free slot. The
// hash is the map's own keyed byte hash, so the packed copy is no easier to
// crowd than the index it stands in for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk {

class CDictionaryMap;
class CKeyIndex;
struct CMapEntry;

// A value as a lookup sees it: the entry's value bytes (or a copy of them)
// and their count; `bytes` is none when the count is 0.
struct CValueView {
  const CMapEntry* entry = nullptr;  // none: the key was not found
  const char* bytes = nullptr;
  int32_t count = 0;

  explicit operator bool() const noexcept { return entry != nullptr; }
};

class CPackedIndex {
 public:
  CPackedIndex() noexcept = default;
  ~CPackedIndex() { Clear(); }
  CPackedIndex(const CPackedIndex&) = delete;
  CPackedIndex& operator=(const CPackedIndex&) = delete;

  // Copies every entry of `map`, filed under `hasher`'s hash of its key, in
  // place of what this held. Returns false, and holds nothing, when the copy
  // cannot be allocated or is too large for 32-bit record places.
  bool Build(const CDictionaryMap& map, const CKeyIndex& hasher) noexcept;

  // The entry whose key has `count` bytes equal to `bytes`, with the copy of
  // its value. `hash` is the map's hash of the key.
  CValueView Find(const char* bytes, int32_t count, uint64_t hash) const noexcept;

  bool built() const noexcept { return slots_ != nullptr; }
  void Clear() noexcept;

  uint64_t slotCount() const noexcept { return slotCount_; }
  size_t arenaBytes() const noexcept { return arenaBytes_; }

 private:
  struct alignas(8) CRecord {
    const CMapEntry* entry;
    int32_t keyCount;
    int32_t valueCount;
    // followed by keyCount key bytes, then valueCount value bytes
  };
  static constexpr size_t kUnit = 8;  // records start at multiples of this

  static size_t RecordBytes(const CMapEntry& entry) noexcept;
  void Add(const CMapEntry& entry, uint64_t hash, size_t& used) noexcept;

  uint64_t* slots_ = nullptr;
  uint64_t slotCount_ = 0;
  char* arena_ = nullptr;
  size_t arenaBytes_ = 0;
};

}  // namespace tk
