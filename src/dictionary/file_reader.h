// Reads the first bytes of a language file into a process-heap buffer.
#pragma once

#include <cstdint>

#include "../platform/kernel.h"

namespace tk {

// At most this many bytes of a language file are read.
constexpr uint32_t kMaxLanguageFileBytes = 0x1000000;  // 16 MiB

// A process-heap buffer holding the bytes read, plus one zero byte after
// them. Frees the buffer when it goes.
class CFileBytes {
 public:
  CFileBytes() noexcept = default;
  ~CFileBytes() { Release(); }
  CFileBytes(const CFileBytes&) = delete;
  CFileBytes& operator=(const CFileBytes&) = delete;

  // Opens `path` for reading (sharing it for reading only) and reads its
  // first min(size, 16 MiB) bytes; a pipe, a device or a file whose size
  // cannot be queried is read until it ends, up to 16 MiB. False when the
  // file cannot be opened, is empty, the buffer cannot be allocated, or
  // nothing could be read.
  bool Read(const WCHAR* path) noexcept;
  void Release() noexcept;
  // Keeps the first `bytes` bytes (below size()) and a zero byte after
  // them, giving the rest of the buffer back where the heap can shrink it
  // in place; otherwise the buffer stays as it is.
  void KeepFirst(uint32_t bytes) noexcept;

  char* data() noexcept { return data_; }
  uint32_t size() const noexcept { return size_; }
  // The file's full size as the system reported it; for a source without a
  // size, the bytes read.
  uint64_t fileSize() const noexcept { return fileSize_; }

 private:
  char* data_ = nullptr;
  uint32_t size_ = 0;
  uint64_t fileSize_ = 0;
};

}  // namespace tk
