// CPinCount: how many calls in progress use a dictionary, and who destroys
// it once it has left its registry slot.
//
// While the slot holds the dictionary, a call pins and unpins it on its
// processor's shard, and no pin can be the last. When the slot lets go
// (Retire), no pin can be taken any more; Retire moves each shard's count
// into a central count and marks the shard retired, in one exchange per
// shard, and from then on an unpin on a retired shard counts down the
// central count instead. Whoever brings the central count to zero, Retire
// itself or the last unpin, destroys the dictionary. A bias keeps the
// central count above zero until every shard has been moved.
#pragma once

#include <atomic>
#include <cstdint>

#include "shards.h"

namespace tk {

class CPinCount {
 public:
  CPinCount() noexcept : shards_(0) {}
  CPinCount(const CPinCount&) = delete;
  CPinCount& operator=(const CPinCount&) = delete;

  // Only before Retire: the registry takes pins while its slot holds the
  // dictionary, and waits for those in progress before it retires it.
  void Pin(uint32_t shard) noexcept { shards_[shard].fetch_add(1, std::memory_order_relaxed); }

  // Drops a pin taken on `shard`. True when it was the last one after
  // Retire: the caller then destroys the dictionary.
  bool Unpin(uint32_t shard) noexcept {
    int32_t before = shards_[shard].fetch_sub(1, std::memory_order_acq_rel);
    if (before < kRetired / 2) return false;  // a live shard: the slot still holds it, or Retire will count it
    return central_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }

  // The slot lets go. True when no pin is left: the caller then destroys
  // the dictionary.
  bool Retire() noexcept {
    for (uint32_t shard = 0; shard < kShardCount; ++shard)
      central_.fetch_add(shards_[shard].exchange(kRetired, std::memory_order_acq_rel), std::memory_order_relaxed);
    return central_.fetch_sub(kBias, std::memory_order_acq_rel) == kBias;
  }

 private:
  // Pins in progress stay far below both: each needs a thread inside a call.
  static constexpr int32_t kRetired = 1 << 30;
  static constexpr int32_t kBias = 1 << 29;

  CShardedCounters shards_;
  std::atomic<int32_t> central_{kBias};
};

}  // namespace tk
