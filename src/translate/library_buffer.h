// Library-owned buffers: blocks of the general allocator with an 8-byte
// header (a fixed tag and the payload size) in front of the payload that the
// host holds. A process-wide count tracks how many are live.
#pragma once

#include <cstdint>

#include "../platform/kernel.h"

namespace tk {

constexpr uint32_t kBufferTag = 0x46424B54;  // "TKBF"
constexpr int32_t kMaxLiveBuffersForCompat = 10;

struct CBufferHeader {
  uint32_t magic;
  int32_t payloadSize;
};
static_assert(sizeof(CBufferHeader) == 8, "the header is 8 bytes");

// Allocates a buffer of `payloadSize` bytes; false (nothing written) for a
// null `bufferOut`, a negative size or exhausted memory.
bool AllocateLibraryBuffer(void** bufferOut, int32_t payloadSize) noexcept;
// Zeroes and releases a buffer; false for a block without the tag.
bool FreeLibraryBuffer(void* buffer) noexcept;
int32_t LiveBufferCount() noexcept;

// A new buffer holding the first `n` bytes (units) of `text` and a zero;
// null when `text` is null or memory ran out.
char* CopyToBuffer(const char* text, int32_t n) noexcept;
WCHAR* CopyToBufferW(const WCHAR* text, int32_t n) noexcept;

}  // namespace tk
