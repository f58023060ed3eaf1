/*
 * Counts allocations, armed or not, and picks the one that must fail; a separate one-shot flag
 * does the same for reads.
 */
#include "fault_injection.h"

#include <atomic>

namespace tk::faults {
namespace {
std::atomic<std::uint64_t> g_failAt{0};
std::atomic<std::uint64_t> g_counted{0};
std::atomic<bool> g_fired{false};
std::atomic<bool> g_failNextRead{false};
}  // namespace

void FailNthAllocation(std::uint64_t n) noexcept {
  g_counted.store(0);
  g_fired.store(false);
  g_failAt.store(n);
}

std::uint64_t AllocationsSinceArmed() noexcept { return g_counted.load(); }

bool InjectedFailureFired() noexcept { return g_fired.load(); }

bool ShouldFailAllocation() noexcept {
  std::uint64_t failAt = g_failAt.load(std::memory_order_relaxed);
  // Counting starts at 1: armed with 3, the third call fails and later ones pass.
  std::uint64_t seen = g_counted.fetch_add(1, std::memory_order_relaxed) + 1;
  if (failAt != 0 && seen == failAt) {
    g_fired.store(true);
    return true;
  }
  return false;
}

void FailNextReadAfterDelivering() noexcept { g_failNextRead.store(true); }

// Reads and clears in one step, so one arming fails one read.
bool ShouldFailReadAfterDelivering() noexcept { return g_failNextRead.exchange(false); }

}  // namespace tk::faults
