#include "dictionary_table.h"

#include <new>

#include "../platform/memory.h"

namespace tk {

CDictionaryTable::CSlotArray* CDictionaryTable::CSlotArray::New(uint64_t capacity, CSlotArray* previous) noexcept {
  if (capacity > (SIZE_MAX - sizeof(CSlotArray)) / sizeof(CSlot)) return nullptr;
  void* memory = AllocateGeneral(sizeof(CSlotArray) + static_cast<size_t>(capacity) * sizeof(CSlot));
  if (memory == nullptr) return nullptr;
  CSlotArray* array = new (memory) CSlotArray{previous, capacity};
  for (uint64_t i = 0; i < capacity; ++i) new (array->slots() + i) CSlot(nullptr);
  return array;
}

namespace {

// Destroys a dictionary that was never published, on every way out.
class CNewDictionary {
 public:
  CNewDictionary() noexcept = default;
  ~CNewDictionary() { DeleteObject(dictionary_); }
  // False when memory ran out.
  bool Create() noexcept {
    dictionary_ = NewObject<CDictionary>();
    return dictionary_ != nullptr;
  }
  CNewDictionary(const CNewDictionary&) = delete;
  CNewDictionary& operator=(const CNewDictionary&) = delete;
  CDictionary* get() const noexcept { return dictionary_; }
  CDictionary* Detach() noexcept {
    CDictionary* dictionary = dictionary_;
    dictionary_ = nullptr;
    return dictionary;
  }

