// CDictionaryTable: the process-wide registry of loaded languages. A language
// index is a slot number; slots never move and the array never shrinks.
//
// Resolving an index takes no lock. A call enters a read section, reads
// the slot and either uses the dictionary within the section (a string
// call: ReadDictionary, on its thread's read record, or through
// CReadSections when it has none) or pins it and leaves the section at once
// (GetDictionary, through CReadSections). A slot that is emptied lets go of
// its dictionary only once every section of either kind that may have read
// the slot before has been left, so that nobody is left who uses it
// unpinned or has yet to pin; the last of the slot and the pins then
// destroys the dictionary (CPinCount), outside every lock. A grown slot
// array is published in place of the old one, which is kept until the
// registry goes, so that a reader still on it reads memory that stays valid
// (and, until the slot lets go, the dictionary it held).
//
// Loads take turns under a lock of their own and read and parse the file
// with the registry lock free: it is taken only to look the path up and to
// publish the new dictionary. The load lock comes before the registry lock
// and before the new dictionary's own lock, which the loader takes while
// the registry lock is free.
#pragma once

#include <atomic>
#include <cstdint>

#include "../dictionary/dictionary.h"
#include "../core/lockable.h"
#include "../core/read_records.h"
#include "../core/read_sections.h"
#include "../core/shards.h"
#include "../core/status.h"

namespace tk {

// A dictionary held for the length of one call: the last release of its
// language only empties the slot, and the dictionary goes when the last
// call using it has finished.
class CDictionaryPin {
 public:
  CDictionaryPin() noexcept = default;
  ~CDictionaryPin() { Release(); }
  CDictionaryPin(CDictionaryPin&& other) noexcept : dictionary_(other.dictionary_), shard_(other.shard_) {
    other.dictionary_ = nullptr;
  }
  CDictionaryPin(const CDictionaryPin&) = delete;
  CDictionaryPin& operator=(const CDictionaryPin&) = delete;
  CDictionaryPin& operator=(CDictionaryPin&&) = delete;

  CDictionary* get() const noexcept { return dictionary_; }
  CDictionary* operator->() const noexcept { return dictionary_; }
  explicit operator bool() const noexcept { return dictionary_ != nullptr; }
  void Release() noexcept;

 private:
  friend class CDictionaryTable;
  // Adopts a pin taken on `shard`.
  CDictionaryPin(CDictionary* dictionary, uint32_t shard) noexcept : dictionary_(dictionary), shard_(shard) {}

  CDictionary* dictionary_ = nullptr;
  uint32_t shard_ = 0;
};

class CDictionaryTable;

// A dictionary read for the length of one call that neither calls into the
// host nor waits for a lock or for another thread: no pin is taken, and a
// release of its language waits until the call is done with it instead.
class CDictionaryRead {
 public:
  CDictionaryRead() noexcept = default;
  ~CDictionaryRead() {
    if (dictionary_ == nullptr) return;
    if (__builtin_expect(record_ != nullptr, 1)) {
      LeaveReadRecord(*record_, entered_);
    } else {
      sections_->Leave(ticket_);
    }
  }
  CDictionaryRead(CDictionaryRead&& other) noexcept
      : dictionary_(other.dictionary_),
        record_(other.record_),
        entered_(other.entered_),
        sections_(other.sections_),
        ticket_(other.ticket_) {
    other.dictionary_ = nullptr;
  }
  CDictionaryRead(const CDictionaryRead&) = delete;
  CDictionaryRead& operator=(const CDictionaryRead&) = delete;
  CDictionaryRead& operator=(CDictionaryRead&&) = delete;

  const CDictionary* get() const noexcept { return dictionary_; }
  explicit operator bool() const noexcept { return dictionary_ != nullptr; }

 private:
  friend class CDictionaryTable;
  CDictionaryRead(const CDictionary* dictionary, CReadRecord* record, uint32_t entered) noexcept
      : dictionary_(dictionary), record_(record), entered_(entered) {}
  CDictionaryRead(const CDictionary* dictionary, CReadSections* sections, CReadSections::CTicket ticket) noexcept
      : dictionary_(dictionary), sections_(sections), ticket_(ticket) {}

