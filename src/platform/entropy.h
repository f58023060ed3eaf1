// Seeds for the keyed hashes: the system's random source and a clock. Both
// take no lock, allocate nothing and never fail the caller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tk {

// Fills `bytes` from the system's random source as far as it gives them;
// bytes it cannot fill are left as they were. False when any were left.
bool FillRandom(void* bytes, std::size_t size) noexcept;

// A count that rises with time and differs between runs.
uint64_t MonotonicTicks() noexcept;

}  // namespace tk
