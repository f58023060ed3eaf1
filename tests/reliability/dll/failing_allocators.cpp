/*
 * Replacement allocation and free functions go into a module's import slots, where they count
 * calls, fail chosen ones and pass the rest to the functions found there before. Constructing
 * CFailingAllocators redirects the imports the module has and saves the originals for the
 * replacements to call. CFailingRun then arms a plan that ShouldFail consults, and End disarms it
 * and takes the results. Blocks handed out enter a locked set that frees take them out of. Plan,
 * counters and set are process-wide, so runs must not overlap.
 */
#include "failing_allocators.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace tkfault {
namespace {

enum Plan : int { kPass, kFailOnce, kFailFrom };

std::atomic<int> g_plan{kPass};
std::atomic<uint64_t> g_failAt{0};
std::atomic<uint64_t> g_counted{0};
std::atomic<uint64_t> g_failed{0};

// The increment gives each call its own number from 1, even when several threads allocate at once,
// and counting goes on under kPass too. With g_failAt at 3, kFailOnce fails call 3 alone, while
// kFailFrom fails 3, 4, 5 and so on.
bool ShouldFail() {
  uint64_t seen = g_counted.fetch_add(1) + 1;
  int plan = g_plan.load();
  uint64_t at = g_failAt.load();
  bool fail = (plan == kFailOnce && seen == at) || (plan == kFailFrom && seen >= at);
  if (fail) g_failed.fetch_add(1);
  return fail;
}

// Blocks allocated through the routed functions and not yet freed.
std::mutex g_heldLock;
// The set is never deleted, so a free that arrives while statics are being destroyed still finds
// it. Callers hold g_heldLock.
std::unordered_set<void*>& Held() {
  static auto* held = new std::unordered_set<void*>();
  return *held;
}

void* Hold(void* block) {
  if (block != nullptr) {
    std::lock_guard<std::mutex> guard(g_heldLock);
    Held().insert(block);
  }
  return block;
}

// Erasing an address the set does not hold changes nothing, so freeing a block allocated before
// routing leaves the count as it was.
void Release(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> guard(g_heldLock);
  Held().erase(block);
}

using HeapAllocCall = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocCall = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);
using HeapFreeCall = BOOL(WINAPI*)(HANDLE, DWORD, LPVOID);
using FreeCall = void(__cdecl*)(void*);
using MallocCall = void*(__cdecl*)(size_t);
using CallocCall = void*(__cdecl*)(size_t, size_t);
using ReallocCall = void*(__cdecl*)(void*, size_t);
using StrdupCall = char*(__cdecl*)(const char*);
using WcsdupCall = wchar_t*(__cdecl*)(const wchar_t*);

// The functions the routed slots held, the same for every module.
std::atomic<HeapAllocCall> g_heapAlloc{nullptr};
std::atomic<HeapReAllocCall> g_heapReAlloc{nullptr};
std::atomic<HeapFreeCall> g_heapFree{nullptr};
std::atomic<FreeCall> g_free{nullptr};
std::atomic<MallocCall> g_malloc{nullptr};
std::atomic<CallocCall> g_calloc{nullptr};
std::atomic<ReallocCall> g_realloc{nullptr};
std::atomic<StrdupCall> g_strdup{nullptr};
std::atomic<WcsdupCall> g_wcsdup{nullptr};

LPVOID WINAPI FailingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (ShouldFail()) return nullptr;
  return Hold(g_heapAlloc.load()(heap, flags, bytes));
}

// A block resized in place stays the block it was; one moved is a new one.
LPVOID WINAPI FailingHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  if (ShouldFail()) return nullptr;
  LPVOID resized = g_heapReAlloc.load()(heap, flags, block, bytes);
  // After a null result the old block is still valid, so it stays counted.
  if (resized != nullptr && resized != block) {
    Release(block);
    Hold(resized);
  }
  return resized;
}

BOOL WINAPI CountingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  // The entry goes before the block does: once freed, the address can be given to another thread
  // at once, and a later erase would drop that thread's new entry.
  Release(block);
  return g_heapFree.load()(heap, flags, block);
}

void __cdecl CountingFree(void* block) {
  Release(block);
  g_free.load()(block);
}

void* __cdecl FailingMalloc(size_t bytes) {
  if (ShouldFail()) return nullptr;
  return Hold(g_malloc.load()(bytes));
}

