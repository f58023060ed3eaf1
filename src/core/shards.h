// Counters split by processor: each thread counts on the shard of the
// processor it runs on, and every shard has a cache line of its own, so
// that threads on different processors never write to the same line.
// Whoever counts on a shard must count back on the same shard, wherever it
// runs by then.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "../platform/kernel.h"

namespace tk {

constexpr uint32_t kShardCount = 32;

// The shard of the processor the calling thread runs on.
inline uint32_t CurrentShard() noexcept { return static_cast<uint32_t>(GetCurrentProcessorNumber()) % kShardCount; }

// Lets another thread run after a few tries of a short wait.
inline void PauseBriefly(uint32_t attempt) noexcept {
  if (attempt < 64) {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
    return;
  }
  SwitchToThread();
}

class CShardedCounters {
 public:
  explicit CShardedCounters(int32_t initial) noexcept {
    for (uint32_t shard = 0; shard < kShardCount; ++shard) new (Address(shard)) std::atomic<int32_t>(initial);
  }
  CShardedCounters(const CShardedCounters&) = delete;
  CShardedCounters& operator=(const CShardedCounters&) = delete;

  std::atomic<int32_t>& operator[](uint32_t shard) noexcept {
    return *std::launder(reinterpret_cast<std::atomic<int32_t>*>(Address(shard)));
  }

 private:
  static constexpr size_t kLine = 64;

  // The objects holding these need not be aligned to a cache line: the
  // shards start at the first line boundary inside the storage.
  unsigned char* Address(uint32_t shard) noexcept {
    uintptr_t start = reinterpret_cast<uintptr_t>(storage_);
    uintptr_t first = (start + kLine - 1) & ~static_cast<uintptr_t>(kLine - 1);
    return storage_ + (first - start) + shard * kLine;
  }

  static_assert(sizeof(std::atomic<int32_t>) <= kLine, "a shard fits its line");
  unsigned char storage_[(kShardCount + 1) * kLine];
};

}  // namespace tk