 private:
  CDictionary* dictionary_ = nullptr;
};

}  // namespace

void CDictionaryPin::Release() noexcept {
  if (dictionary_ != nullptr && dictionary_->pins().Unpin(shard_)) DeleteObject(dictionary_);
  dictionary_ = nullptr;
}

CDictionaryTable::~CDictionaryTable() {
  CLockGuard loading(loads_);
  CLockGuard guard(*this);
  CSlotArray* array = slots_.load(std::memory_order_relaxed);
  for (uint64_t slot = 0; slot < size_.load(std::memory_order_relaxed); ++slot) {
    // No call is in progress when the library goes; at the exit of the
    // process the threads that were inside one are gone and never return
    // to it, so nobody is waited for.
    CDictionary* dictionary = array->slots()[slot].exchange(nullptr);
    if (dictionary != nullptr && dictionary->pins().Retire()) DeleteObject(dictionary);
  }
  while (array != nullptr) {
    CSlotArray* previous = array->previous;
    FreeGeneral(array);
    array = previous;
  }
  slots_.store(nullptr);
  size_.store(0);
  capacity_ = 0;
}

namespace {
// Built while the library is loaded; its destructor runs from the runtime's
// exit-time list when the library is unloaded.
CDictionaryTable g_registry;
}  // namespace

CDictionaryTable& Registry() noexcept { return g_registry; }

CResult<CDictionaryTable::CSlot*> CDictionaryTable::At(uint64_t position) noexcept {
  if (position >= size_.load(std::memory_order_relaxed)) return CStatus(E_INVALIDARG);
  return &slots_.load(std::memory_order_relaxed)->slots()[position];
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
  uint32_t size = size_.load(std::memory_order_relaxed);
  uint64_t needed = static_cast<uint64_t>(size) + 1;
  CSlotArray* array = slots_.load(std::memory_order_relaxed);
  if (needed > capacity_) {
    uint64_t grown = array == nullptr
                         ? (needed > static_cast<uint64_t>(growthStep_) ? needed : growthStep_)
                         : GrownCapacity(capacity_, needed);
    CSlotArray* fresh = CSlotArray::New(grown, array);
    if (fresh == nullptr) return CStatus(E_OUTOFMEMORY);
    for (uint32_t slot = 0; slot < size; ++slot)
      fresh->slots()[slot].store(array->slots()[slot].load(std::memory_order_relaxed), std::memory_order_relaxed);
    // Readers that see the new size see this array or a later one.
    slots_.store(fresh, std::memory_order_release);
    capacity_ = grown;
    array = fresh;
  }
  array->slots()[size].store(dictionary, std::memory_order_seq_cst);
  size_.store(size + 1, std::memory_order_release);
  return CStatus();
}

void CDictionaryTable::LetGo(CDictionary* dictionary) noexcept {
  // A call that read the slot before it was emptied entered a section
  // first, on its read record or through `readers_`; once all such sections
  // are left, every such call has pinned or is done with the dictionary.
  {
    CLockGuard turn(releases_);
    WaitForReaders();
    readers_.Quiesce();
  }
  if (dictionary->pins().Retire()) DeleteObject(dictionary);
}

CResult<int> CDictionaryTable::LoadLang(const WCHAR* path, int* indexOut) noexcept {
  if (path == nullptr || indexOut == nullptr) return 0;
  // Declared first, so that a dictionary whose load failed goes after both
  // locks are released.
  CNewDictionary fresh;
  // Loads take turns: two loads of one path share one dictionary.
  CLockGuard loading(loads_);
  {
    CLockGuard guard(*this);
    uint64_t n = size_.load(std::memory_order_relaxed);
    for (uint64_t slot = 0; slot < n; ++slot) {
      CResult<CSlot*> at = At(slot);
      if (!at.ok()) return at.status();
      CDictionary* dictionary = at.value()->load(std::memory_order_relaxed);
      if (dictionary != nullptr && SamePath(dictionary->sourcePath(), path)) {
        ++dictionary->referenceCount;
        *indexOut = static_cast<int>(slot);
        return 1;
      }
    }
  }

  // The file is read and parsed with the registry free for other calls.
  if (!fresh.Create()) return CStatus(E_OUTOFMEMORY);
  CResult<bool> loaded = fresh.get()->LoadFile(path);
  if (!loaded.ok()) return loaded.status();
  if (!loaded.value()) return 0;

  // Published in the highest-numbered empty slot as the table is now.
  CLockGuard guard(*this);
  uint64_t n = size_.load(std::memory_order_relaxed);
  uint64_t taken = n;
  for (uint64_t slot = n; slot-- > 0;) {
    CResult<CSlot*> at = At(slot);
    if (!at.ok()) return at.status();
    if (at.value()->load(std::memory_order_relaxed) == nullptr) {
      taken = slot;
      break;
    }
  }
  if (taken == n) {
    if (n >= 0x7FFFFFFF) return CStatus(E_OUTOFMEMORY);  // no index left
    CStatus appended = Append(fresh.get());
    if (!appended.ok()) return appended;
  } else {
    CResult<CSlot*> at = At(taken);
    if (!at.ok()) return at.status();
    at.value()->store(fresh.get(), std::memory_order_seq_cst);
  }
  CDictionary* dictionary = fresh.Detach();
  dictionary->referenceCount = 1;
  *indexOut = static_cast<int>(taken);
  return 1;
}

CResult<int> CDictionaryTable::Reset(int index) noexcept {
  CDictionary* released = nullptr;
  {
    CLockGuard guard(*this);
    uint32_t slot = static_cast<uint32_t>(index);
    if (slot >= size_.load(std::memory_order_relaxed)) return 0;
    CResult<CSlot*> at = At(slot);
    if (!at.ok()) return at.status();
    CDictionary* dictionary = at.value()->load(std::memory_order_relaxed);
    if (dictionary == nullptr) return 0;
    if (--dictionary->referenceCount > 0) return 1;
    at.value()->store(nullptr, std::memory_order_seq_cst);
    released = dictionary;
  }
  LetGo(released);
  return 1;
}

int CDictionaryTable::SetMode(int /*value*/, unsigned char /*flag*/) noexcept { return 0; }

CDictionaryPin CDictionaryTable::GetDictionary(int index) noexcept {
  uint32_t slot = static_cast<uint32_t>(index);
  // The size only grows; an array read after it holds at least that many.
  if (slot >= size_.load(std::memory_order_acquire)) return CDictionaryPin();
  const CReadSections::CTicket ticket = readers_.Enter();
  CDictionary* dictionary = slots_.load(std::memory_order_acquire)->slots()[slot].load(std::memory_order_seq_cst);
  const uint32_t shard = CurrentShard();
  if (dictionary != nullptr) dictionary->pins().Pin(shard);
  readers_.Leave(ticket);
  return CDictionaryPin(dictionary, shard);
}

CDictionaryRead CDictionaryTable::ReadThroughSections(uint32_t slot) noexcept {
  const CReadSections::CTicket ticket = readers_.Enter();
  const CDictionary* dictionary =
      slots_.load(std::memory_order_acquire)->slots()[slot].load(std::memory_order_seq_cst);
  if (dictionary == nullptr) {
    readers_.Leave(ticket);
    return CDictionaryRead();
  }
  return CDictionaryRead(dictionary, &readers_, ticket);
}

bool CDictionaryTable::MayHold(int index) const noexcept {
  uint32_t slot = static_cast<uint32_t>(index);
  if (slot >= size_.load(std::memory_order_acquire)) return false;
  return slots_.load(std::memory_order_acquire)->slots()[slot].load(std::memory_order_relaxed) != nullptr;
}

}  // namespace tk