  const CDictionary* dictionary_ = nullptr;
  // The section is on this thread's record, or else on `sections_`.
  CReadRecord* record_ = nullptr;
  uint32_t entered_ = 0;
  CReadSections* sections_ = nullptr;
  CReadSections::CTicket ticket_;
};

class CDictionaryTable : public CLockable {
 public:
  CDictionaryTable() noexcept = default;
  // Destroys every dictionary still loaded, whatever its reference count,
  // but for one a call still holds a pin to.
  ~CDictionaryTable();
  CDictionaryTable(const CDictionaryTable&) = delete;
  CDictionaryTable& operator=(const CDictionaryTable&) = delete;

  // The bodies of tkLoadLang, tkReset and tkSetMode: 1 or 0 as the exports
  // return them, or an internal error, returned with the lock released and
  // the table unchanged.
  CResult<int> LoadLang(const WCHAR* path, int* indexOut) noexcept;
  CResult<int> Reset(int index) noexcept;
  static int SetMode(int value, unsigned char flag) noexcept;

  // The dictionary in slot `index`, pinned, or none. Takes no lock.
  CDictionaryPin GetDictionary(int index) noexcept;
  // The dictionary in slot `index` for a call of the kind CDictionaryRead
  // describes, or none. Takes no lock and writes no line that another
  // processor writes.
  inline CDictionaryRead ReadDictionary(int index) noexcept;
  // Whether slot `index` held a dictionary a moment ago: a hint that lets a
  // call skip its work for an index that holds none. Takes no lock.
  bool MayHold(int index) const noexcept;

  uint64_t size() const noexcept { return size_.load(std::memory_order_acquire); }
  uint64_t capacity() const noexcept { return capacity_; }

  // Capacity after growing `capacity` to hold at least `needed` slots.
  static uint64_t GrownCapacity(uint64_t capacity, uint64_t needed) noexcept;

 private:
  using CSlot = std::atomic<CDictionary*>;
  // The slots follow the header in the same block.
  struct CSlotArray {
    CSlotArray* previous;  // the array this one replaced
    uint64_t capacity;

    CSlot* slots() noexcept { return reinterpret_cast<CSlot*>(this + 1); }

    // An array of `capacity` empty slots, or none.
    static CSlotArray* New(uint64_t capacity, CSlotArray* previous) noexcept;
  };

  // The slot at `position`, under the lock; E_INVALIDARG when it is out of
  // range.
  CResult<CSlot*> At(uint64_t position) noexcept;
  // Appends a slot; E_OUTOFMEMORY, table unchanged, when it cannot grow.
  CStatus Append(CDictionary* dictionary) noexcept;
  // Lets go of a dictionary whose slot was emptied: waits until no call
  // still reads it unpinned or can still pin it through the slot, then
  // destroys it unless a call holds a pin (the last pin does it then).
  // Takes only the lock that lets releases take turns.
  void LetGo(CDictionary* dictionary) noexcept;
  static bool SamePath(const WCHAR* a, const WCHAR* b) noexcept;
  // ReadDictionary for a call without a read record to spare.
  CDictionaryRead ReadThroughSections(uint32_t slot) noexcept;

  CLockable loads_;
  std::atomic<CSlotArray*> slots_{nullptr};
  std::atomic<uint32_t> size_{0};
  uint64_t capacity_ = 0;
  int32_t growthStep_ = 0;
  // Calls between reading a slot and pinning what it held, and string calls
  // without a read record to spare between reading it and being done.
  CReadSections readers_;
  CLockable releases_;  // lets go of one dictionary at a time
};

CDictionaryRead CDictionaryTable::ReadDictionary(int index) noexcept {
  const uint32_t slot = static_cast<uint32_t>(index);
  if (slot >= size_.load(std::memory_order_acquire)) return CDictionaryRead();
  CReadRecord* record = ThreadReadRecord();
  if (__builtin_expect(record == nullptr, 0))
    return ReadThroughSections(slot);
  const uint32_t entered = EnterReadRecord(*record);
  if (__builtin_expect(entered == 0, 0))
    return ReadThroughSections(slot);
  const CDictionary* dictionary =
      slots_.load(std::memory_order_acquire)->slots()[slot].load(std::memory_order_acquire);
  if (dictionary == nullptr) {
    LeaveReadRecord(*record, entered);
    return CDictionaryRead();
  }
  return CDictionaryRead(dictionary, record, entered);
}

// The one registry of the process.
CDictionaryTable& Registry() noexcept;

}  // namespace tk
