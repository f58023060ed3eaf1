// Read records: who is between reading a published pointer and being done
// with what it pointed to, without a lock-prefixed instruction on the
// reader's side.
//
// Every thread that reads has a record of its own, a cache line that only
// it writes, found through a thread-local pointer. Entering a section is a
// plain store of an odd sequence number into the record, then the load of
// the published pointer; leaving is a release store of the next (even)
// number. Nothing orders the entering store before that load on the
// reader's processor: a writer makes up for it. Having unpublished the
// pointer (a sequentially consistent store), it runs FlushProcessWriteBuffers,
// a memory barrier on every processor that runs a thread of the process,
// and only then reads the records (WaitForReaders).
//
// Why a writer never frees what a reader still uses: take a reader R that
// loaded the pointer P before it was unpublished. The barrier runs on R's
// processor at one point of R's program. Were R's load of P after that
// point, it would see the unpublishing store, which comes before the
// barrier, and not find P; so R's load, and its entering store before it,
// come before that point, and the barrier makes the store visible to the
// writer, whose reads of the records follow. The writer sees R's odd number
// (or a later one: R has left that section) and waits until the record
// holds another, which R stores with release only after its last use of P,
// and which the writer's acquire load of it pairs with. A record the writer
// has not seen on the list at all was pushed after the barrier's point in
// its thread, so its thread's loads of P come after it too. Readers that
// enter after the writer read their record store a new number and are not
// waited for.
//
// A record on the list is never freed until the process (or the library)
// goes; a thread that ends gives its record back for another to claim, so
// the list stays as long as the most threads that read at once. The first
// records come from a block of the library's own, so that a thread's first
// string call allocates nothing; the list grows on the heap beyond that.
// A thread that cannot have a record (no memory, no thread-local slot)
// reads through CReadSections for that call instead.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "../platform/kernel.h"

#ifdef _WIN32
#include <winternl.h>
#endif

namespace tk {

struct alignas(64) CReadRecord {
  // Odd while the owner reads; only the owner writes it.
  std::atomic<uint32_t> sequence{0};
  // 1 while a thread owns the record.
  std::atomic<uint32_t> claimed{0};
  // The record pushed before this one; set once, before the push.
  CReadRecord* next = nullptr;
  // The heap block holding the record, or null for one of the library's own.
  void* block = nullptr;
};

// How many records the library keeps in a block of its own.
constexpr uint32_t kOwnReadRecords = 32;

namespace records_detail {
#ifdef _WIN32
// The thread-local slot of the calling thread's record, or
// TLS_OUT_OF_INDEXES until the first record is claimed.
extern std::atomic<DWORD> g_slot;
// The slot's value through TlsGetValue, with the thread's last error kept.
CReadRecord* SlotValue(DWORD slot) noexcept;
// One of the first 64 slots, read from the thread's own block as TlsGetValue
// reads it, but with the last error left alone.
inline CReadRecord* FirstSlotValue(DWORD slot) noexcept {
  const uintptr_t offset = offsetof(TEB, TlsSlots) + slot * sizeof(void*);
  void* value;
#if defined(__x86_64__)
  __asm__ volatile("movq %%gs:(%1), %0" : "=r"(value) : "r"(offset));
#else
  __asm__ volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset));
#endif
  return static_cast<CReadRecord*>(value);
}
#else
inline thread_local CReadRecord* t_record = nullptr;
#endif
// Claims a record for the calling thread: null when none can be had.
CReadRecord* Claim() noexcept;
}  // namespace records_detail

// The calling thread's record, claimed on its first call; null when none
// can be had (then for this call only: the next call tries again).
inline CReadRecord* ThreadReadRecord() noexcept {
#ifdef _WIN32
  // TlsGetValue clears the last error, which a string call keeps.
  const DWORD slot = records_detail::g_slot.load(std::memory_order_relaxed);
  CReadRecord* record = slot < 64 ? records_detail::FirstSlotValue(slot) : records_detail::SlotValue(slot);
#else
  CReadRecord* record = records_detail::t_record;
#endif
  if (__builtin_expect(record != nullptr, 1))
    return record;
  return records_detail::Claim();
}

// Enters a section on the calling thread's record: the number to leave it
// with, or 0 when the record is in a section already (then read through
// CReadSections). Every load of the published pointer after it is seen by
// a writer's WaitForReaders.
inline uint32_t EnterReadRecord(CReadRecord& record) noexcept {
  const uint32_t sequence = record.sequence.load(std::memory_order_relaxed);
  if ((sequence & 1) != 0) return 0;
  record.sequence.store(sequence + 1, std::memory_order_relaxed);
  // The processor may still let the load of the pointer pass this store;
  // the writer's process-wide barrier stands in for the fence.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return sequence + 1;
}

inline void LeaveReadRecord(CReadRecord& record, uint32_t entered) noexcept {
  record.sequence.store(entered + 1, std::memory_order_release);
}

// After a pointer was unpublished: returns once every section on a record
// that may have read it before has been left. Never waits for sections
// entered after it read their record. Must not be called inside a section.
void WaitForReaders() noexcept;

struct CReadRecordCounts {
  uint32_t listed = 0;   // records on the list
  uint32_t claimed = 0;  // of those, owned by a thread
};
CReadRecordCounts CountReadRecords() noexcept;

// The calling thread ends: its record goes back for another to claim.
void GiveBackThreadReadRecord() noexcept;

#ifdef _WIN32
// The library is unloaded: lets go of the thread-local slot.
void FreeReadRecordSlot() noexcept;
#endif

}  // namespace tk
