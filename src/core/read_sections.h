// CReadSections: who is between reading a published pointer and being done
// with what it pointed to. A reader enters on its processor's shard of the
// current phase and leaves on the same counter, wherever it runs by then:
// one atomic add each way, on a cache line that no other processor writes.
//
// A writer that has unpublished a pointer (a sequentially consistent store)
// calls Quiesce, which returns once every counter has been seen at zero
// after that store: a reader that enters later reads the pointer after the
// store, and so no longer finds it. Quiesce flips the phase before it waits
// on the counters of the old one, and then once more for the other, so that
// readers arriving meanwhile enter counters it is not waiting on and each
// wait lasts no longer than the sections already begun. Writers take turns
// (a lock of theirs) and must not be inside a section themselves.
#pragma once

#include <atomic>
#include <cstdint>

#include "shards.h"

namespace tk {

class CReadSections {
 public:
  // The counter a reader entered.
  class CTicket {
   public:
    CTicket() noexcept = default;

   private:
    friend class CReadSections;
    CTicket(uint32_t phase, uint32_t shard) noexcept : phase_(phase), shard_(shard) {}
    uint32_t phase_ = 0;
    uint32_t shard_ = 0;
  };

  CReadSections() noexcept : counts_{CShardedCounters(0), CShardedCounters(0)} {}
  CReadSections(const CReadSections&) = delete;
  CReadSections& operator=(const CReadSections&) = delete;

  // Enters a section: every load of the published pointer after it is
  // ordered after the count it raised.
  CTicket Enter() noexcept {
    // Acquire: a reader that sees a flipped phase also sees the store that
    // came before the flip.
    const uint32_t phase = phase_.load(std::memory_order_acquire) & 1;
    const uint32_t shard = CurrentShard();
    counts_[phase][shard].fetch_add(1, std::memory_order_seq_cst);
    return CTicket(phase, shard);
  }

  void Leave(const CTicket& ticket) noexcept {
    counts_[ticket.phase_][ticket.shard_].fetch_sub(1, std::memory_order_release);
  }

  // Returns once every section that may have read the pointer before it was
  // unpublished has been left.
  void Quiesce() noexcept {
    for (int round = 0; round < 2; ++round) {
      const uint32_t old = phase_.load(std::memory_order_relaxed) & 1;
      phase_.store(old ^ 1, std::memory_order_seq_cst);
      for (uint32_t shard = 0; shard < kShardCount; ++shard) {
        for (uint32_t attempt = 0; counts_[old][shard].load(std::memory_order_seq_cst) != 0; ++attempt)
          PauseBriefly(attempt);
      }
    }
  }

 private:
  std::atomic<uint32_t> phase_{0};
  CShardedCounters counts_[2];
};

}  // namespace tk
