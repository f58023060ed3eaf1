#include "dictionary_table.h"

#include <cstring>

#include "../platform/memory.h"

namespace tk {

namespace {

void DestroyIfLastPin(CDictionary* dictionary) noexcept {
  if (dictionary != nullptr && dictionary->Unpin()) DeleteObject(dictionary);
}

// Destroys a dictionary that was never published, on every way out. Holds
// none when memory ran out.
class CNewDictionary {
 public:
  CNewDictionary() noexcept : dictionary_(NewObject<CDictionary>()) {}
  ~CNewDictionary() { DeleteObject(dictionary_); }
  CNewDictionary(const CNewDictionary&) = delete;
  CNewDictionary& operator=(const CNewDictionary&) = delete;
  CDictionary* get() const noexcept { return dictionary_; }
  CDictionary* Detach() noexcept {
    CDictionary* dictionary = dictionary_;
    dictionary_ = nullptr;
    return dictionary;
  }

 private:
  CDictionary* dictionary_;
};

}  // namespace

void CDictionaryPin::Release() noexcept {
  DestroyIfLastPin(dictionary_);
  dictionary_ = nullptr;
}

CDictionaryTable::~CDictionaryTable() {
  CLockGuard guard(*this);
  for (uint64_t slot = 0; slot < size_; ++slot) {
    CDictionary* dictionary = items_[slot];
    items_[slot] = nullptr;
    DestroyIfLastPin(dictionary);
  }
  FreeGeneral(items_);
  items_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

namespace {
// Built while the library is loaded; its destructor runs from the runtime's
// exit-time list when the library is unloaded.
CDictionaryTable g_registry;
}  // namespace

CDictionaryTable& Registry() noexcept { return g_registry; }

CResult<CDictionary**> CDictionaryTable::At(uint64_t position) noexcept {
  if (position >= size_) return CStatus(E_INVALIDARG);
  return &items_[position];
}

bool CDictionaryTable::SamePath(const WCHAR* a, const WCHAR* b) noexcept {
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == 0) return true;
  }
}

uint64_t CDictionaryTable::GrownCapacity(uint64_t capacity, uint64_t needed) noexcept {
  if (capacity == 0) return needed;
  uint64_t step = needed - capacity;
  if (capacity / 2 > step) step = capacity / 2;
  uint64_t grown = capacity + step;
  return grown < needed ? needed : grown;
}

CStatus CDictionaryTable::Append(CDictionary* dictionary) noexcept {
  uint64_t needed = size_ + 1;
  if (needed > capacity_) {
    uint64_t grown = items_ == nullptr
                         ? (needed > static_cast<uint64_t>(growthStep_) ? needed : growthStep_)
                         : GrownCapacity(capacity_, needed);
    if (grown > SIZE_MAX / sizeof(CDictionary*)) return CStatus(E_OUTOFMEMORY);
    void* memory = AllocateGeneral(static_cast<size_t>(grown) * sizeof(CDictionary*));
    if (memory == nullptr) return CStatus(E_OUTOFMEMORY);
    CDictionary** fresh = static_cast<CDictionary**>(memory);
    std::memset(fresh, 0, static_cast<size_t>(grown) * sizeof(CDictionary*));
    if (size_ != 0) std::memcpy(fresh, items_, static_cast<size_t>(size_) * sizeof(CDictionary*));
    FreeGeneral(items_);
    items_ = fresh;
    capacity_ = grown;
  }
  items_[size_] = dictionary;
  ++size_;
  return CStatus();
}

CResult<int> CDictionaryTable::LoadLang(const WCHAR* path, int* indexOut) noexcept {
  if (path == nullptr || indexOut == nullptr) return 0;
  CLockGuard guard(*this);

  uint64_t n = size_;
  uint64_t remembered = n;
  for (uint64_t slot = 0; slot < n; ++slot) {
    CResult<CDictionary**> at = At(slot);
    if (!at.ok()) return at.status();
    CDictionary* dictionary = *at.value();
    if (dictionary == nullptr) {
      remembered = slot;
    } else if (SamePath(dictionary->sourcePath(), path)) {
      ++dictionary->referenceCount;
      *indexOut = static_cast<int>(slot);
      return 1;
    }
  }

  CNewDictionary fresh;
  if (fresh.get() == nullptr) return CStatus(E_OUTOFMEMORY);
  CResult<bool> loaded = fresh.get()->LoadFile(path);
  if (!loaded.ok()) return loaded.status();
  if (!loaded.value()) return 0;
  if (remembered == n) {
    if (n >= 0x7FFFFFFF) return CStatus(E_OUTOFMEMORY);  // no index left
    CStatus appended = Append(fresh.get());
    if (!appended.ok()) return appended;
  } else {
    CResult<CDictionary**> at = At(remembered);
    if (!at.ok()) return at.status();
    *at.value() = fresh.get();
  }
  CDictionary* dictionary = fresh.Detach();
  dictionary->referenceCount = 1;
  *indexOut = static_cast<int>(remembered);
  return 1;
}

CResult<int> CDictionaryTable::Reset(int index) noexcept {
  CLockGuard guard(*this);
  uint32_t slot = static_cast<uint32_t>(index);
  if (slot >= size_) return 0;
  CResult<CDictionary**> at = At(slot);
  if (!at.ok()) return at.status();
  CDictionary* dictionary = *at.value();
  if (dictionary == nullptr) return 0;
  if (--dictionary->referenceCount > 0) return 1;
  *at.value() = nullptr;
  DestroyIfLastPin(dictionary);
  return 1;
}

int CDictionaryTable::SetMode(int /*value*/, unsigned char /*flag*/) noexcept { return 0; }

CDictionaryPin CDictionaryTable::GetDictionary(int index) noexcept {
  CLockGuard guard(*this);
  uint32_t slot = static_cast<uint32_t>(index);
  if (slot >= size_) return CDictionaryPin();
  CResult<CDictionary**> at = At(slot);
  CDictionary* dictionary = at.ok() ? *at.value() : nullptr;
  if (dictionary == nullptr) return CDictionaryPin();
  dictionary->Pin();
  return CDictionaryPin(dictionary);
}

}  // namespace tk
