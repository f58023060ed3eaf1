#include "file_reader.h"

namespace tk {

namespace {

class CFileHandle {
 public:
  explicit CFileHandle(HANDLE handle) noexcept : handle_(handle) {}
  ~CFileHandle() { Close(); }
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;
  bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const noexcept { return handle_; }
  void Close() noexcept {
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

}  // namespace

void CFileBytes::Release() noexcept {
  if (data_ != nullptr) HeapFree(GetProcessHeap(), 0, data_);
  data_ = nullptr;
  size_ = 0;
}

void CFileBytes::KeepFirst(uint32_t bytes) noexcept {
  if (data_ == nullptr || bytes >= size_) return;
  if (HeapReAlloc(GetProcessHeap(), HEAP_REALLOC_IN_PLACE_ONLY, data_, static_cast<SIZE_T>(bytes) + 1) == nullptr) return;
  size_ = bytes;
  data_[bytes] = 0;
}

bool CFileBytes::Read(const WCHAR* path) noexcept {
  Release();
  fileSize_ = 0;
  if (path == nullptr) return false;
  CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;

  // A file on disk is read for its size: the full 64-bit size, so that a
  // file of over 4 GiB is capped and not taken by the low half of its size.
  // A pipe or a device has no size to ask for, and neither has a file whose
  // size cannot be queried: those are read up to the cap until they end.
  uint32_t wanted = kMaxLanguageFileBytes;
  LARGE_INTEGER size;
  const bool sized = GetFileType(file.get()) == FILE_TYPE_DISK && GetFileSizeEx(file.get(), &size);
  if (sized) {
    if (size.QuadPart <= 0) return false;
    fileSize_ = static_cast<uint64_t>(size.QuadPart);
    if (fileSize_ < kMaxLanguageFileBytes) wanted = static_cast<uint32_t>(fileSize_);
  }

  char* buffer = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(wanted) + 1));
  if (buffer == nullptr) return false;
  data_ = buffer;

  // Read until the capped size is in or a read yields nothing. A read that
  // reports failure after delivering bytes keeps them, and ends the reading.
  uint32_t got = 0;
  while (got < wanted) {
    DWORD chunk = 0;
    BOOL ok = ReadFile(file.get(), data_ + got, wanted - got, &chunk, nullptr);
    got += chunk < wanted - got ? chunk : wanted - got;
    if (!ok || chunk == 0) break;
  }
  file.Close();
  if (got == 0) {
    Release();
    return false;
  }
  if (!sized) fileSize_ = got;
  size_ = got;
  data_[got] = 0;
  return true;
}

}  // namespace tk
