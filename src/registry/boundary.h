// The exported boundary: every export forwards to the code that does the
// work inside one catch-all, so that no internal error reaches the host.
#pragma once

#include <tolka2.h>

namespace tk {

template <class Result, class Body>
Result CallGuarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace tk
