// What the fuzz targets share: a failed check that stops the run, and the
// scratch file each process rewrites for every input.
#pragma once

#include <tolka2.h>

#include <fcntl.h>
#include <unistd.h>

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

// One file per process, in memory where the system offers it.
class CScratchFile {
 public:
  explicit CScratchFile(const char* name) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/" + name + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    int fd = mkstemp(path.data());
    if (fd < 0) Fail("cannot create the scratch file");
    close(fd);
    path_ = path.data();
    for (char c : path_) widePath_ += static_cast<tkWideChar>(static_cast<unsigned char>(c));
  }
  ~CScratchFile() { unlink(path_.c_str()); }
  CScratchFile(const CScratchFile&) = delete;
  CScratchFile& operator=(const CScratchFile&) = delete;

  void Write(const uint8_t* data, size_t size) const {
    int fd = open(path_.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) Fail("cannot open the scratch file");
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) Fail("cannot write the scratch file");
      done += static_cast<size_t>(n);
    }
    close(fd);
  }
  const std::string& path() const { return path_; }
  const tkWideChar* widePath() const { return widePath_.c_str(); }

 private:
  std::string path_;
  std::basic_string<tkWideChar> widePath_;
};

}  // namespace tkfuzz