void* __cdecl FailingCalloc(size_t count, size_t size) {
  if (ShouldFail()) return nullptr;
  return Hold(g_calloc.load()(count, size));
}

// A resize to 0 bytes frees the block: it is not an allocation.
void* __cdecl FailingRealloc(void* block, size_t bytes) {
  if (bytes != 0 && ShouldFail()) return nullptr;
  void* moved = g_realloc.load()(block, bytes);
  // A failed resize leaves the old block valid and held. A resize to 0 that returns null releases
  // the block, and Hold then ignores the null.
  if (moved != nullptr || bytes == 0) Release(block);
  return Hold(moved);
}

char* __cdecl FailingStrdup(const char* text) {
  if (ShouldFail()) return nullptr;
  return static_cast<char*>(Hold(g_strdup.load()(text)));
}

wchar_t* __cdecl FailingWcsdup(const wchar_t* text) {
  if (ShouldFail()) return nullptr;
  return static_cast<wchar_t*>(Hold(g_wcsdup.load()(text)));
}

struct Routed {
  const char* dll;
  const char* function;
  void* replacement;
  void (*keepOriginal)(void* original);
};

template <class Call>
void Keep(std::atomic<Call>& kept, void* original) {
  kept.store(reinterpret_cast<Call>(original));
}

const Routed kRouted[] = {
    {"KERNEL32.dll", "HeapAlloc", reinterpret_cast<void*>(&FailingHeapAlloc),
     [](void* original) { Keep(g_heapAlloc, original); }},
    {"KERNEL32.dll", "HeapReAlloc", reinterpret_cast<void*>(&FailingHeapReAlloc),
     [](void* original) { Keep(g_heapReAlloc, original); }},
    {"KERNEL32.dll", "HeapFree", reinterpret_cast<void*>(&CountingHeapFree),
     [](void* original) { Keep(g_heapFree, original); }},
    {"msvcrt.dll", "free", reinterpret_cast<void*>(&CountingFree), [](void* original) { Keep(g_free, original); }},
    {"msvcrt.dll", "malloc", reinterpret_cast<void*>(&FailingMalloc),
     [](void* original) { Keep(g_malloc, original); }},
    {"msvcrt.dll", "calloc", reinterpret_cast<void*>(&FailingCalloc),
     [](void* original) { Keep(g_calloc, original); }},
    {"msvcrt.dll", "realloc", reinterpret_cast<void*>(&FailingRealloc),
     [](void* original) { Keep(g_realloc, original); }},
    {"msvcrt.dll", "_strdup", reinterpret_cast<void*>(&FailingStrdup),
     [](void* original) { Keep(g_strdup, original); }},
    {"msvcrt.dll", "_wcsdup", reinterpret_cast<void*>(&FailingWcsdup),
     [](void* original) { Keep(g_wcsdup, original); }},
};

}  // namespace

const char* Describe(FailureMode mode) {
  return mode == FailureMode::kOnce ? "once" : "from then on";
}

CFailingAllocators::CFailingAllocators(HMODULE module) {
  for (const Routed& r : kRouted) {
    auto redirect = std::make_unique<CImportRedirect>(module, r.dll, r.function, r.replacement);
    // A redirect that found no import is dropped here and its destructor writes nothing; the kept
    // ones hold their slots until this object is destroyed.
    if (!redirect->found()) continue;
    r.keepOriginal(redirect->original());
    redirects_.push_back(std::move(redirect));
    routed_.push_back(std::string(r.dll) + "!" + r.function);
  }
}

size_t HeldBlocks() {
  std::lock_guard<std::mutex> guard(g_heldLock);
  return Held().size();
}

CFailingRun::CFailingRun(FailureMode mode, uint64_t n) {
  g_failed.store(0);
  g_counted.store(0);
  g_failAt.store(n);
  // The plan is armed last, so that it never judges a call by the previous run's count or
  // position.
  g_plan.store(mode == FailureMode::kOnce ? kFailOnce : kFailFrom);
}

// Only the first call reads the counters. Later ones, the destructor's among them, repeat the
// stored answer, even if another run has reset the counters since. Until the first call
// allocations() is 0.
bool CFailingRun::End() {
  if (open_) {
    g_plan.store(kPass);
    open_ = false;
    allocations_ = g_counted.load();
    fired_ = g_failed.load() > 0;
  }
  return fired_;
}

}  // namespace tkfault
