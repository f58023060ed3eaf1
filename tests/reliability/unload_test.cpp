// A host that loads the DLL as a plug-in: LoadLibraryW and FreeLibrary many
// times, with and without calls in between. The memory in use on the
// process's heaps must settle; a DLL that kept a block at each load would
// grow it by that block every cycle. The test links nothing of the library and finds the DLL
// beside itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"

namespace {

using LoadLang = int(WINAPI*)(const wchar_t*, int*);
using Reset = int(WINAPI*)(int);
using TranslateStrW = int(WINAPI*)(int, wchar_t*, int, const char*, int);
using TranslateStrCompat = char*(WINAPI*)(int, const char*, char**);
using FreeBufferCall = int(WINAPI*)(void*);
using SetTextDirection = int(WINAPI*)(HWND, int);

template <class Function>
Function Bound(HMODULE module, const char* name) {
  FARPROC address = GetProcAddress(module, name);
  EXPECT_NE(address, nullptr) << name;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// Bytes in use in the blocks of every heap of the process, where the
// runtime's allocator and the process heap keep what a DLL allocates. (Wine
// reports no private usage of its own; a kept block shows here whether or
// not its pages were touched.)
size_t HeapBytesInUse() {
  HANDLE heaps[256];
  DWORD count = GetProcessHeaps(256, heaps);
  EXPECT_GT(count, 0u);
  EXPECT_LE(count, 256u);
  size_t busy = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) busy += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return busy;
}

// One plug-in session: load the DLL, optionally use it, free it.
void Cycle(const std::wstring& languagePath, bool withCalls) {
  HMODULE module = LoadLibraryW(L"tolka2.dll");
  ASSERT_NE(module, nullptr);
  if (withCalls) {
    int index = -1;
    ASSERT_EQ(Bound<LoadLang>(module, "tkLoadLang")(languagePath.c_str(), &index), 1);
    wchar_t out[32];
    EXPECT_EQ(Bound<TranslateStrW>(module, "tkTranslateStrW")(index, out, 32, "Open", 0), 7);
    char* compat = nullptr;
    EXPECT_NE(Bound<TranslateStrCompat>(module, "tkTranslateStrCompat")(index, "Open", &compat), nullptr);
    EXPECT_EQ(Bound<FreeBufferCall>(module, "FreeBuffer")(compat), 1);
    EXPECT_EQ(Bound<SetTextDirection>(module, "tkSetTextDirection")(nullptr, 0), 0);
    // One reference stays: the unload must destroy the language.
    int again = -1;
    EXPECT_EQ(Bound<LoadLang>(module, "tkLoadLang")(languagePath.c_str(), &again), 1);
    EXPECT_EQ(Bound<Reset>(module, "tkReset")(index), 1);
  }
  ASSERT_TRUE(FreeLibrary(module));
  ASSERT_EQ(GetModuleHandleW(L"tolka2.dll"), nullptr) << "still loaded";
}

constexpr int kWarmUp = 40;
constexpr int kMeasured = 200;
// The smallest block a leaking DLL kept per cycle was about 19 KB; the
// growth allowed over all measured cycles is a tenth of one such block per
// cycle, enough for the heaps' own bookkeeping to settle.
constexpr size_t kAllowedGrowth = kMeasured * 19 * 1024 / 10;

void ExpectMemorySettles(bool withCalls) {
  ASSERT_EQ(GetModuleHandleW(L"tolka2.dll"), nullptr) << "the test must not link the DLL";
  tktest::TempDir dir;
  std::wstring path = dir.Write("unload.lang", "\"Open\" = \"\xC3\x96" "ffnen\"\n").wstring();
  for (int i = 0; i < kWarmUp; ++i) Cycle(path, withCalls);
  size_t before = HeapBytesInUse();
  for (int i = 0; i < kMeasured; ++i) Cycle(path, withCalls);
  size_t after = HeapBytesInUse();
  size_t growth = after > before ? after - before : 0;
  std::printf("%d cycles %s calls: heap bytes in use %zu -> %zu (%+lld)\n", kMeasured,
              withCalls ? "with" : "without", before, after,
              static_cast<long long>(after) - static_cast<long long>(before));
  EXPECT_LE(growth, kAllowedGrowth) << "about " << growth / kMeasured << " bytes kept per load";
}

TEST(Unload, LoadAndFreeReturnsItsMemory) { ExpectMemorySettles(false); }

TEST(Unload, LoadUseAndFreeReturnsItsMemory) { ExpectMemorySettles(true); }

}  // namespace
