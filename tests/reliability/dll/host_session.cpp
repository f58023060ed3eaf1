/*
 * Sets up the DLL under test and checks its state from outside. Files() writes the language files,
 * copies the DLL and installs the crash reports once; a CHostSession then loads the DLL, routes
 * its allocations and loads the languages in a fixed order that its index constants rely on.
 * ExpectUnchanged and LiveBuffers probe that state through the DLL's own calls, so they belong
 * after a failing run has ended, when allocations pass again. The noted walk point is global,
 * because the crash handlers have no other way to learn it.
 */
#include "host_session.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace tkfault {

// Some literals are split after a hex escape because the escape would swallow following hex
// digits: without the break, the f of "ffnen" or the 2 of "2 GB" would become part of the
// character code.
const char kCallsLanguage[] =
    "\"Open\" = \"\xC3\x96" "ffnen\"\n"
    "\"%d rejected\" = \"no placeholder\"\n"
    "\"Caf\xC3\xA9\" = \"Kaffee\"\n"
    "\"\xE2\x89\xA5" "2 GB\" = \"ab 2 GB\"\n"
    "\"Settings\" = \"Einstellungen\"\n"
    "\"&Cancel\" = \"&Abbrechen\"\n"
    "\"Remember\" = \"Merken\"\n"
    "\"Read only\" = \"Nur lesen\"\n"
    "\"Editable\" = \"Bearbeitbar\"\n"
    "\"First tab\" = \"Erste Karte\"\n"
    "\"Second tab\" = \"Zweite Karte\"\n"
    "\"&File\" = \"&Datei\"\n"
    "\"Recent\" = \"Zuletzt\"\n"
    "\"Deep\" = \"Tief\"\n"
    "\"&Help\" = \"&Hilfe\"\n";

namespace {

// -1 means no walk point has been noted yet, and the report then prints "-" for the mode.
std::atomic<int> g_walkMode{-1};
std::atomic<uint64_t> g_walkPoint{0};

// TerminateProcess ends the program without running destructors or exit handlers, which could hang
// or crash again in a damaged process. The report is flushed first for that reason, and the abort
// after it keeps the noreturn promise for the compiler.
[[noreturn]] void EndWithReport(const char* what) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  int mode = g_walkMode.load();
  std::fprintf(stderr, "%s in %s.%s at allocation %llu failing %s\n", what, test ? test->test_suite_name() : "?",
               test ? test->name() : "?", static_cast<unsigned long long>(g_walkPoint.load()),
               mode < 0 ? "-" : Describe(static_cast<FailureMode>(mode)));
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  std::abort();
}

// The text is built in a stack buffer, since the heap may be unusable after a crash. An access
// violation reads "crash (exception c0000005)".
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  char what[64];
  std::snprintf(what, sizeof(what), "crash (exception %08lx)",
                static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
  EndWithReport(what);
}

void ReportAbort(int) { EndWithReport("abort"); }

// For C:\t\run.exe the last separator is at index 4, so the first 5 characters are kept and the
// name follows them. With no separator, npos + 1 wraps to 0 and the name stands alone.
std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path, n);
  return program.substr(0, program.find_last_of(L"\\/") + 1) + name;
}

struct CThreadCalls {
  const CLoadedDll* dll;
  const wchar_t* stablePath;
  bool passed = false;
};

DWORD WINAPI CallFromAnotherThread(LPVOID parameter) {
  auto* calls = static_cast<CThreadCalls*>(parameter);
  const CLoadedDll& dll = *calls->dll;
  // The registry's lock: a load of a loaded path, and its release.
  int index = -1;
  // Loading a path that is already loaded must give its existing index, and the reset gives back
  // only this extra load. The index starts at -1 so that an unwritten result cannot pass for
  // kStable, which is 0.
  bool shared = dll.tkLoadLang(calls->stablePath, &index) == 1 && index == CHostSession::kStable &&
                dll.tkReset(index) == 1;
  // The languages' locks.
  wchar_t out[16];
  // The expected results count the terminator: "fest" is 4 characters and returns 5, "Öffnen" is 6
  // and returns 7.
  calls->passed = shared && dll.tkTranslateStrW(CHostSession::kStable, out, 16, "stable", 0) == 5 &&
                  dll.tkTranslateStrW(CHostSession::kCalls, out, 16, "Open", 0) == 7 &&
                  dll.tkTranslateStrW(CHostSession::kEmptyKey, out, 16, "Open", 0) == 7;
  return 0;
}

// The call's count includes the terminator, so a result of 5 yields the 4 characters of "fest".
// Zero or a negative result yields an empty string.
std::wstring Translated(const CLoadedDll& dll, int index, const char* text) {
  wchar_t out[64];
  int n = dll.tkTryTranslateStrW(index, out, 64, text, 0);
  return n > 0 ? std::wstring(out, static_cast<size_t>(n) - 1) : std::wstring();
}

}  // namespace

