// A dialog with a child window that another process owns: the tab control
// of the foreign tab host (foreign_tab_host.cpp), started as a second
// process that makes its control a child of the test's dialog.
#include <gtest/gtest.h>

#include <string>

#include "foreign_tab_host.h"
#include "language_file.h"
#include "window_support.h"

using tktest::LoadedLanguage;
using tkwin::DialogTemplate;
using tkwin::ScopedWindow;

namespace {

// Starts the host beside this program, with `parent`, and waits, pumping
// this thread's messages, until its control is in place. The host ends
// with the object.
class ForeignTabHost {
 public:
  explicit ForeignTabHost(HWND parent) {
    const std::wstring eventName = L"tolka2ForeignTab" + std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    if (ready == nullptr) return;
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program(self, length);
    program.erase(program.find_last_of(L'\\') + 1);
    program += L"tolka2_foreign_tab_host.exe";
    std::wstring commandLine = L"\"" + program + L"\" " +
                               std::to_wstring(reinterpret_cast<INT_PTR>(parent)) + L" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process_)) {
      ready_ = WaitPumping(ready);
    }
    CloseHandle(ready);
  }
  ~ForeignTabHost() {
    if (process_.hProcess == nullptr) return;
    PostThreadMessageW(process_.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  ForeignTabHost(const ForeignTabHost&) = delete;
  ForeignTabHost& operator=(const ForeignTabHost&) = delete;

  bool ready() const { return ready_; }
  DWORD processId() const { return process_.dwProcessId; }

 private:
  // True when `event` is set before the host ends or 20 seconds pass.
  bool WaitPumping(HANDLE event) {
    HANDLE handles[2] = {event, process_.hProcess};
    const DWORD deadline = GetTickCount() + 20000;
    for (;;) {
      DWORD now = GetTickCount();
      if (static_cast<LONG>(deadline - now) <= 0) return false;
      DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, deadline - now, QS_ALLINPUT);
      if (woken == WAIT_OBJECT_0) return true;
      if (woken != WAIT_OBJECT_0 + 2) return false;
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
  }

  PROCESS_INFORMATION process_{};
  bool ready_ = false;
};

TEST(ForeignWindows, ATabControlOfAnotherProcessIsSentNoItemMessages) {
  LoadedLanguage language("\"First tab\" = \"Erste Karte\"\n\"Second tab\" = \"Zweite Karte\"\n");
  DialogTemplate dialogTemplate(L"", WS_POPUP | WS_CAPTION, 0, 200, 60);
  dialogTemplate.Add(L"Static", L"First tab", 10, 0, 4, 4, 60, 10);
  dialogTemplate.Add(L"SysTabControl32", L"", 11, 0, 4, 20, 60, 30);
  ScopedWindow dialog(tkwin::CreateDialogFrom(dialogTemplate));
  ASSERT_NE(dialog.get(), nullptr);
  HWND ownTab = GetDlgItem(dialog.get(), 11);
  tkwin::AddTabItem(ownTab, L"Second tab");

  ForeignTabHost host(dialog.get());
  ASSERT_TRUE(host.ready());
  HWND foreignTab = GetDlgItem(dialog.get(), kForeignTabId);
  ASSERT_NE(foreignTab, nullptr);
  DWORD owner = 0;
  GetWindowThreadProcessId(foreignTab, &owner);
  ASSERT_EQ(owner, host.processId()) << "the child is another process's";
  const UINT query = RegisterWindowMessageW(kForeignTabQuery);
  ASSERT_EQ(SendMessageW(foreignTab, query, 0, 0), 0);

  ASSERT_EQ(tkTranslateDialogW(language.index(), dialog.get()), 1);
  EXPECT_EQ(SendMessageW(foreignTab, query, 0, 0), 0) << "item messages with this process's addresses";
  EXPECT_EQ(SendMessageW(foreignTab, query, 1, 0), 1) << "the foreign items changed";
  // The children of this process are translated as before.
  EXPECT_EQ(tkwin::WindowText(GetDlgItem(dialog.get(), 10)), L"Erste Karte");
  EXPECT_EQ(tkwin::TabItemText(ownTab, 0), L"Zweite Karte");
}

}  // namespace
