// How the POSIX stand-in's FlushProcessWriteBuffers reaches every processor
// that runs a thread of the process: chosen on its first call.
#pragma once

namespace tk {

enum class ProcessBarrier { kUnchosen, kPrivateExpedited, kGlobal, kPageProtection };

// The way in use, or kUnchosen before the first barrier.
ProcessBarrier ProcessBarrierInUse();

namespace faults {
// Test control (the test build only): the way every barrier from now on
// takes, whatever the kernel offers; kUnchosen lets the next one choose.
void UseProcessBarrier(ProcessBarrier barrier) noexcept;
}  // namespace faults

}  // namespace tk
