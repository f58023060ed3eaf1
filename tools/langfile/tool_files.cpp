/*
 * Loads whole files into memory, and writes results to a stream or a named file before checking
 * them against the library's read limit. WriteOutput picks the destination; WriteFileOutput exists
 * once per platform with the same signature, so the code after the platform blocks is shared. Both
 * versions refuse a directory, write devices and pipes in place, and otherwise fill a scratch
 * file, close it and move it over the target. Failures return false with a short phrase in
 * problem.
 */
#include "tool_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

#include "dictionary/parser.h"
#include "source_map.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tklang {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& problem) {
  fs::path name = fs::u8path(path);
  std::error_code error;
  // Checked before opening, because some systems let a directory be opened as a stream.
  if (fs::is_directory(name, error)) {
    problem = "is a directory";
    return false;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    // Asked only after a failed open, to tell a missing file from an unreadable one.
    problem = fs::exists(name, error) ? "cannot be read" : "does not exist";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    problem = "cannot be read";
    return false;
  }
  return true;
}

namespace {

// Tries at a free scratch name. Only a name already taken uses up a try; another error ends the
// attempt at once.
constexpr int kNameAttempts = 100;

// ".k3J9aZ.tmp": the end of a scratch file's name beside its target.
std::string ScratchSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string suffix = ".";
  // sizeof counts the closing NUL, so one is taken off: the index runs from 0 to 61 over 62
  // characters, and six of them give about 57 billion names.
  for (int i = 0; i < 6; ++i) suffix += kLetters[device() % (sizeof kLetters - 1)];
  return suffix + ".tmp";
}

#ifdef _WIN32

// The first call measures, the second converts. The length is passed explicitly, so no closing NUL
// is counted; empty text measures 0 and gives an empty string.
std::wstring Wide(const std::string& text) {
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
  return wide;
}

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return "cannot be written (access denied)";
    case ERROR_PATH_NOT_FOUND: return "cannot be written (no such folder)";
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return "cannot be written (the disk is full)";
    case ERROR_SHARING_VIOLATION: return "cannot be written (another program has it open)";
    default: return "cannot be written (error " + std::to_string(error) + ")";
  }
}

