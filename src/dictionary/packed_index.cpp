/*
 * Copies a map's entries into one arena of variable-length records and finds them again by hash.
 * Build walks the map twice, first to add up the arena's size and then to have Add write each
 * record and file its place in a slot. Find repeats Add's probe order, so both must start from the
 * same hash and step alike.
 */
#include "packed_index.h"

#include <cstring>

#include "../platform/memory.h"
#include "dictionary_map.h"

namespace tk {

namespace {

constexpr uint64_t kMinSlots = 16;
// With at most 2^32 slots, the starting slot comes from the hash's lower half alone, and the tag
// adds bits that the slot's position does not reveal.
constexpr uint64_t kMaxSlots = uint64_t{1} << 32;
constexpr uint64_t kPlaceMask = 0xFFFFFFFFull;

uint32_t Tag(uint64_t hash) noexcept { return static_cast<uint32_t>(hash >> 32); }

}  // namespace

size_t CPackedIndex::RecordBytes(const CMapEntry& entry) noexcept {
  size_t bytes = sizeof(CRecord) + static_cast<size_t>(entry.key.count()) + static_cast<size_t>(entry.value.count());
  // Rounds up to the next unit: 27 bytes become 34 / 8 * 8 = 32.
  return (bytes + kUnit - 1) / kUnit * kUnit;
}

bool CPackedIndex::Build(const CDictionaryMap& map, const CKeyIndex& hasher) noexcept {
  Clear();
  uint64_t entries = map.entryCount();
  // An empty map also gives false and leaves nothing built.
  if (entries == 0) return false;

  uint64_t slots = kMinSlots;
  // 16 slots take up to 12 entries; a 13th doubles them to 32.
  while (entries > slots / 4 * 3) {
    if (slots >= kMaxSlots) return false;
    slots *= 2;
  }
  // Every record must start at a place that a slot's lower half can name.
  size_t arenaBytes = 0;
  for (const CMapEntry* entry = map.FirstEntry(); entry != nullptr; entry = map.NextEntry(entry)) {
    size_t record = RecordBytes(*entry);
    if (arenaBytes > SIZE_MAX - record) return false;
    arenaBytes += record;
  }
  if (arenaBytes / kUnit >= kPlaceMask || slots > SIZE_MAX / sizeof(uint64_t)) return false;

  slots_ = static_cast<uint64_t*>(AllocateGeneral(static_cast<size_t>(slots) * sizeof(uint64_t)));
  arena_ = static_cast<char*>(AllocateGeneral(arenaBytes));
  if (slots_ == nullptr || arena_ == nullptr) {
    Clear();
    return false;
  }
  std::memset(slots_, 0, static_cast<size_t>(slots) * sizeof(uint64_t));
  slotCount_ = slots;
  arenaBytes_ = arenaBytes;

  size_t used = 0;
  for (const CMapEntry* entry = map.FirstEntry(); entry != nullptr; entry = map.NextEntry(entry))
    Add(*entry, hasher.HashOf(entry->key.bytes(), entry->key.count()), used);
  return true;
}

void CPackedIndex::Add(const CMapEntry& entry, uint64_t hash, size_t& used) noexcept {
  CRecord* record = reinterpret_cast<CRecord*>(arena_ + used);
  // Points at the map's own entry, so the result of a lookup depends on that entry staying where
  // it is.
  record->entry = &entry;
  record->keyCount = entry.key.count();
  record->valueCount = entry.value.count();
  char* bytes = reinterpret_cast<char*>(record + 1);
  if (record->keyCount > 0) std::memcpy(bytes, entry.key.bytes(), static_cast<size_t>(record->keyCount));
  if (record->valueCount > 0)
    std::memcpy(bytes + record->keyCount, entry.value.bytes(), static_cast<size_t>(record->valueCount));

  // Counted from 1, so that no filled slot is 0 even with a zero tag: offset 32 gives place 5, and
  // Find turns it back with (5 - 1) * 8.
  uint64_t place = used / kUnit + 1;
  used += RecordBytes(entry);
  uint64_t mask = slotCount_ - 1;
  uint64_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = (static_cast<uint64_t>(Tag(hash)) << 32) | place;
}

CValueView CPackedIndex::Find(const char* bytes, int32_t count, uint64_t hash) const noexcept {
  CValueView found;
  if (slots_ == nullptr || count < 0) return found;
  uint64_t tag = Tag(hash);
  uint64_t mask = slotCount_ - 1;
  // Ends even for an absent key, since Build leaves at least a quarter of the slots free.
  for (uint64_t i = hash & mask;; i = (i + 1) & mask) {
    uint64_t slot = slots_[i];
    if (slot == 0) return found;
    if ((slot >> 32) != tag) continue;
    const CRecord* record = reinterpret_cast<const CRecord*>(arena_ + ((slot & kPlaceMask) - 1) * kUnit);
    if (record->keyCount != count) continue;
    const char* keyBytes = reinterpret_cast<const char*>(record + 1);
    if (count != 0 && std::memcmp(keyBytes, bytes, static_cast<size_t>(count)) != 0) continue;
    found.entry = record->entry;
    found.count = record->valueCount;
    // An empty value still counts as found, because entry is set.
    found.bytes = record->valueCount > 0 ? keyBytes + count : nullptr;
    return found;
  }
}

void CPackedIndex::Clear() noexcept {
  FreeGeneral(slots_);
  FreeGeneral(arena_);
  slots_ = nullptr;
  arena_ = nullptr;
  slotCount_ = 0;
  arenaBytes_ = 0;
}

}  // namespace tk
