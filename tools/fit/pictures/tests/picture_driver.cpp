// Drives the pictures side as tolka2-fit does: the fixture's dialogs made
// hidden, translated with tolka2.dll (and mirrored for Hebrew), findings
// filled by hand, then a PNG of each, the menus' PNGs and the contact sheet.
// Beside them it writes what the checks need: check.txt with where each
// outline must be, a picture of each dialog taken from the screen while it
// is shown normally (the rendering the PNG must match), and the page's
// expected shape.
//
//   picture_driver FIXTURES OUT   writes OUT\check.txt and the pictures in
//                                 OUT\made\by\fit; exit status 0 when
//                                 every call succeeded
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fit_pictures.h"
#include "fixture_ids.h"
#include "tolka2.h"

namespace {

int g_failures = 0;

void Fail(const std::string& what) {
  std::fprintf(stderr, "picture_driver: %s\n", what.c_str());
  ++g_failures;
}

std::string Narrow(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

std::wstring Wide(const char* text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], size);
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

std::wstring WindowText(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  return text;
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The pixels of the screen over `area`, as a binary PPM; empty when they
// cannot be read.
std::string ScreenPpm(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BOOL copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  std::string file = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  const auto* pixel = static_cast<const unsigned char*>(bits);
  for (int i = 0; copied && i < width * height; ++i) {
    file += static_cast<char>(pixel[i * 4 + 2]);
    file += static_cast<char>(pixel[i * 4 + 1]);
    file += static_cast<char>(pixel[i * 4]);
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied ? file : std::string();
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The screen over `area` once what it shows has settled: two reads 50 ms
// apart that agree (a busy machine may paint a window late), within 5 s.
bool SaveSettledScreenPpm(const RECT& area, const std::wstring& path) {
  std::string file = ScreenPpm(area);
  for (int round = 0; round < 100; ++round) {
    PumpMessages();
    Sleep(50);
    std::string again = ScreenPpm(area);
    if (!again.empty() && again == file) break;
    file = std::move(again);
  }
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (file.empty() || out == nullptr) return false;
  bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

// Shows the dialog as a program would, at the screen's corner, lets the
// window manager paint and show it, and pictures the screen over it.
bool SaveShownDialog(HWND dialog, const std::wstring& path) {
  RECT before;
  GetWindowRect(dialog, &before);
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  for (int round = 0; round < 10; ++round) {
    PumpMessages();
    Sleep(50);
  }
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT area;
  GetWindowRect(dialog, &area);
  bool saved = SaveSettledScreenPpm(area, path);
  SetWindowPos(dialog, HWND_NOTOPMOST, before.left, before.top, 0, 0, SWP_NOSIZE | SWP_HIDEWINDOW | SWP_NOACTIVATE);
  return saved;
}

struct CLanguage {
  const char* name;  // "built-in" or the file's name
  bool rightToLeft;
  int index = -1;
};

// A finding for the control, as the measuring side would fill it.
tkfit::CFitFinding Finding(HWND dialog, int id, const char* kind, const char* idName, bool fits,
                           tkfit::FitSeverity severity, const CLanguage& language, int line) {
  HWND control = GetDlgItem(dialog, id);
  tkfit::CFitFinding finding;
  finding.severity = severity;
  finding.fits = fits;
  finding.kind = kind;
  finding.controlId = id;
  finding.idName = idName;
  RECT area;
  GetWindowRect(control, &area);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  finding.controlRect = area;
  finding.shown = WindowText(control);
  finding.neededWidth = 100 + id % 10;
  finding.availableWidth = 80;
  if (severity == tkfit::FitSeverity::kWarning) finding.languagePlace = std::string(language.name) + ":" + std::to_string(line) + ":1";
  finding.scriptPlace = "fixture.rc:" + std::to_string(line + 8);
  return finding;
}

// Where the outline of the control must be in the dialog's picture: its
// window rectangle on the screen, less the dialog's corner.
void NoteOutline(FILE* check, HWND dialog, int id, const tkfit::CFitRun& run, const char* colour) {
  RECT dialogArea, controlArea;
  GetWindowRect(dialog, &dialogArea);
  GetWindowRect(GetDlgItem(dialog, id), &controlArea);
  std::fprintf(check, "outline %s %ld %ld %ld %ld %s\n", Narrow(run.picture).c_str(), controlArea.left - dialogArea.left,
               controlArea.top - dialogArea.top, controlArea.right - dialogArea.left,
               controlArea.bottom - dialogArea.top, colour);
}

void PictureDialog(int dialogId, const char* scriptName, const CLanguage& language, const std::wstring& out,
                   FILE* check, std::vector<tkfit::CFitRun>& runs, HWND parent = nullptr) {
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialogId), parent, PlainDialogProc, 0);
  if (dialog != nullptr && parent != nullptr) SetWindowPos(dialog, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (dialog == nullptr) {
    Fail("cannot create dialog " + std::to_string(dialogId) + " (error " + std::to_string(GetLastError()) + ")");
    return;
  }
  std::wstring builtIn = WindowText(GetDlgItem(dialog, IDC_LAST_CHECK));
  if (language.index >= 0 && tkTranslateDialogW(language.index, dialog) != 1) Fail("tkTranslateDialogW failed");
  if (language.rightToLeft && tkSetDialogLayout(dialog, 1) != 1) Fail("tkSetDialogLayout failed");

  tkfit::CFitRun run;
  run.resourceName = L"#" + std::to_wstring(dialogId);
  // The page goes by a name that a file name cannot hold as it is.
  if (parent != nullptr) run.resourceName = L"Seite 1/\u00c4";
  run.scriptName = scriptName;
  run.language = language.name;
  run.rightToLeft = language.rightToLeft;
  if (language.rightToLeft) run.rtlReason = "--rtl";
  RECT client;
  GetClientRect(dialog, &client);
  run.clientSize = {client.right, client.bottom};
  const auto warning = tkfit::FitSeverity::kWarning, note = tkfit::FitSeverity::kNote;
  const auto translated = language.index >= 0 ? warning : note;
  run.findings.push_back(Finding(dialog, IDC_LAST_CHECK, "static", "IDC_LAST_CHECK", false, translated, language, 2));
  run.findings.back().builtIn = builtIn;
  run.findings.push_back(Finding(dialog, IDC_REMEMBER, "check box", "IDC_REMEMBER", true, translated, language, 3));
  if (dialogId == IDD_PLAIN) {
    run.findings.push_back(Finding(dialog, IDC_SAVE_ALL, "push button", "IDC_SAVE_ALL", false, translated, language, 4));
    run.findings.push_back(Finding(dialog, IDC_OPTIONS, "group box", "IDC_OPTIONS", false, note, language, 12));
    tkfit::CFitFinding unmeasured;
    unmeasured.measured = false;
    unmeasured.kind = "control of class FancyGrid";
    unmeasured.controlId = 1099;
    unmeasured.shown = L"Grid";
    run.findings.push_back(unmeasured);
  }

  RECT placeBefore, parentBefore = {};
  GetWindowRect(dialog, &placeBefore);
  if (parent != nullptr) GetWindowRect(parent, &parentBefore);
  std::string error;
  if (!tkfit::WriteDialogPicture(dialog, run, out, error)) {
    Fail("WriteDialogPicture(" + std::to_string(dialogId) + ", " + language.name + "): " + error);
  } else {
    RECT placeAfter;
    GetWindowRect(dialog, &placeAfter);
    if (IsWindowVisible(dialog)) Fail("the dialog is left shown");
    if (!EqualRect(&placeBefore, &placeAfter)) Fail("the dialog is left elsewhere");
    if ((GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) Fail("the dialog is left in front of the others");
    if (parent != nullptr) {
      RECT parentAfter;
      GetWindowRect(parent, &parentAfter);
      if ((GetWindowLongW(dialog, GWL_STYLE) & WS_VISIBLE) != 0) Fail("the page is left shown");
      if (IsWindowVisible(parent)) Fail("the page's window is left shown");
      if (!EqualRect(&parentBefore, &parentAfter)) Fail("the page's window is left elsewhere");
    }
    // The client area in the window's picture: the picture may be either.
    RECT clientArea;
    GetClientRect(dialog, &clientArea);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&clientArea), 2);
    std::fprintf(check, "frame %s %ld %ld %ld %ld %ld %ld\n", Narrow(run.picture).c_str(),
                 std::min(clientArea.left, clientArea.right) - placeAfter.left, clientArea.top - placeAfter.top,
                 std::max(clientArea.left, clientArea.right) - placeAfter.left, clientArea.bottom - placeAfter.top,
                 placeAfter.right - placeAfter.left, placeAfter.bottom - placeAfter.top);
    const char* lead = language.index >= 0 ? "red" : "orange";
    NoteOutline(check, dialog, IDC_LAST_CHECK, run, lead);
    if (dialogId == IDD_PLAIN) {
      NoteOutline(check, dialog, IDC_SAVE_ALL, run, lead);
      NoteOutline(check, dialog, IDC_OPTIONS, run, "orange");
    }
    NoteOutline(check, dialog, IDC_REMEMBER, run, "none");
    if (parent == nullptr && placeAfter.right - placeAfter.left <= GetSystemMetrics(SM_CXVIRTUALSCREEN) &&
        placeAfter.bottom - placeAfter.top <= GetSystemMetrics(SM_CYVIRTUALSCREEN)) {
      std::wstring truth = run.picture + L".shown.ppm";
      if (!SaveShownDialog(dialog, out + L"\\" + truth)) Fail("cannot picture the shown dialog");
      std::fprintf(check, "shown %s %s\n", Narrow(run.picture).c_str(), Narrow(truth).c_str());
    } else {
      // Larger than the screen, which cannot show it whole, or a page.
      std::fprintf(check, "whole %s\n", Narrow(run.picture).c_str());
    }
    for (const auto& finding : run.findings)
      if (!finding.fits || !finding.measured) std::fprintf(check, "finding %s\n", Narrow(finding.shown).c_str());
  }
  runs.push_back(run);
  DestroyWindow(dialog);
}

// The frame line of a picture: where the client area is in the window.
void NoteFrame(FILE* check, HWND dialog, const std::wstring& picture) {
  RECT place, clientArea;
  GetWindowRect(dialog, &place);
  GetClientRect(dialog, &clientArea);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&clientArea), 2);
  std::fprintf(check, "frame %s %ld %ld %ld %ld %ld %ld\n", Narrow(picture).c_str(),
               std::min(clientArea.left, clientArea.right) - place.left, clientArea.top - place.top,
               std::max(clientArea.left, clientArea.right) - place.left, clientArea.bottom - place.top,
               place.right - place.left, place.bottom - place.top);
}

void NoteOutlineIn(FILE* check, HWND dialog, int id, const std::wstring& picture, const char* colour) {
  tkfit::CFitRun named;
  named.picture = picture;
  NoteOutline(check, dialog, id, named, colour);
}

// The dialog as a program shows its tab's page (0: as it was made), on
// the screen, for the picture the page's PNG must match.
bool SaveShownPage(HWND dialog, int page, const std::wstring& path) {
  const int pages[2][2] = {{IDC_FIRST_LABEL, IDC_FIRST_BOX}, {IDC_SECOND_LABEL, IDC_SECOND_LIST}};
  HWND tabs = GetDlgItem(dialog, IDC_TABS);
  if (page > 0) {
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
    for (int p = 0; p < 2; ++p)
      for (int id : pages[p]) ShowWindow(GetDlgItem(dialog, id), p == page - 1 ? SW_SHOWNA : SW_HIDE);
  }
  bool saved = SaveShownDialog(dialog, path);
  SendMessageW(tabs, TCM_SETCURSEL, 0, 0);
  for (const auto& ids : pages)
    for (int id : ids) ShowWindow(GetDlgItem(dialog, id), SW_SHOWNA);
  return saved;
}

// A dialog with a tab control of two pages: a picture of it as made and
// one of each page, its tab selected and only its controls shown, each
// finding outlined on its page's picture.
void PictureTabPages(const CLanguage& language, const std::wstring& out, FILE* check,
                     std::vector<tkfit::CFitRun>& runs) {
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TABS), nullptr, PlainDialogProc, 0);
  if (dialog == nullptr) {
    Fail("cannot create the dialog with tab pages");
    return;
  }
  HWND tabs = GetDlgItem(dialog, IDC_TABS);
  const wchar_t* titles[] = {L"One", L"Two"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(titles[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  if (language.index >= 0 && tkTranslateDialogW(language.index, dialog) != 1) Fail("tkTranslateDialogW failed");
  if (language.rightToLeft && tkSetDialogLayout(dialog, 1) != 1) Fail("tkSetDialogLayout failed");

  tkfit::CFitRun run;
  run.resourceName = L"#" + std::to_wstring(IDD_TABS);
  run.scriptName = "IDD_TABS";
  run.language = language.name;
  run.rightToLeft = language.rightToLeft;
  const auto warning = tkfit::FitSeverity::kWarning;
  run.findings.push_back(Finding(dialog, IDC_FIRST_LABEL, "static", "IDC_FIRST_LABEL", false, warning, language, 20));
  run.findings.push_back(Finding(dialog, IDC_FIRST_BOX, "check box", "IDC_FIRST_BOX", true, warning, language, 21));
  run.findings.push_back(Finding(dialog, IDC_SECOND_LABEL, "static", "IDC_SECOND_LABEL", false, warning, language, 22));
  run.findings.push_back(Finding(dialog, IDC_NO_PAGE, "push button", "IDC_NO_PAGE", false, warning, language, 24));
  // The second page first: the pictures go by the tab items' order.
  std::vector<tkfit::CTabPage> pages = {{IDC_TABS, 2, {IDC_SECOND_LABEL, IDC_SECOND_LIST}},
                                        {IDC_TABS, 1, {IDC_FIRST_LABEL, IDC_FIRST_BOX}},
                                        {IDC_TABS, 3, {IDC_NO_PAGE}}};  // no third tab item: not pictured
  std::string error;
  if (!tkfit::WriteDialogPictures(dialog, run, pages, out, error)) {
    Fail("WriteDialogPictures(IDD_TABS, " + std::string(language.name) + "): " + error);
  } else if (run.pages.size() != 2 || run.pages[0].number != 1 || run.pages[1].number != 2 ||
             run.pages[0].title != L"One" || run.pages[1].title != L"Two" || run.pages[0].picture.empty() ||
             run.pages[1].picture.empty() || run.pages[0].picture == run.pages[1].picture ||
             run.pages[0].picture == run.picture) {
    Fail("the tab pages' pictures are not the two pages, in order, each a file of its own");
  } else {
    const int wantedPages[] = {0, 0, 1, -1};
    for (size_t i = 0; i < run.findings.size(); ++i)
      if (run.findings[i].page != wantedPages[i]) Fail("the finding " + Narrow(run.findings[i].shown) + " is on the wrong page");
    if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != 0) Fail("the tab control's selection is not put back");
    for (int id : {IDC_FIRST_LABEL, IDC_FIRST_BOX, IDC_SECOND_LABEL, IDC_SECOND_LIST, IDC_NO_PAGE})
      if ((GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) == 0) Fail("a page's control is left hidden");
    if (IsWindowVisible(dialog)) Fail("the dialog with tab pages is left shown");

    // Each finding outlined on its own page's picture and no other.
    const std::wstring pictures[] = {run.picture, run.pages[0].picture, run.pages[1].picture};
    const int outlined[] = {IDC_NO_PAGE, IDC_FIRST_LABEL, IDC_SECOND_LABEL};
    for (int p = 0; p < 3; ++p) {
      NoteFrame(check, dialog, pictures[p]);
      for (int id : outlined) NoteOutlineIn(check, dialog, id, pictures[p], id == outlined[p] ? "red" : "none");
      NoteOutlineIn(check, dialog, IDC_FIRST_BOX, pictures[p], "none");
      std::wstring truth = pictures[p] + L".shown.ppm";
      if (!SaveShownPage(dialog, p, out + L"\\" + truth)) Fail("cannot picture the shown page");
      std::fprintf(check, "shown %s %s\n", Narrow(pictures[p]).c_str(), Narrow(truth).c_str());
    }
    // The pages look different: their pictures test the pages shown.
    std::fprintf(check, "differ %s %s %s\n", Narrow(pictures[0]).c_str(), Narrow(pictures[1]).c_str(),
                 Narrow(pictures[2]).c_str());
    for (const auto& finding : run.findings)
      if (!finding.fits) std::fprintf(check, "finding %s\n", Narrow(finding.shown).c_str());
  }
  runs.push_back(run);
  DestroyWindow(dialog);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: picture_driver FIXTURES OUT\n");
    return 2;
  }
  const std::wstring fixtures = argv[1], out = argv[2];
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  std::vector<CLanguage> languages = {{"built-in", false}, {"de.lang", false}, {"he.lang", true}};
  for (CLanguage& language : languages) {
    if (std::string(language.name) == "built-in") continue;
    std::wstring path = fixtures + L"\\" + Wide(language.name);
    if (tkLoadLang(path.c_str(), &language.index) != 1) {
      Fail("cannot load " + Narrow(path));
      return 1;
    }
  }
  std::string error;
  if (!CreateDirectoryW(out.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    Fail("cannot make " + Narrow(out));
    return 1;
  }
  // Into a folder that the pictures side makes, parents and all.
  const std::wstring pictures = out + L"\\made\\by\\fit";
  FILE* check = _wfopen((out + L"\\check.txt").c_str(), L"wb");
  if (check == nullptr) {
    Fail("cannot write check.txt");
    return 1;
  }

  std::vector<tkfit::CFitRun> runs;
  for (const CLanguage& language : languages) {
    PictureDialog(IDD_PLAIN, "IDD_PLAIN", language, pictures, check, runs);
    PictureDialog(IDD_SERIF, "IDD_SERIF", language, pictures, check, runs);
  }
  PictureDialog(IDD_LARGE, "IDD_LARGE", languages[0], pictures, check, runs);
  PictureTabPages(languages[0], pictures, check, runs);
  PictureTabPages(languages[2], pictures, check, runs);
  // A page inside a hidden window of its own.
  HWND pageHost = CreateWindowExW(0, L"Static", L"Pages", WS_OVERLAPPEDWINDOW, 200, 150, 500, 250, nullptr, nullptr,
                                  nullptr, nullptr);
  PictureDialog(IDD_PAGE, "IDD_PAGE", languages[1], pictures, check, runs, pageHost);
  DestroyWindow(pageHost);

  // The menus, from the program's own file loaded as data, as tolka2-fit
  // loads the program it checks.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  HMODULE module = LoadLibraryExW(self, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) Fail("cannot load the program as data");
  for (const CLanguage& language : languages) {
    tkfit::CMenuLanguage menus;
    menus.language = language.name;
    menus.rightToLeft = language.rightToLeft;
    const int index = language.index;
    if (index >= 0) {
      menus.translate = [index](HMENU menu, std::string& why) {
        if (tkTranslateMenuW(index, menu) == 1) return true;
        why = "tkTranslateMenuW failed";
        return false;
      };
    }
    std::vector<std::string> problems;
    std::vector<tkfit::CFitRun> menuRuns = tkfit::WriteMenuPictures(module, menus, pictures, problems);
    for (const std::string& problem : problems) Fail(problem);
    if (menuRuns.size() != 2) Fail("WriteMenuPictures gave " + std::to_string(menuRuns.size()) + " runs, not 2");
    for (const auto& run : menuRuns) {
      // Frames: one for each pop-up menu of the bar.
      int popups = run.resourceName == L"#" + std::to_wstring(IDM_MAIN) ? 3 : 2;
      if (!run.isMenu) Fail("a menu's run is not marked as one");
      if (!run.picture.empty()) std::fprintf(check, "menu %s %d\n", Narrow(run.picture).c_str(), popups);
      runs.push_back(run);
    }
  }
  if (module != nullptr) FreeLibrary(module);

  if (!tkfit::WriteContactSheet(pictures, runs, error)) Fail("WriteContactSheet: " + error);
  // Five dialogs (one with two tab pages, a row each) and two menus, in
  // three languages.
  std::fprintf(check, "table 9 %zu\n", languages.size());
  std::fclose(check);
  for (const CLanguage& language : languages)
    if (language.index >= 0) tkReset(language.index);
  return g_failures == 0 ? 0 : 1;
}
