// What the walks share: the language files, a host session (the DLL loaded
// with its allocations routed and three languages loaded), the checks made
// after every failed call, and the walk over allocation points itself.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "failing_allocators.h"
#include "loaded_dll.h"
#include "test_support.h"

namespace tkfault {

// The keys and translations of the calls language that the window walks use.
extern const char kCallsLanguage[];

// Language files and the DLL's paths, made once per process.
struct CHostFiles {
  CHostFiles();
  tktest::TempDir dir;
  std::wstring stable;    // "stable" = "fest"
  std::wstring calls;     // kCallsLanguage
  std::wstring emptyKey;  // "Open" = "Öffnen" and an entry for the empty key
  std::wstring filler;
  std::wstring dll;       // tolka2.dll beside the test program
  std::wstring copy;      // a copy of it under another name, loaded afresh
};
const CHostFiles& Files();

// The DLL loaded with its allocations routed, the stable, calls and
// empty-key languages loaded as indices 0, 1 and 2, and, when asked, slot 3
// left empty by a released load.
class CHostSession {
 public:
  CHostSession(const std::wstring& dllPath, bool leaveEmptySlot);
  // Unloads the DLL while its frees are still counted.
  ~CHostSession() { dll_.Unload(); }
  CHostSession(const CHostSession&) = delete;
  CHostSession& operator=(const CHostSession&) = delete;

  const CLoadedDll& dll() const { return dll_; }
  const std::vector<std::string>& routed() const { return allocators_.routed(); }
  // The index the next load of a new path takes.
  int nextSlot() const { return 3; }
  static constexpr int kStable = 0;
  static constexpr int kCalls = 1;
  static constexpr int kEmptyKey = 2;

  // After a call that failed: the languages translate as loaded, the next
  // slot holds none, and another thread gets through the registry's and
  // the languages' locks.
  void ExpectUnchanged() const;
  // Library-owned buffers live now, read through the compatibility calls'
  // cap (they run while at most 10 are live).
  int LiveBuffers() const;

 private:
  CLoadedDll dll_;
  CFailingAllocators allocators_;
};

// The session most walks share, over tolka2.dll itself.
CHostSession& SharedSession();

// Where a walk is, for the report of a crash: a crash ends the test
// program at once with that report rather than waiting in a debugger.
void NoteWalkPoint(FailureMode mode, uint64_t n);

// Calls `attempt(n)` for n = 1, 2, ... until an attempt in which no
// allocation failed; `attempt` returns whether one did. Stops at the first
// point that fails a check. Returns the allocation points walked.
template <class Attempt>
uint64_t Walk(FailureMode mode, Attempt&& attempt) {
  constexpr uint64_t kLimit = 10000;
  for (uint64_t n = 1; n <= kLimit; ++n) {
    SCOPED_TRACE(std::string("allocation ") + std::to_string(n) + " failing " + Describe(mode));
    NoteWalkPoint(mode, n);
    bool fired = attempt(n);
    if (testing::Test::HasFailure() || !fired) return n - 1;
  }
  ADD_FAILURE() << "more than " << kLimit << " allocation points";
  return kLimit;
}

// The two modes, as parameters of a test.
inline const auto kBothModes = testing::Values(FailureMode::kOnce, FailureMode::kFromThenOn);
inline std::string ModeName(const testing::TestParamInfo<FailureMode>& info) {
  return info.param == FailureMode::kOnce ? "Once" : "FromThenOn";
}

void ReportPoints(const std::string& walk, FailureMode mode, uint64_t points);

std::wstring FromCodePage(const std::string& text, UINT codePage);
std::string ToUtf8(const std::wstring& text);

}  // namespace tkfault
