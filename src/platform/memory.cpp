/*
 * Wraps malloc and free, which a fault-injection build precedes with a possible forced failure and
 * a call to the release observer.
 */
#include "memory.h"

#include <cstdlib>

#ifdef TOLKA2_FAULT_INJECTION
#include <atomic>

#include "fault_injection.h"
#include "memory_observer.h"
#endif

namespace tk {

#ifdef TOLKA2_FAULT_INJECTION
namespace {
std::atomic<ReleaseObserver> g_releaseObserver{nullptr};
}

void SetReleaseObserver(ReleaseObserver observer) noexcept { g_releaseObserver.store(observer); }
#endif

void* AllocateGeneral(std::size_t bytes) noexcept {
#ifdef TOLKA2_FAULT_INJECTION
  if (faults::ShouldFailAllocation()) return nullptr;
#endif
  // malloc(0) may return null, which would read as exhausted memory.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreeGeneral(void* memory) noexcept {
#ifdef TOLKA2_FAULT_INJECTION
  // Loaded once, so the pointer tested is the one called.
  if (ReleaseObserver observer = g_releaseObserver.load(); observer != nullptr && memory != nullptr)
    observer(memory);
#endif
  std::free(memory);
}

}  // namespace tk
