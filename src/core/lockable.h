// CLockable owns one recursive critical section; CLockGuard takes it for a
// scope and releases it on every way out.
#pragma once

#include "../platform/kernel.h"

namespace tk {

class CLockable {
 public:
  CLockable() noexcept { InitializeCriticalSection(&section_); }
  ~CLockable() { DeleteCriticalSection(&section_); }
  CLockable(const CLockable&) = delete;
  CLockable& operator=(const CLockable&) = delete;

  void Lock() noexcept { EnterCriticalSection(&section_); }
  void Unlock() noexcept { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

class CLockGuard {
 public:
  explicit CLockGuard(CLockable& target) noexcept : target_(&target), locked_(0) {
    target_->Lock();
    locked_ = 1;
  }
  ~CLockGuard() { Release(); }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;

  void Release() noexcept {
    if (locked_ == 1) {
      target_->Unlock();
      locked_ = 0;
    }
  }

 private:
  CLockable* target_;
  int locked_;
};

}  // namespace tk
