// The tolka2 Unicode sample: a Unicode program (UNICODE, wWinMain) whose
// built-in texts are UTF-16, some outside the ANSI code page: the dialog's
// and the menu's in its resources, and L"..." literals that it formats at
// run time and translates with tkTranslateWideStrW into its own buffer.
//
//   tolka2-unicode-sample [--lang FILE] [--report] [--picture FILE.bmp]
//
// --lang loads a language file, --report prints every text before and
// after translation, --picture saves the shown dialog and the program then
// exits.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <tolka2.h>

#include <cwchar>
#include <string>

#include "resource.h"
#include "../screenshot.h"
#include "../text_report.h"

// Marks a wide built-in text for tolka2-extract (--keyword WIDE_TEXT:1,wide);
// it stands for the text itself.
#define WIDE_TEXT(text) text

namespace {

// Formatted with the number of large files opened, then of all files.
const wchar_t* const kStatusFormat = WIDE_TEXT(L"%d of %d files \u22652GB were opened \u2013 none was cut.");

struct Options {
  std::wstring languageFile;
  bool report = false;
  std::wstring picture;
};

Options ParseOptions() {
  Options options;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) {
    std::wstring arg = args[i];
    if (arg == L"--lang" && i + 1 < count) options.languageFile = args[++i];
    else if (arg == L"--report") options.report = true;
    else if (arg == L"--picture" && i + 1 < count) options.picture = args[++i];
  }
  LocalFree(args);
  return options;
}

void Fail(const std::wstring& message) { Print(L"tolka2-unicode-sample: " + message + L"\n"); }

// A loaded language, released with the object; index -1 for the built-in
// texts.
class Language {
 public:
  Language() = default;
  Language(const Language&) = delete;
  Language& operator=(const Language&) = delete;
  ~Language() {
    if (index_ >= 0) tkReset(index_);
  }
  bool Load(const std::wstring& path) { return tkLoadLang(path.c_str(), &index_) == 1; }
  int index() const { return index_; }

  // The translation of a wide built-in string into the caller's buffer, or
  // the string itself.
  std::wstring Translate(const wchar_t* builtIn) const {
    wchar_t buffer[1024];
    int units = tkTranslateWideStrW(index_, buffer, 1024, builtIn, 0);
    return units > 0 ? std::wstring(buffer) : std::wstring(builtIn);
  }

 private:
  int index_ = -1;
};

INT_PTR CALLBACK EditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDC_CLOSE || LOWORD(wParam) == IDM_CLOSE ||
                                LOWORD(wParam) == IDCANCEL)) {
    DestroyWindow(dialog);
    return TRUE;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return FALSE;
}

void PumpUntilIdle(HWND dialog) {
  for (int round = 0; round < 10; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    Sleep(50);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Options options = ParseOptions();
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  Language language;
  if (!options.languageFile.empty() && !language.Load(options.languageFile)) {
    Fail(L"cannot load the language file " + options.languageFile);
    return 1;
  }
  HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_EDITOR), nullptr, EditorProc, 0);
  if (dialog == nullptr) {
    Fail(L"cannot create the dialog");
    return 1;
  }
  auto before = CollectTexts(dialog);
  int translatedDialog = -1;
  int translatedMenu = -1;
  if (language.index() >= 0) {
    translatedDialog = tkTranslateDialogW(language.index(), dialog);
    translatedMenu = tkTranslateMenuW(language.index(), GetMenu(dialog));
  }
  // A run-time text: the wide built-in string translated into this
  // program's buffer, then formatted.
  wchar_t status[512];
  std::swprintf(status, 512, language.Translate(kStatusFormat).c_str(), 3, 41);
  SetDlgItemTextW(dialog, IDC_STATUS, status);

  if (options.report) {
    auto answer = [](int result) { return result < 0 ? std::wstring(L"not called") : std::to_wstring(result); };
    Print(L"tkTranslateDialogW: " + answer(translatedDialog) + L", tkTranslateMenuW: " + answer(translatedMenu) +
          L"\n");
    PrintComparison(before, CollectTexts(dialog));
    Print(L"tkTranslateWideStrW: \"" + std::wstring(kStatusFormat) + L"\" -> \"" +
          language.Translate(kStatusFormat) + L"\"\n");
  }
  ShowWindow(dialog, SW_SHOW);

  if (!options.picture.empty()) {
    PumpUntilIdle(dialog);
    bool saved = SaveWindowPicture(dialog, options.picture.c_str());
    if (!saved) Fail(L"cannot save " + options.picture);
    DestroyWindow(dialog);
    return saved ? 0 : 1;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