// Owns one handle. Close marks it invalid, so the destructor does nothing after an explicit Close;
// copying is deleted because two owners would close the same handle.
class CHandle {
 public:
  explicit CHandle(HANDLE handle) : handle_(handle) {}
  ~CHandle() { Close(); }
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  bool Close() {
    // Having nothing to close counts as success.
    bool closed = !Valid() || CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes
    // at least three calls.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// The name the data goes to: where the links lead, for an existing file.
std::wstring FinalName(const std::wstring& name) {
  // Access 0 is enough to ask for the name, and the wide sharing avoids conflicts with programs
  // that have the file open.
  CHandle file(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return name;
  // Without a buffer the result is the size needed, closing NUL included.
  DWORD units = GetFinalPathNameByHandleW(file.Get(), nullptr, 0, FILE_NAME_NORMALIZED);
  if (units == 0) return name;
  std::wstring final(units, L'\0');
  units = GetFinalPathNameByHandleW(file.Get(), &final[0], units, FILE_NAME_NORMALIZED);
  // On success the length excludes the NUL and so is below the buffer size; a larger value means
  // the name no longer fits. The name as given then serves.
  if (units == 0 || units >= final.size()) return name;
  final.resize(units);
  return final;
}

// A device or a pipe ("NUL", "CON", "\\.\pipe\..."), written where it is.
bool IsStream(const std::wstring& name) {
  CHandle file(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // A name that cannot be opened, such as one for a new file, takes the scratch file route.
  if (!file.Valid()) return false;
  DWORD type = GetFileType(file.Get());
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool WriteInPlace(const std::wstring& name, const std::string& bytes, std::string& problem) {
  CHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  // Closes explicitly so that a failure to close is reported too, which the destructor could not
  // do.
  if (!file.Valid() || !WriteAll(file.Get(), bytes) || !file.Close()) {
    problem = Reason(GetLastError());
    return false;
  }
  return true;
}

bool WriteFileOutput(const std::string& path, const std::string& bytes, std::string& problem) {
  std::wstring requested = Wide(path);
  DWORD attributes = GetFileAttributesW(requested.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    problem = "is a directory";
    return false;
  }
  if (IsStream(requested)) return WriteInPlace(requested, bytes, problem);
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  std::wstring target = exists ? FinalName(requested) : requested;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::wstring scratch = target + Wide(ScratchSuffix());
    // CREATE_NEW fails on a name in use, so no existing file is overwritten. Share mode 0 keeps
    // other programs out until the handle is closed.
    CHandle file(CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      problem = Reason(error);
      return false;
    }
    bool written = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
    // Saved now, because closing the handle may change the last error.
    DWORD error = GetLastError();
    // Close stands first so that it runs even after a failed write: the unshared handle would
    // block the replacing, moving and deleting below.
    written = file.Close() && written;
    // ReplaceFileW keeps the target's attributes and security; a new name
    // only needs the move.
    if (written && exists &&
        ReplaceFileW(target.c_str(), scratch.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
      return true;
    // Also reached when ReplaceFileW fails on an existing target.
    if (written &&
        MoveFileExW(scratch.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    if (written) error = GetLastError();
    DeleteFileW(scratch.c_str());
    problem = Reason(error);
    return false;
  }
  problem = "cannot be written (no free name for the file beside it)";
  return false;
}

#else  // POSIX

std::string Reason(int error) { return std::string("cannot be written (") + std::strerror(error) + ")"; }

// Owns one file descriptor under the same rules as the handle class of the Windows branch; -1
// marks it closed.
class CDescriptor {
 public:
  explicit CDescriptor(int fd) : fd_(fd) {}
  ~CDescriptor() { Close(); }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  bool Valid() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  bool Close() {
    bool closed = fd_ < 0 || close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before anything was written, so the same piece is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// Follows symbolic links to the name the data goes to, which may not exist yet.
bool FollowLinks(std::string& path, std::string& problem) {
  // The bound ends a circle of links, which is reported as ELOOP.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    // A name lstat cannot find ends the walk with success: it is the file to be created.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    // A reported size of 12 gives a buffer of 13 bytes, and a size of 0 one of 256.
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t length = readlink(path.c_str(), &target[0], target.size());
    if (length < 0) {
      problem = Reason(errno);
      return false;
    }
    target.resize(static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    // A relative link counts from the folder that holds it: "out/a" pointing to "b" becomes
    // "out/b".
    if (target.empty() || target[0] != '/') target = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + target;
    path = target;
  }
  problem = Reason(ELOOP);
  return false;
}

bool WriteInPlace(const std::string& path, const std::string& bytes, std::string& problem) {
  // Without O_CREAT or O_TRUNC, only something that exists is opened; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  CDescriptor file(open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!file.Valid() || !WriteAll(file.Get(), bytes) || !file.Close()) {
    problem = Reason(errno);
    return false;
  }
  return true;
}

bool WriteFileOutput(const std::string& path, const std::string& bytes, std::string& problem) {
  std::string target = path;
  // Resolved first, since rename would replace the link itself, not the file it leads to.
  if (!FollowLinks(target, problem)) return false;
  struct stat existing;
  bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    problem = "is a directory";
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) return WriteInPlace(target, bytes, problem);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // Beside the target, so that both names are normally on one file system, as rename requires.
    std::string scratch = target + ScratchSuffix();
    // O_EXCL refuses a name in use. The umask narrows 0666, which stands for a new file; an
    // existing target's mode is set below.
    CDescriptor file(open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.Valid()) {
      if (errno == EEXIST) continue;
      problem = Reason(errno);
      return false;
    }
    bool written = true;
    if (exists) {
      // The owner first: a change of owner clears the set-id bits.
      if (fchown(file.Get(), existing.st_uid, existing.st_gid) != 0) {
        // Not permitted unless root; the group alone may still be.
        (void)!fchown(file.Get(), static_cast<uid_t>(-1), existing.st_gid);
      }
      // The mask keeps the permission, set-id and sticky bits and drops the file type. If this
      // fails, no data is written and the scratch file is removed.
      written = fchmod(file.Get(), existing.st_mode & 07777) == 0;
    }
    // Synced before the rename, so that the target's name does not reach data still unwritten
    // after a crash.
    written = written && WriteAll(file.Get(), bytes) && fsync(file.Get()) == 0;
    // Kept before close and unlink can overwrite errno.
    int error = errno;
    written = file.Close() && written;
    if (written && rename(scratch.c_str(), target.c_str()) == 0) return true;
    if (written) error = errno;
    unlink(scratch.c_str());
    problem = Reason(error);
    return false;
  }
  problem = "cannot be written (no free name for the file beside it)";
  return false;
}

#endif

}  // namespace

namespace {

// Counts the pairs that end at or beyond `limit` and finds the first of them.
class CPairsBeyond final : public tk::CParseConsumer {
 public:
  explicit CPairsBeyond(uint32_t limit) : limit_(limit) {}
  void OnPair(const tk::CParsedPair& pair) override {
    ++all;
    // The limit is the first offset not read: with a limit of 100, a pair ending at 99 is loaded
    // and one ending at 100 is not.
    if (pair.valueEnd < limit_) return;
    if (beyond++ == 0) firstStart = pair.keyStart;
  }
  // Nothing is collected here; the caller looks at the parse result instead.
  void OnError(const tk::CParseError&) override {}

  size_t all = 0;
  size_t beyond = 0;
  uint32_t firstStart = 0;

 private:
  uint32_t limit_;
};

}  // namespace

void WarnBeyondReadLimit(const std::string& path, std::string_view bytes, CDiagnostics& diagnostics) {
  // The library takes the low 32 bits of the size and reads at most the limit.
  size_t seen = std::min<size_t>(static_cast<uint32_t>(bytes.size()), kLibraryReadLimit);
  // Data within the limit needs no warning, and sizes beyond 32 bits are left out because the
  // parser takes a 32-bit length.
  if (seen == bytes.size() || bytes.size() > UINT32_MAX) return;
  // A pair is loaded when its closing quotation mark lies within what is read.
  CPairsBeyond pairs(static_cast<uint32_t>(seen));
  // A copy, because the parser is given a writable pointer and one byte more than the data.
  std::string scratch(bytes);
  scratch.push_back('\0');  // the parser may look at the byte after the data
  // Text that does not parse gets no warning from here.
  if (!tk::ParseLanguageBytes(&scratch[0], static_cast<uint32_t>(bytes.size()), pairs).ok()) return;
  if (pairs.beyond == 0) return;  // only comments lie beyond
  // A byte order mark takes up three bytes, which the source map is told to start after.
  uint32_t firstByte = tk::StartsWithByteOrderMark(bytes.data(), static_cast<uint32_t>(bytes.size())) ? 3 : 0;
  tkcheck::CSourceMap map(bytes, firstByte);
  diagnostics.At(path, CSourcePosition{map.LineOf(pairs.firstStart), 1}, Severity::kWarning,
                 std::to_string(bytes.size()) + " bytes, of which the library reads the first " +
                     std::to_string(seen) + (seen == kLibraryReadLimit ? " (16 MiB)" : "") + ": this entry and every one after it (" + std::to_string(pairs.beyond) +
                     " of " + std::to_string(pairs.all) + ") will not be loaded");
}

bool WriteOutput(const std::string& path, const std::string& bytes, std::ostream& out, CDiagnostics& diagnostics,
                 std::string& problem) {
  bool toStream = path.empty() || path == "-";
  if (toStream) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes out buffered bytes so that a write error shows in the stream's state before it is
    // tested.
    out.flush();
    if (!out) problem = "cannot write to the standard output";
  }
  if (toStream ? !out : !WriteFileOutput(path, bytes, problem)) return false;
  // Runs only after a successful write, and its warning does not change the result.
  WarnBeyondReadLimit(toStream ? "-" : path, bytes, diagnostics);
  return true;
}

}  // namespace tklang