CHostFiles::CHostFiles()
    : stable(dir.WriteWide("stable.lang", "\"stable\" = \"fest\"\n")),
      calls(dir.WriteWide("calls.lang", kCallsLanguage)),
      emptyKey(dir.WriteWide("empty-key.lang", "\"Open\" = \"\xC3\x96" "ffnen\"\n\"\" = \"leer\"\n")),
      filler(dir.WriteWide("filler.lang", "\"filler\" = \"f\"\n")),
      dll(BesideThisProgram(L"tolka2.dll")),
      copy(tktest::WidePath(dir.path() / "tolka2-fresh.dll")) {
  // These modes keep Windows from stopping the test program at an error dialog that nobody would
  // answer.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(ReportCrash);
  std::signal(SIGABRT, ReportAbort);
  if (!CopyFileW(dll.c_str(), copy.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy tolka2.dll\n");
    std::abort();
  }
}

// The static is built on first use. SharedSession calls this before its own session is complete,
// so at exit that session is destroyed before the files.
const CHostFiles& Files() {
  static const CHostFiles files;
  return files;
}

CHostSession::CHostSession(const std::wstring& dllPath, bool leaveEmptySlot)
    : dll_(dllPath), allocators_(dll_.module()) {
  if (!dll_.ready()) {
    ADD_FAILURE() << "cannot load the DLL";
    return;
  }
  const CHostFiles& files = Files();
  int index = -1;
  EXPECT_EQ(dll_.tkLoadLang(files.stable.c_str(), &index), 1);
  EXPECT_EQ(index, kStable);
  EXPECT_EQ(dll_.tkLoadLang(files.calls.c_str(), &index), 1);
  EXPECT_EQ(index, kCalls);
  EXPECT_EQ(dll_.tkLoadLang(files.emptyKey.c_str(), &index), 1);
  EXPECT_EQ(index, kEmptyKey);
  // The filler takes slot 3 and is released again, so the next load meets a slot that was used and
  // emptied rather than one never used.
  if (leaveEmptySlot) {
    EXPECT_EQ(dll_.tkLoadLang(files.filler.c_str(), &index), 1);
    EXPECT_EQ(index, nextSlot());
    EXPECT_EQ(dll_.tkReset(index), 1);
  }
}

void CHostSession::ExpectUnchanged() const {
  EXPECT_EQ(Translated(dll_, kStable, "stable"), L"fest");
  EXPECT_EQ(Translated(dll_, kCalls, "Open"), L"\u00D6ffnen");
  // The key is passed with é as the single byte E9, while the language file spells it as the two
  // UTF-8 bytes C3 A9, so this lookup also depends on text conversion.
  EXPECT_EQ(Translated(dll_, kCalls, "Caf\xE9"), L"Kaffee");
  EXPECT_EQ(Translated(dll_, kEmptyKey, "Open"), L"\u00D6ffnen");
  wchar_t out[8];
  EXPECT_EQ(dll_.tkTranslateStrW(nextSlot(), out, 8, "x", 0), 0) << "a language took the next slot";

  // The probe needs a second thread, because a Windows critical section lets the thread that owns
  // it enter again and would hide a lock left taken.
  CThreadCalls calls{&dll_, Files().stable.c_str()};
  HANDLE thread = CreateThread(nullptr, 0, CallFromAnotherThread, &calls, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The thread works on `calls` in this stack frame, so returning after a timeout would leave it
  // with a dangling pointer; the process is ended instead.
  if (WaitForSingleObject(thread, 30000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "a lock was left taken: another thread cannot get through\n");
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  CloseHandle(thread);
  EXPECT_TRUE(calls.passed) << "another thread's calls failed";
}

// Takes buffers until the cap refuses one, then frees them. With none live, 11 calls succeed (at 0
// to 10 live) and 11 - 11 gives 0; with 2 live, 9 succeed and the result is 2. A result of 11
// means 11 or more, and -1 means that the cap never refused.
int CHostSession::LiveBuffers() const {
  void* taken[12];
  int n = 0;
  for (char* slot = nullptr; n < 12; ++n) {
    taken[n] = dll_.tkTranslateStrCompat(kStable, "stable", &slot);
    if (taken[n] == nullptr) break;
  }
  for (int i = 0; i < n; ++i) EXPECT_EQ(dll_.FreeBuffer(taken[i]), 1);
  return 11 - n;
}

CHostSession& SharedSession() {
  static CHostSession session(Files().dll, true);
  return session;
}

void NoteWalkPoint(FailureMode mode, uint64_t n) {
  g_walkMode.store(static_cast<int>(mode));
  g_walkPoint.store(n);
}

void ReportPoints(const std::string& walk, FailureMode mode, uint64_t points) {
  std::printf("%s, failing %s: %llu allocation points\n", walk.c_str(), Describe(mode),
              static_cast<unsigned long long>(points));
}

// The first conversion call only measures and the second fills the string. The explicit length
// means no terminator is counted or written. Empty text returns early because the Windows call
// treats a length of 0 as an error.
std::wstring FromCodePage(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Measures and then fills, as FromCodePage does; "Ö" is one wide character and becomes 2 bytes.
// For CP_UTF8 the last two arguments must be null.
std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace tkfault
