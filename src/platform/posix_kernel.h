// A POSIX stand-in for the Windows kernel services that the string side of
// the library uses: the process heap, critical sections, reading files and
// the UTF-8 and code-page-1252 conversions. It behaves like Windows for every
// case the library relies on.
#pragma once

#include <pthread.h>
#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BOOLEAN;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int64_t LONGLONG;
typedef std::size_t SIZE_T;
typedef void* HANDLE;
typedef void* LPVOID;
typedef char CHAR;
typedef char16_t WCHAR;
typedef int32_t HRESULT;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define FILE_TYPE_UNKNOWN 0u
#define FILE_TYPE_DISK 1u
#define FILE_TYPE_CHAR 2u
#define FILE_TYPE_PIPE 3u

#define CP_ACP 0u
#define CP_UTF8 65001u

// WideCharToMultiByte: no look-alike for a character the code page lacks
// (the ANSI code page), and a surrogate without its partner refused (UTF-8).
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define WC_ERR_INVALID_CHARS 0x00000080u

#define S_OK static_cast<HRESULT>(0)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)

#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_INVALID_FLAGS 1004u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_MORE_DATA 234u
#define ERROR_NOT_ENOUGH_MEMORY 8u

struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// The processor the calling thread runs on (0 when it cannot be told), and
// giving up the rest of the thread's time slice.
DWORD GetCurrentProcessorNumber();
BOOL SwitchToThread();
// A full memory barrier on every processor that runs a thread of the
// process, before it returns.
void FlushProcessWriteBuffers();

HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
// Only a block made smaller where it is (HEAP_REALLOC_IN_PLACE_ONLY, a size
// not above the block's), and only with glibc's own allocator, whose
// realloc never moves a block it shrinks. Anything else gives null and
// leaves the block as it was.
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);

// `path` is UTF-16; it is converted to UTF-8 to reach the file system. Only
// regular files are opened, and opening never waits.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, void* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// A regular file or a block device is a disk file, a FIFO or a socket a
// pipe, a character device a character file.
DWORD GetFileType(HANDLE file);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);
BOOL CloseHandle(HANDLE handle);

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceBytes,
                        WCHAR* output, int outputUnits);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceUnits,
                        char* output, int outputBytes, const char* defaultChar,
                        BOOL* usedDefaultChar);

DWORD GetLastError();
void SetLastError(DWORD error);
