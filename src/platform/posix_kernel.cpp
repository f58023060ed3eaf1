// POSIX stand-in for the Windows kernel services (see posix_kernel.h).
#include "posix_kernel.h"
#include "process_barrier.h"

#include <fcntl.h>
#include <linux/membarrier.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#ifdef TOLKA2_FAULT_INJECTION
#include "fault_injection.h"
#endif

namespace {

thread_local DWORD t_lastError = 0;

// Process heap: one fixed token stands for the heap handle.
char g_processHeapToken;

struct PosixFile {
  int descriptor;
};

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

// ---------------------------------------------------------------- locks

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void DeleteCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_destroy(&section->mutex); }
void EnterCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_lock(&section->mutex); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_unlock(&section->mutex); }

// ---------------------------------------------------------------- threads

DWORD GetCurrentProcessorNumber() {
  int cpu = sched_getcpu();
  return cpu < 0 ? 0 : static_cast<DWORD>(cpu);
}

BOOL SwitchToThread() { return sched_yield() == 0 ? TRUE : FALSE; }

namespace {

using tk::ProcessBarrier;

long Membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

// The cheapest barrier this kernel gives: the process's own expedited
// barrier (registered once), else the system-wide one (slow: it waits for
// every processor to pass a scheduling point), else, on a kernel without
// either, taking away a page's protection, which on x86 makes the kernel
// interrupt every processor that may hold the page's mapping, those running
// the process's threads among them.
ProcessBarrier ChooseBarrier() {
  long commands = Membarrier(MEMBARRIER_CMD_QUERY);
  if (commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
      Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0)
    return ProcessBarrier::kPrivateExpedited;
  if (commands > 0 && (commands & MEMBARRIER_CMD_GLOBAL) != 0) return ProcessBarrier::kGlobal;
  return ProcessBarrier::kPageProtection;
}

std::atomic<ProcessBarrier> g_barrier{ProcessBarrier::kUnchosen};
std::atomic<unsigned> g_barrierWord{0};

pthread_mutex_t g_barrierPageLock = PTHREAD_MUTEX_INITIALIZER;
volatile unsigned char* g_barrierPage = nullptr;

// False when no page can be had.
bool BarrierByPageProtection() {
  pthread_mutex_lock(&g_barrierPageLock);
  if (g_barrierPage == nullptr) {
    void* page = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) g_barrierPage = static_cast<volatile unsigned char*>(page);
  }
  bool done = false;
  if (g_barrierPage != nullptr) {
    const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* page = const_cast<unsigned char*>(g_barrierPage);
    // Mapped in on this processor by the write, taken away from all.
    done = mprotect(page, size, PROT_READ | PROT_WRITE) == 0;
    if (done) {
      *g_barrierPage = static_cast<unsigned char>(*g_barrierPage + 1);
      done = mprotect(page, size, PROT_NONE) == 0;
    }
  }
  pthread_mutex_unlock(&g_barrierPageLock);
  return done;
}

}  // namespace

void FlushProcessWriteBuffers() {
  // The caller's own stores go first (a locked instruction; the system
  // calls below order the caller's accesses as well).
  g_barrierWord.fetch_add(1, std::memory_order_seq_cst);
  ProcessBarrier barrier = g_barrier.load(std::memory_order_acquire);
  if (barrier == ProcessBarrier::kUnchosen) {
    barrier = ChooseBarrier();
    g_barrier.store(barrier, std::memory_order_release);
  }
  if (barrier == ProcessBarrier::kPrivateExpedited && Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return;
  if (barrier != ProcessBarrier::kGlobal && BarrierByPageProtection()) return;
  // The system-wide barrier where the others failed.
  while (Membarrier(MEMBARRIER_CMD_GLOBAL) != 0 && errno == EINTR) {
  }
  g_barrierWord.fetch_add(1, std::memory_order_seq_cst);
}

namespace tk {
ProcessBarrier ProcessBarrierInUse() { return g_barrier.load(); }
#ifdef TOLKA2_FAULT_INJECTION
void faults::UseProcessBarrier(ProcessBarrier barrier) noexcept {
  if (barrier == ProcessBarrier::kPrivateExpedited) Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED);
  g_barrier.store(barrier);
}
#endif
}  // namespace tk

// ---------------------------------------------------------------- heap

HANDLE GetProcessHeap() { return &g_processHeapToken; }

LPVOID HeapAlloc(HANDLE heap, DWORD /*flags*/, SIZE_T bytes) {
  if (heap != &g_processHeapToken) return nullptr;
  // Windows refuses sizes no heap can hold (a negative count widened with its sign).
  if (bytes > static_cast<SIZE_T>(PTRDIFF_MAX) / 2) return nullptr;
#ifdef TOLKA2_FAULT_INJECTION
  if (tk::faults::ShouldFailAllocation()) return nullptr;
#endif
  return std::malloc(bytes == 0 ? 1 : bytes);
}

