#include "read_records.h"

#include <cstddef>
#include <new>

#include "../platform/memory.h"
#include "shards.h"

namespace tk {
namespace {

// Every record ever claimed, newest first. Records are only ever pushed.
std::atomic<CReadRecord*> g_records{nullptr};
// The library's own records, and how many of them have been pushed.
CReadRecord g_ownRecords[kOwnReadRecords];
std::atomic<uint32_t> g_ownTaken{0};

// Frees the records on the heap when the library goes.
struct CHeapRecords {
  constexpr CHeapRecords() noexcept = default;
  ~CHeapRecords() {
    CReadRecord* record = g_records.exchange(nullptr);
    while (record != nullptr) {
      CReadRecord* next = record->next;
      if (void* block = record->block) {
        record->~CReadRecord();
        FreeGeneral(block);
      }
      record = next;
    }
  }
};
CHeapRecords g_heapRecords;

void Push(CReadRecord* record) noexcept {
  CReadRecord* head = g_records.load(std::memory_order_relaxed);
  do {
    record->next = head;
  } while (!g_records.compare_exchange_weak(head, record, std::memory_order_seq_cst, std::memory_order_relaxed));
}

// A record given back by a thread that ended, claimed.
CReadRecord* ClaimGivenBack() noexcept {
  for (CReadRecord* record = g_records.load(std::memory_order_acquire); record != nullptr; record = record->next) {
    uint32_t free = 0;
    if (record->claimed.load(std::memory_order_relaxed) == 0 &&
        record->claimed.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed))
      return record;
  }
  return nullptr;
}

// A record never used before, claimed and pushed; null when memory ran out.
CReadRecord* ClaimNew() noexcept {
  CReadRecord* record = nullptr;
  uint32_t taken = g_ownTaken.load(std::memory_order_relaxed);
  while (taken < kOwnReadRecords) {
    if (g_ownTaken.compare_exchange_weak(taken, taken + 1, std::memory_order_relaxed)) {
      record = &g_ownRecords[taken];
      break;
    }
  }
  if (record == nullptr) {
    // A line of its own: the block is aligned by hand.
    constexpr size_t kAlign = alignof(CReadRecord);
    void* block = AllocateGeneral(sizeof(CReadRecord) + kAlign - 1);
    if (block == nullptr) return nullptr;
    uintptr_t at = (reinterpret_cast<uintptr_t>(block) + kAlign - 1) & ~static_cast<uintptr_t>(kAlign - 1);
    record = new (reinterpret_cast<void*>(at)) CReadRecord();
    record->block = block;
  }
  record->claimed.store(1, std::memory_order_relaxed);
  Push(record);
  return record;
}

void GiveBack(CReadRecord* record) noexcept { record->claimed.store(0, std::memory_order_release); }

#ifndef _WIN32
// Gives the thread's record back when the thread ends. Touched only when a
// record is claimed, so that the reads of the record's pointer stay plain.
struct CThreadEnd {
  ~CThreadEnd() { GiveBackThreadReadRecord(); }
  bool armed = false;
};
thread_local CThreadEnd t_threadEnd;
#endif

}  // namespace

namespace records_detail {

#ifdef _WIN32
std::atomic<DWORD> g_slot{TLS_OUT_OF_INDEXES};

CReadRecord* SlotValue(DWORD slot) noexcept {
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  const DWORD error = GetLastError();
  void* value = TlsGetValue(slot);
  SetLastError(error);
  return static_cast<CReadRecord*>(value);
}

namespace {
// The slot, allocated by the first thread that needs it.
DWORD Slot() noexcept {
  DWORD slot = g_slot.load(std::memory_order_acquire);
  if (slot != TLS_OUT_OF_INDEXES) return slot;
  const DWORD error = GetLastError();
  DWORD mine = TlsAlloc();
  if (mine != TLS_OUT_OF_INDEXES && !g_slot.compare_exchange_strong(slot, mine, std::memory_order_acq_rel)) {
    TlsFree(mine);  // another thread was first
    mine = slot;
  }
  SetLastError(error);
  return mine;
}
}  // namespace

CReadRecord* Claim() noexcept {
  const DWORD slot = Slot();
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  CReadRecord* record = ClaimGivenBack();
  if (record == nullptr) record = ClaimNew();
  if (record == nullptr) return nullptr;
  const DWORD error = GetLastError();
  const BOOL set = TlsSetValue(slot, record);
  SetLastError(error);
  if (!set) {
    GiveBack(record);
    return nullptr;
  }
  return record;
}
#else
CReadRecord* Claim() noexcept {
  CReadRecord* record = ClaimGivenBack();
  if (record == nullptr) record = ClaimNew();
  if (record == nullptr) return nullptr;
  t_threadEnd.armed = true;
  t_record = record;
  return record;
}
#endif

}  // namespace records_detail

void GiveBackThreadReadRecord() noexcept {
#ifdef _WIN32
  const DWORD slot = records_detail::g_slot.load(std::memory_order_acquire);
  CReadRecord* record = records_detail::SlotValue(slot);
  if (record == nullptr) return;
  const DWORD error = GetLastError();
  TlsSetValue(slot, nullptr);
  SetLastError(error);
#else
  CReadRecord* record = records_detail::t_record;
  if (record == nullptr) return;
  records_detail::t_record = nullptr;
#endif
  GiveBack(record);
}

#ifdef _WIN32
void FreeReadRecordSlot() noexcept {
  const DWORD slot = records_detail::g_slot.exchange(TLS_OUT_OF_INDEXES);
  if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
}
#endif

CReadRecordCounts CountReadRecords() noexcept {
  CReadRecordCounts counts;
  for (CReadRecord* record = g_records.load(std::memory_order_acquire); record != nullptr; record = record->next) {
    ++counts.listed;
    if (record->claimed.load(std::memory_order_relaxed) != 0) ++counts.claimed;
  }
  return counts;
}

void WaitForReaders() noexcept {
  FlushProcessWriteBuffers();
  for (CReadRecord* record = g_records.load(std::memory_order_seq_cst); record != nullptr; record = record->next) {
    const uint32_t seen = record->sequence.load(std::memory_order_acquire);
    if ((seen & 1) == 0) continue;
    for (uint32_t attempt = 0; record->sequence.load(std::memory_order_acquire) == seen; ++attempt)
      PauseBriefly(attempt);
  }
}

}  // namespace tk
