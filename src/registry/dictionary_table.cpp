#include "dictionary_table.h"

#include <cstring>

#include "../platform/memory.h"
#include "internal_error.h"

namespace tk {

namespace {

void DestroyIfLastPin(CDictionary* dictionary) noexcept {
  if (dictionary != nullptr && dictionary->Unpin()) DeleteObject(dictionary);
}

// Destroys a dictionary that was never published, on every way out.
class CNewDictionary {
 public:
  CNewDictionary() : dictionary_(NewObject<CDictionary>()) {}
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

CDictionary*& CDictionaryTable::At(uint64_t position) {
  if (position >= size_) RaiseInternalError(E_INVALIDARG);
  return items_[position];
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

void CDictionaryTable::Append(CDictionary* dictionary) {
  uint64_t needed = size_ + 1;
  if (needed > capacity_) {
    uint64_t grown = items_ == nullptr
                         ? (needed > static_cast<uint64_t>(growthStep_) ? needed : growthStep_)
                         : GrownCapacity(capacity_, needed);
    if (grown > SIZE_MAX / sizeof(CDictionary*)) RaiseInternalError(E_OUTOFMEMORY);
    void* memory = AllocateGeneral(static_cast<size_t>(grown) * sizeof(CDictionary*));
    if (memory == nullptr) RaiseInternalError(E_OUTOFMEMORY);
    CDictionary** fresh = static_cast<CDictionary**>(memory);
    std::memset(fresh, 0, static_cast<size_t>(grown) * sizeof(CDictionary*));
    if (size_ != 0) std::memcpy(fresh, items_, static_cast<size_t>(size_) * sizeof(CDictionary*));
    FreeGeneral(items_);
    items_ = fresh;
    capacity_ = grown;
  }
  items_[size_] = dictionary;
  ++size_;
}

int CDictionaryTable::LoadLang(const WCHAR* path, int* indexOut) {
  if (path == nullptr || indexOut == nullptr) return 0;
  CLockGuard guard(*this);

  uint64_t n = size_;
  uint64_t remembered = n;
  for (uint64_t slot = 0; slot < n; ++slot) {
    CDictionary* dictionary = At(slot);
    if (dictionary == nullptr) {
      remembered = slot;
    } else if (SamePath(dictionary->sourcePath(), path)) {
      ++dictionary->referenceCount;
      *indexOut = static_cast<int>(slot);
      return 1;
    }
  }

  CNewDictionary fresh;
  if (!fresh.get()->LoadFile(path)) return 0;
  if (remembered == n) {
    if (n >= 0x7FFFFFFF) RaiseInternalError(E_OUTOFMEMORY);  // no index left
    Append(fresh.get());
  } else {
    At(remembered) = fresh.get();
  }
  CDictionary* dictionary = fresh.Detach();
  dictionary->referenceCount = 1;
  *indexOut = static_cast<int>(remembered);
  return 1;
}

int CDictionaryTable::Reset(int index) {
  CLockGuard guard(*this);
  uint32_t slot = static_cast<uint32_t>(index);
  if (slot >= size_ || At(slot) == nullptr) return 0;
  CDictionary* dictionary = At(slot);
  if (--dictionary->referenceCount > 0) return 1;
  At(slot) = nullptr;
  DestroyIfLastPin(dictionary);
  return 1;
}

int CDictionaryTable::SetMode(int /*value*/, unsigned char /*flag*/) noexcept { return 0; }

CDictionaryPin CDictionaryTable::GetDictionary(int index) {
  CLockGuard guard(*this);
  uint32_t slot = static_cast<uint32_t>(index);
  if (slot >= size_) return CDictionaryPin();
  CDictionary* dictionary = At(slot);
  if (dictionary == nullptr) return CDictionaryPin();
  dictionary->Pin();
  return CDictionaryPin(dictionary);
}

}  // namespace tk
