// ReleaseWatch: notes when one block of memory, a dictionary's, goes back
// to the allocator, through the library's release observer.
#pragma once

#include <atomic>

#include "platform/memory_observer.h"

namespace tktest {

class ReleaseWatch {
 public:
  explicit ReleaseWatch(const void* block) {
    Watched() = block;
    Released() = false;
    tk::SetReleaseObserver([](void* released) {
      if (released == Watched().load()) Released() = true;
    });
  }
  ~ReleaseWatch() {
    tk::SetReleaseObserver(nullptr);
    Watched() = nullptr;
  }
  ReleaseWatch(const ReleaseWatch&) = delete;
  ReleaseWatch& operator=(const ReleaseWatch&) = delete;

  bool released() const { return Released(); }

 private:
  // The observer is a plain function: what it watches lives here.
  static std::atomic<const void*>& Watched() {
    static std::atomic<const void*> watched{nullptr};
    return watched;
  }
  static std::atomic<bool>& Released() {
    static std::atomic<bool> released{false};
    return released;
  }
};

}  // namespace tktest
