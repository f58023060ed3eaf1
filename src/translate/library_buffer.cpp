/*
 * Hands out blocks whose payload pointer lies 8 bytes past the start of the real allocation, so a
 * release steps back over the header to find the tag and the size. Allocation and release keep one
 * atomic count, which the compatibility calls read before they make another buffer. The copy
 * helpers allocate the same way, so their results are released the same way.
 */
#include "library_buffer.h"

#include <atomic>
#include <cstring>

#include "../platform/memory.h"

namespace tk {

namespace {

std::atomic<int32_t> g_liveBuffers{0};

CBufferHeader* HeaderOf(void* payload) noexcept {
  return reinterpret_cast<CBufferHeader*>(static_cast<char*>(payload) - sizeof(CBufferHeader));
}

// Zeroing that the compiler may not drop although the memory is freed next.
void ZeroBeforeRelease(void* memory, size_t bytes) noexcept {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
  for (size_t i = 0; i < bytes; ++i) p[i] = 0;
}

template <class Unit>
Unit* CopyUnits(const Unit* text, int32_t n) noexcept {
  if (text == nullptr || n < 0) return nullptr;
  // Computed in 64 bits, because the extra zero unit and the unit size could overflow 32: three
  // WCHARs need (3 + 1) * 2 = 8 bytes, but 0x7FFFFFFF of them need 0x100000000 and are refused.
  int64_t bytes = (static_cast<int64_t>(n) + 1) * static_cast<int64_t>(sizeof(Unit));
  if (bytes > 0x7FFFFFFF) return nullptr;
  void* buffer = nullptr;
  if (!AllocateLibraryBuffer(&buffer, static_cast<int32_t>(bytes))) return nullptr;
  Unit* units = static_cast<Unit*>(buffer);
  std::memcpy(units, text, static_cast<size_t>(n) * sizeof(Unit));
  units[n] = 0;
  return units;
}

}  // namespace

bool AllocateLibraryBuffer(void** bufferOut, int32_t payloadSize) noexcept {
  if (bufferOut == nullptr || payloadSize < 0) return false;
  void* block = AllocateGeneral(sizeof(CBufferHeader) + static_cast<size_t>(payloadSize));
  if (block == nullptr) return false;
  CBufferHeader* header = static_cast<CBufferHeader*>(block);
  header->magic = kBufferTag;
  header->payloadSize = payloadSize;
  *bufferOut = header + 1;
  g_liveBuffers.fetch_add(1);
  return true;
}

bool FreeLibraryBuffer(void* buffer) noexcept {
  if (buffer == nullptr) return true;
  CBufferHeader* header = HeaderOf(buffer);
  if (header->magic != kBufferTag) return false;
  ZeroBeforeRelease(buffer, static_cast<size_t>(header->payloadSize));
  FreeGeneral(header);
  // Reached only for a tagged block, so null and refused pointers leave the count alone.
  g_liveBuffers.fetch_sub(1);
  return true;
}

int32_t LiveBufferCount() noexcept { return g_liveBuffers.load(); }

char* CopyToBuffer(const char* text, int32_t n) noexcept { return CopyUnits(text, n); }
WCHAR* CopyToBufferW(const WCHAR* text, int32_t n) noexcept { return CopyUnits(text, n); }

}  // namespace tk
