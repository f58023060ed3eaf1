// Test hook of the POSIX stand-in, in the test build of the library only: a
// function called with every block of the general allocator just before it
// is released.
#pragma once

namespace tk {

using ReleaseObserver = void (*)(void* block);
void SetReleaseObserver(ReleaseObserver observer) noexcept;

}  // namespace tk
