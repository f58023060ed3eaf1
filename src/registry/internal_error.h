// The internal error: raised for an out-of-range position or exhausted memory
// inside a container, carrying a Windows result code. It never crosses the
// exported boundary.
#pragma once

#include "../platform/kernel.h"

namespace tk {

class CInternalError {
 public:
  explicit CInternalError(HRESULT code) noexcept : code_(code) {}
  HRESULT code() const noexcept { return code_; }

 private:
  HRESULT code_;
};

[[noreturn]] inline void RaiseInternalError(HRESULT code) { throw CInternalError(code); }

}  // namespace tk
