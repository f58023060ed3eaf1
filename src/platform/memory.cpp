#include "memory.h"

#include <cstdlib>

#ifndef _WIN32
#include <atomic>

#include "fault_injection.h"
#include "memory_observer.h"
#endif

namespace tk {

#ifndef _WIN32
namespace {
std::atomic<ReleaseObserver> g_releaseObserver{nullptr};
}

void SetReleaseObserver(ReleaseObserver observer) noexcept { g_releaseObserver.store(observer); }
#endif

void* AllocateGeneral(std::size_t bytes) noexcept {
#ifndef _WIN32
  if (faults::ShouldFailAllocation()) return nullptr;
#endif
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreeGeneral(void* memory) noexcept {
#ifndef _WIN32
  if (ReleaseObserver observer = g_releaseObserver.load(); observer != nullptr && memory != nullptr)
    observer(memory);
#endif
  std::free(memory);
}

}  // namespace tk
