// Internal errors as values. A CStatus carries a Windows result code: S_OK,
// or the error (E_OUTOFMEMORY, E_INVALIDARG, E_FAIL) that stopped an
// operation. A CResult<T> is a value or the error that kept it from being
// made. Both are returned and checked on the way out; the exports turn an
// error into their failure result, so none reaches the host. Nothing here
// allocates or throws.
#pragma once

#include "../platform/kernel.h"

namespace tk {

class [[nodiscard]] CStatus {
 public:
  constexpr CStatus() noexcept = default;
  constexpr explicit CStatus(HRESULT code) noexcept : code_(code) {}

  constexpr bool ok() const noexcept { return code_ >= 0; }
  constexpr HRESULT code() const noexcept { return code_; }

 private:
  HRESULT code_ = S_OK;
};

template <class T>
class [[nodiscard]] CResult {
 public:
  constexpr CResult(T value) noexcept : value_(value) {}
  // `error` must be an error; a success passed here is taken as E_FAIL.
  constexpr CResult(CStatus error) noexcept : status_(error.ok() ? CStatus(E_FAIL) : error) {}

  constexpr bool ok() const noexcept { return status_.ok(); }
  constexpr CStatus status() const noexcept { return status_; }
  // The value; T{} after an error.
  constexpr T value() const noexcept { return value_; }
  constexpr T ValueOr(T failure) const noexcept { return ok() ? value_ : failure; }

 private:
  T value_{};
  CStatus status_;
};

}  // namespace tk
