// CDictionaryTable: the process-wide registry of loaded languages. A language
// index is a slot number; slots never move and the array never shrinks.
#pragma once

#include <cstdint>

#include "../dictionary/dictionary.h"
#include "lockable.h"
#include "status.h"

namespace tk {

// A dictionary held for the length of one call: the last release of its
// language only empties the slot, and the dictionary goes when the last
// call using it has finished.
class CDictionaryPin {
 public:
  CDictionaryPin() noexcept = default;
  explicit CDictionaryPin(CDictionary* dictionary) noexcept : dictionary_(dictionary) {}
  ~CDictionaryPin() { Release(); }
  CDictionaryPin(CDictionaryPin&& other) noexcept : dictionary_(other.dictionary_) {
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
  CDictionary* dictionary_ = nullptr;
};

class CDictionaryTable : public CLockable {
 public:
  CDictionaryTable() noexcept = default;
  // Destroys every dictionary still loaded, whatever its reference count.
  ~CDictionaryTable();
  CDictionaryTable(const CDictionaryTable&) = delete;
  CDictionaryTable& operator=(const CDictionaryTable&) = delete;

  // The bodies of tkLoadLang, tkReset and tkSetMode: 1 or 0 as the exports
  // return them, or an internal error, returned with the lock released and
  // the table unchanged.
  CResult<int> LoadLang(const WCHAR* path, int* indexOut) noexcept;
  CResult<int> Reset(int index) noexcept;
  static int SetMode(int value, unsigned char flag) noexcept;

  // The dictionary in slot `index`, pinned, or none.
  CDictionaryPin GetDictionary(int index) noexcept;

  uint64_t size() const noexcept { return size_; }
  uint64_t capacity() const noexcept { return capacity_; }

  // Capacity after growing `capacity` to hold at least `needed` slots.
  static uint64_t GrownCapacity(uint64_t capacity, uint64_t needed) noexcept;

 private:
  // The slot at `position`; E_INVALIDARG when it is out of range.
  CResult<CDictionary**> At(uint64_t position) noexcept;
  // Appends a slot; E_OUTOFMEMORY, table unchanged, when it cannot grow.
  CStatus Append(CDictionary* dictionary) noexcept;
  static bool SamePath(const WCHAR* a, const WCHAR* b) noexcept;

  CDictionary** items_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  int32_t growthStep_ = 0;
};

// The one registry of the process.
CDictionaryTable& Registry() noexcept;

}  // namespace tk