// Clang tells its sanitizers through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TOLKA2_CLANG_SANITIZER 1
#endif
#endif
#ifndef TOLKA2_CLANG_SANITIZER
#define TOLKA2_CLANG_SANITIZER 0
#endif

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes) {
  if (heap != &g_processHeapToken || memory == nullptr || (flags & HEAP_REALLOC_IN_PLACE_ONLY) == 0) return nullptr;
  if (bytes == 0 || bytes > malloc_usable_size(memory)) return nullptr;
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !TOLKA2_CLANG_SANITIZER
  // glibc shrinks a block where it is: a heap block is split, a mapped one
  // is remapped smaller at its address.
  return std::realloc(memory, bytes);
#else
  // Other allocators (the sanitizers' among them) may move the block.
  return nullptr;
#endif
}

BOOL HeapFree(HANDLE heap, DWORD /*flags*/, LPVOID memory) {
  if (heap != &g_processHeapToken) return FALSE;
  std::free(memory);
  return TRUE;
}

// ---------------------------------------------------------------- files

namespace {

// The path in UTF-8, zero-terminated, in a block of its own (the system's
// memory, as Windows uses its own for a path), or null when it cannot be
// had. Free it with std::free.
char* PathToUtf8(const WCHAR* path) {
  size_t units = 0;
  while (path[units] != 0) ++units;
  // At most three bytes per unit: a surrogate pair takes four for two.
  char* out = static_cast<char*>(std::malloc(units * 3 + 1));
  if (out == nullptr) return nullptr;
  char* next = out;
  for (const WCHAR* p = path; *p != 0; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      *next++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *next++ = static_cast<char>(0xC0 | (c >> 6));
      *next++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *next++ = static_cast<char>(0xE0 | (c >> 12));
      *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *next++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *next++ = static_cast<char>(0xF0 | (c >> 18));
      *next++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *next++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *next = 0;
  return out;
}

// Opens a regular file for reading without ever waiting. A FIFO without a
// writer, a terminal or a device can make open or read wait, and Windows
// has no FIFOs to load from, so anything but a regular file fails at once.
// Returns the descriptor, or -1 with the Windows error in `error`.
int OpenRegularFile(const char* path, DWORD& error) {
  struct stat info;
  // Looked at before opening, so that opening a device has no effect.
  if (::stat(path, &info) != 0) {
    error = errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = ERROR_ACCESS_DENIED;
    return -1;
  }
  // Non-blocking in case the path was replaced by something else since.
  int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return -1;
  }
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    error = ERROR_ACCESS_DENIED;
    return -1;
  }
  // Reads of a regular file never wait for a writer; the flag goes again.
  int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

PosixFile* AsFile(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<PosixFile*>(handle);
}

}  // namespace

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD /*shareMode*/, void* /*security*/,
                   DWORD disposition, DWORD /*flags*/, HANDLE /*templateFile*/) {
  if (path == nullptr || access != GENERIC_READ || disposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  char* utf8 = PathToUtf8(path);
  if (utf8 == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  DWORD error = 0;
  int descriptor = OpenRegularFile(utf8, error);
  std::free(utf8);
  if (descriptor < 0) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  PosixFile* file = static_cast<PosixFile*>(std::malloc(sizeof(PosixFile)));
  if (file == nullptr) {
    ::close(descriptor);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  file->descriptor = descriptor;
  return file;
}

DWORD GetFileType(HANDLE handle) {
  PosixFile* file = AsFile(handle);
  struct stat info;
  if (file == nullptr || ::fstat(file->descriptor, &info) != 0) return FILE_TYPE_UNKNOWN;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return FILE_TYPE_DISK;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
  if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
  return FILE_TYPE_UNKNOWN;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  PosixFile* file = AsFile(handle);
  struct stat info;
  if (file == nullptr || size == nullptr || ::fstat(file->descriptor, &info) != 0) return FALSE;
  size->QuadPart = static_cast<LONGLONG>(info.st_size);
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* /*overlapped*/) {
  PosixFile* file = AsFile(handle);
  if (bytesRead != nullptr) *bytesRead = 0;
  if (file == nullptr || buffer == nullptr) return FALSE;
  ssize_t got;
  do {
    got = ::read(file->descriptor, buffer, bytesToRead);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return FALSE;
  if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(got);
#ifdef TOLKA2_FAULT_INJECTION
  // As Windows reports a message longer than the buffer: bytes delivered,
  // and failure.
  if (got > 0 && tk::faults::ShouldFailReadAfterDelivering()) {
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
#endif
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  PosixFile* file = AsFile(handle);
  if (file == nullptr) return FALSE;
  ::close(file->descriptor);
  std::free(file);
  return TRUE;
}
