// What the fuzz targets share: a failed check that stops the run, the
// scratch file each process rewrites for every input, and output buffers of
// an exact size that cost no allocation.
#pragma once

#include <tolka2.h>

#include <fcntl.h>
#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tkfuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Require(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// One file per process, in memory where the system offers it, kept open
// and rewritten in place for each input.
class CScratchFile {
 public:
  explicit CScratchFile(const char* name) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/" + name + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    fd_ = mkstemp(path.data());
    if (fd_ < 0) Fail("cannot create the scratch file");
    path_ = path.data();
    for (char c : path_) widePath_ += static_cast<tkWideChar>(static_cast<unsigned char>(c));
  }
  ~CScratchFile() {
    close(fd_);
    unlink(path_.c_str());
  }
  CScratchFile(const CScratchFile&) = delete;
  CScratchFile& operator=(const CScratchFile&) = delete;

  void Write(const uint8_t* data, size_t size) const {
    size_t done = 0;
    while (done < size) {
      ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) Fail("cannot write the scratch file");
      done += static_cast<size_t>(n);
    }
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("cannot cut the scratch file");
  }
  const std::string& path() const { return path_; }
  const tkWideChar* widePath() const { return widePath_.c_str(); }

 private:
  int fd_ = -1;
  std::string path_;
  std::basic_string<tkWideChar> widePath_;
};

// A buffer of exactly n units, n up to kCapacity, without an allocation:
// the window ends where a poisoned tail begins and the storage in front of
// it is poisoned while it is open, so AddressSanitizer reports any access
// outside it (in front of it, to within its 8-byte granule).
template <class T, size_t kCapacity>
class CExactBuffer {
 public:
  CExactBuffer() { ASAN_POISON_MEMORY_REGION(storage_ + kCapacity, sizeof(T) * kTail); }
  ~CExactBuffer() { ASAN_UNPOISON_MEMORY_REGION(storage_, sizeof(storage_)); }
  CExactBuffer(const CExactBuffer&) = delete;
  CExactBuffer& operator=(const CExactBuffer&) = delete;

  T* Open(size_t n) {
    if (n > kCapacity) Fail("exact buffer too small");
    ASAN_UNPOISON_MEMORY_REGION(storage_, sizeof(T) * kCapacity);
    ASAN_POISON_MEMORY_REGION(storage_, sizeof(T) * (kCapacity - n));
    return storage_ + (kCapacity - n);
  }

 private:
  static constexpr size_t kTail = 64 / sizeof(T);
  static_assert(sizeof(T) * kCapacity % 8 == 0, "the window ends on a granule");
  alignas(8) T storage_[kCapacity + kTail];
};

}  // namespace tkfuzz
