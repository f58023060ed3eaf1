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

bool CFileBytes::Read(const WCHAR* path) noexcept {
  Release();
  if (path == nullptr) return false;
  CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;

  // The full 64-bit size, so that a file of over 4 GiB is capped and not
  // taken by the low half of its size.
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0) return false;
  fileSize_ = static_cast<uint64_t>(size.QuadPart);
  uint32_t wanted = fileSize_ > kMaxLanguageFileBytes ? kMaxLanguageFileBytes : static_cast<uint32_t>(fileSize_);

  char* buffer = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(wanted) + 1));
  if (buffer == nullptr) return false;
  data_ = buffer;

  // Read until the capped size is in or a read yields nothing.
  uint32_t got = 0;
  while (got < wanted) {
    DWORD chunk = 0;
    BOOL ok = ReadFile(file.get(), data_ + got, wanted - got, &chunk, nullptr);
    if (!ok || chunk == 0) break;
    got += chunk;
  }
  file.Close();
  if (got == 0) {
    Release();
    return false;
  }
  size_ = got;
  data_[got] = 0;
  return true;
}

}  // namespace tk
