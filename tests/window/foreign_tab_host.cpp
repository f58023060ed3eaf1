// A second process for the window tests: puts a tab control of its own into
// a window of the test process, so that the test meets a child window that
// another process owns.
//
//   tolka2-foreign-tab PARENT EVENT
//
// PARENT is the parent window's handle in decimal, EVENT the name of an
// event set once the tab control holds its items. The control answers the
// registered message kForeignTabQuery: with wParam 0 the number of item
// messages that carry a pointer it has received since, with wParam 1 whether
// its item texts are still the ones it was given (1) or not (0). The program
// ends when the test process ends, or after a minute.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cwchar>

#include "foreign_tab_host.h"

namespace {

LONG g_pointerMessages = 0;

bool ItemsUnchanged(HWND tab) {
  for (int i = 0; i < 2; ++i) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    if (!DefSubclassProc(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) ||
        std::wcscmp(item.pszText, kForeignTabItems[i]) != 0)
      return false;
  }
  return true;
}

LRESULT CALLBACK CountingProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR query) {
  if (message == static_cast<UINT>(query)) return wParam == 0 ? g_pointerMessages : ItemsUnchanged(tab) ? 1 : 0;
  if (message == TCM_GETITEMA || message == TCM_GETITEMW || message == TCM_SETITEMA || message == TCM_SETITEMW)
    ++g_pointerMessages;
  return DefSubclassProc(tab, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[1], nullptr, 10)));
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);

  // No parent notification: the test is not pumping messages while it waits
  // for the control to be made.
  HWND tab = CreateWindowExW(WS_EX_NOPARENTNOTIFY, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 160, 4, 120, 40,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kForeignTabId)), nullptr, nullptr);
  if (tab == nullptr) return 3;
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kForeignTabItems[i]);
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  UINT query = RegisterWindowMessageW(kForeignTabQuery);
  SetWindowSubclass(tab, CountingProc, 1, query);

  DWORD testProcessId = 0;
  GetWindowThreadProcessId(parent, &testProcessId);
  HANDLE testProcess = OpenProcess(SYNCHRONIZE, FALSE, testProcessId);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (testProcess == nullptr || ready == nullptr) return 4;
  SetEvent(ready);
  CloseHandle(ready);

  const DWORD deadline = GetTickCount() + 60000;
  for (;;) {
    DWORD now = GetTickCount();
    if (static_cast<LONG>(deadline - now) <= 0) break;
    DWORD woken = MsgWaitForMultipleObjects(1, &testProcess, FALSE, deadline - now, QS_ALLINPUT);
    if (woken != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return 0;
      DispatchMessageW(&message);
    }
  }
  CloseHandle(testProcess);
  return 0;
}
