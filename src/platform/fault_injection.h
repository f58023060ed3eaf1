// Test control of the POSIX stand-in: make the Nth allocation from now on
// (process heap or general allocator) fail, or a file read report failure
// after delivering its bytes. Only the test build of the library has it
// (TOLKA2_FAULT_INJECTION); the shipped one carries none of it.
#pragma once

#include <cstdint>

namespace tk::faults {

// Fail the allocation `n` allocations from now (1 = the next one); 0 disarms.
void FailNthAllocation(std::uint64_t n) noexcept;
// Allocations counted since the last FailNthAllocation call.
std::uint64_t AllocationsSinceArmed() noexcept;
// True when the failure armed by FailNthAllocation has fired.
bool InjectedFailureFired() noexcept;

// Called by the allocators: true when this allocation must fail.
bool ShouldFailAllocation() noexcept;

// Make the next file read that delivers bytes report failure all the same.
void FailNextReadAfterDelivering() noexcept;
// Called by ReadFile after it delivered bytes: true (once) when armed.
bool ShouldFailReadAfterDelivering() noexcept;

}  // namespace tk::faults
