/*
 * Fills a buffer with random bytes and reads a monotonic clock, each with one Windows and one
 * POSIX implementation; neither function keeps state between calls.
 */
#include "entropy.h"

#ifdef _WIN32
#define _CRT_RAND_S  // declares rand_s, which msvcrt.dll provides
#include <stdlib.h>

#include <cstring>

#include "kernel.h"
#else
#include <sys/random.h>
#include <time.h>

#include <cerrno>
#endif

namespace tk {

#ifdef _WIN32

bool FillRandom(void* bytes, std::size_t size) noexcept {
  unsigned char* out = static_cast<unsigned char*>(bytes);
  while (size > 0) {
    unsigned int word = 0;
    if (rand_s(&word) != 0) return false;
    // rand_s yields one word a turn: 10 bytes take copies of 4, 4 and 2.
    std::size_t n = size < sizeof word ? size : sizeof word;
    std::memcpy(out, &word, n);
    out += n;
    size -= n;
  }
  return true;
}

uint64_t MonotonicTicks() noexcept {
  LARGE_INTEGER counter;
  if (!QueryPerformanceCounter(&counter)) return GetTickCount64();
  return static_cast<uint64_t>(counter.QuadPart);
}

#else

bool FillRandom(void* bytes, std::size_t size) noexcept {
  unsigned char* out = static_cast<unsigned char*>(bytes);
  while (size > 0) {
    // Never waits for the pool to be ready at boot: a seed is wanted now.
    ssize_t got = getrandom(out, size, GRND_NONBLOCK);
    // A signal interrupted the call before it gave bytes, so it is retried; an unready pool ends
    // the fill instead.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

uint64_t MonotonicTicks() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // In nanoseconds: 2 s and 5 ns give 2000000005.
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

#endif

}  // namespace tk
