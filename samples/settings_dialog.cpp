/*
 * Builds the modeless settings dialog, fills it with built-in texts and sample data, and applies a
 * language to it. Creating the dialog runs WM_INITDIALOG, which sets the texts in their ANSI form;
 * ApplyLanguage is then called on the finished window and its menu. A language command is not
 * carried out here: the dialog procedure posts it to the thread's queue, and the message loop
 * destroys this dialog and creates another.
 */
#include "settings_dialog.h"

#include <commctrl.h>

#include <vector>

#include "built_in_texts.h"
#include "resource.h"

namespace {

// The controls of each tab page, in the order of the tabs.
const std::vector<int> kPages[] = {
    {IDC_SCHEDULE_GROUP, IDC_DAILY, IDC_WEEKLY, IDC_MONTHLY, IDC_COMPRESS, IDC_VERIFY, IDC_HIDDEN,
     IDC_NAME_LABEL, IDC_NAME, IDC_CHECK_LABEL, IDC_CHECK_RESULT, IDC_RECENT_LABEL, IDC_RECENT,
     IDC_COLD_NOTE, IDC_SUMMARY, IDC_GUIDE, IDC_APPLY_HINT},
    {IDC_FOLDERS_LABEL, IDC_FOLDERS, IDC_ADD, IDC_REMOVE},
    {IDC_VERSION, IDC_ABOUT_TEXT},
};

// The paged controls are looked up as children of the dialog, not of the tab control, so changing
// tabs means showing one list and hiding the others. The page is an index into kPages, and
// AddTab's positions must follow the same order.
void ShowPage(HWND dialog, int page) {
  int index = 0;
  for (const std::vector<int>& controls : kPages) {
    for (int id : controls) ShowWindow(GetDlgItem(dialog, id), index == page ? SW_SHOW : SW_HIDE);
    ++index;
  }
}

void AddTab(HWND tabs, int position, const char* builtIn) {
  // Tab texts are built-in strings like any other: inserted as ANSI text.
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(builtIn);
  SendMessageA(tabs, TCM_INSERTITEMA, position, reinterpret_cast<LPARAM>(&item));
}

void FillLists(HWND dialog) {
  // File and folder names are the user's data: no language translates them.
  for (const wchar_t* name : {L"2026-12-20 photos.zip", L"2026-12-13 photos.zip", L"2026-12-06 photos.zip"})
    SendDlgItemMessageW(dialog, IDC_RECENT, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  for (const wchar_t* name : {L"C:\\Users\\ada\\Pictures", L"D:\\Scans", L"E:\\Camera\\DCIM"})
    SendDlgItemMessageW(dialog, IDC_FOLDERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SetDlgItemTextW(dialog, IDC_NAME, L"Holiday photos");
}

// Texts assembled at run time from a translated format string.
void ShowFormattedTexts(HWND dialog, const Language& language) {
  // wsprintfW writes at most 1024 characters including the null, which is the size of this buffer.
  wchar_t text[1024];
  // The built-in format gives "11 of 12 archives are up to date."; the arguments are taken in
  // order, so a translated format must keep both %d.
  wsprintfW(text, language.Translate(texts::kSummaryFormat).c_str(), 11, 12);
  SetDlgItemTextW(dialog, IDC_SUMMARY, text);
  wsprintfW(text, language.Translate(texts::kVersionFormat).c_str(), L"1.0", 3);
  SetDlgItemTextW(dialog, IDC_VERSION, text);
}

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND tabs = GetDlgItem(dialog, IDC_TABS);
      AddTab(tabs, 0, texts::kTabGeneral);
      AddTab(tabs, 1, texts::kTabFolders);
      AddTab(tabs, 2, texts::kTabAbout);
      SetWindowTextA(dialog, texts::kCaption);
      SetDlgItemTextA(dialog, IDC_CHECK_RESULT, texts::kCheckResult);
      // Clears every radio button in the id range before checking the weekly one, so the ids of
      // the group must lie between the first two.
      CheckRadioButton(dialog, IDC_DAILY, IDC_MONTHLY, IDC_WEEKLY);
      CheckDlgButton(dialog, IDC_COMPRESS, BST_CHECKED);
      CheckDlgButton(dialog, IDC_VERIFY, BST_CHECKED);
      FillLists(dialog);
      CheckMenuRadioItem(GetMenu(dialog), IDM_SIZE_SMALL, IDM_SIZE_LARGE, IDM_SIZE_MEDIUM, MF_BYCOMMAND);
      ShowPage(dialog, 0);
      // TRUE lets the system give the keyboard focus to the first control that can take it.
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      // Texts on the tab's page share the page's background; the read-only
      // edit keeps its grey.
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_CHECK_RESULT) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      // For this message the brush itself is the return value. It is a system brush, so nobody has
      // to delete it.
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // TCN_SELCHANGE arrives after the selection has moved, so TCM_GETCURSEL already answers with
      // the new page.
      if (header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE)
        ShowPage(dialog, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case IDM_EXIT:
          // A modeless dialog is ended with DestroyWindow; EndDialog is for modal ones.
          DestroyWindow(dialog);
          return TRUE;
        case IDM_REFRESH:
          RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
          return TRUE;
        case IDM_SIZE_SMALL:
        case IDM_SIZE_MEDIUM:
        case IDM_SIZE_LARGE:
          CheckMenuRadioItem(GetMenu(dialog), IDM_SIZE_SMALL, IDM_SIZE_LARGE, LOWORD(wParam), MF_BYCOMMAND);
          return TRUE;
        case IDM_TOOLBAR:
        case IDM_STATUS_BAR: {
          HMENU menu = GetMenu(dialog);
          UINT state = GetMenuState(menu, LOWORD(wParam), MF_BYCOMMAND);
          // Toggles the item: the tick in the menu is the only place where this state is kept.
          CheckMenuItem(menu, LOWORD(wParam), MF_BYCOMMAND | ((state & MF_CHECKED) ? MF_UNCHECKED : MF_CHECKED));
          return TRUE;
        }
        case IDM_LANG_BUILT_IN:
        case IDM_LANG_GERMAN:
        case IDM_LANG_HEBREW:
          // Posted to the thread, not to the dialog, because the dialog is destroyed while the
          // command is handled. The message loop recognises it by its null window handle.
          PostThreadMessageW(GetCurrentThreadId(), kSwitchLanguageMessage, LOWORD(wParam), 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      // Ends the message loop when the user closes the dialog. During a language switch the loop
      // takes this WM_QUIT out of the queue again before it shows the next dialog.
      PostQuitMessage(0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

HWND CreateSettingsDialog(HINSTANCE instance) {
  return CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), nullptr, SettingsProc, 0);
}

LanguageResults ApplyLanguage(HWND dialog, const Tolka2Api& api, const Language& language) {
  LanguageResults results;
  if (!language.IsBuiltIn()) {
    results.dialog = api.TranslateDialogW(language.Index(), dialog);
    HMENU menu = GetMenu(dialog);
    results.menu = api.TranslateMenuW(language.Index(), menu);
    // A changed menu bar is not redrawn by itself.
    DrawMenuBar(dialog);
  }
  // Needed for the built-in language too: Translate then returns the format itself, and the two
  // controls still get their numbers.
  ShowFormattedTexts(dialog, language);
  if (language.RightToLeft()) {
    results.layout = api.SetDialogLayout(dialog, 1);
    // Position and size stay as they are; SWP_FRAMECHANGED makes the window work out its frame
    // again for the new layout.
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return results;
}

void MarkLanguage(HWND dialog, UINT command) {
  CheckMenuRadioItem(GetMenu(dialog), IDM_LANG_BUILT_IN, IDM_LANG_HEBREW, command, MF_BYCOMMAND);
}
