// The tolka2 sample host: an archive tool's settings dialog whose texts are
// built in (English) and translated at run time by tolka2.dll.
//
//   tolka2-sample [--lang FILE] [--rtl] [--report]
//                 [--picture FILE.bmp] [--menu-picture FILE.bmp] [--help]
//
// --lang loads a language file, --rtl mirrors the dialog for a language
// written from right to left, --report prints every text before and after
// translation; --picture saves the shown dialog, --menu-picture the dialog
// with its View menu open. With any of the last three the program exits
// once it has done them. Without --lang the View > Language menu switches
// between the languages in the lang folder beside the program.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "language.h"
#include "resource.h"
#include "screenshot.h"
#include "settings_dialog.h"
#include "text_report.h"
#include "tolka2_api.h"

namespace {

const wchar_t kUsage[] =
    L"Usage: tolka2-sample [--lang FILE] [--rtl] [--report] [--picture FILE.bmp] [--menu-picture FILE.bmp]\n"
    L"Shows an archive tool's settings dialog, its texts translated by tolka2.dll.\n"
    L"  --lang FILE              load the language file FILE\n"
    L"  --rtl                    mirror the dialog, for a language written right to left\n"
    L"  --report                 print every text before and after translation, then exit\n"
    L"  --picture FILE.bmp       save a picture of the dialog, then exit\n"
    L"  --menu-picture FILE.bmp  save a picture of the dialog with its View menu open, then exit\n"
    L"  --help                   show this text and exit\n"
    L"Without --lang, View > Language switches between the files in the lang folder beside the program.\n"
    L"It needs a display: under Wine without one, run it with xvfb-run -a.\n";

struct Options {
  std::wstring languageFile;
  bool rightToLeft = false;
  bool report = false;
  bool help = false;
  std::wstring picture;
  std::wstring menuPicture;
  std::wstring problem;  // a wrong command line

  // The program does what it was asked and exits, with no one at the dialog.
  bool Unattended() const { return report || !picture.empty() || !menuPicture.empty(); }
};

Options ParseOptions() {
  Options options;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count && options.problem.empty(); ++i) {
    std::wstring arg = args[i];
    bool takesValue = arg == L"--lang" || arg == L"--picture" || arg == L"--menu-picture";
    if (takesValue && i + 1 >= count) options.problem = arg + L" needs a value";
    else if (arg == L"--lang") options.languageFile = args[++i];
    else if (arg == L"--picture") options.picture = args[++i];
    else if (arg == L"--menu-picture") options.menuPicture = args[++i];
    else if (arg == L"--rtl") options.rightToLeft = true;
    else if (arg == L"--report") options.report = true;
    else if (arg == L"--help") options.help = true;
    else options.problem = L"unknown argument " + arg;
  }
  LocalFree(args);
  return options;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

void Fail(const std::wstring& message) {
  Print(L"tolka2-sample: " + message + L"\n");
  if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr) MessageBoxW(nullptr, message.c_str(), L"tolka2 sample", MB_ICONERROR);
}

// Lets the window manager paint everything that is pending.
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

// The language behind a View > Language command, from the lang folder.
bool LoadMenuLanguage(UINT command, Language& language) {
  if (command == IDM_LANG_GERMAN) return language.Load(ProgramFolder() + L"lang\\de.lang", false);
  if (command == IDM_LANG_HEBREW) return language.Load(ProgramFolder() + L"lang\\he.lang", true);
  return true;
}

HWND ShowDialog(HINSTANCE instance, const Tolka2Api& api, const Language& language, bool report) {
  HWND dialog = CreateSettingsDialog(instance);
  if (dialog == nullptr) return nullptr;
  auto before = CollectTexts(dialog);
  LanguageResults results = ApplyLanguage(dialog, api, language);
  if (report) {
    auto answer = [](int result) { return result < 0 ? std::wstring(L"not called") : std::to_wstring(result); };
    bool mirrored = (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    Print(L"tkTranslateDialogW: " + answer(results.dialog) + L", tkTranslateMenuW: " + answer(results.menu) +
          L", tkSetDialogLayout: " + answer(results.layout) +
          (mirrored ? L" (the dialog is laid out right to left)\n" : L" (the dialog is laid out left to right)\n"));
    PrintComparison(before, CollectTexts(dialog));
    // A multi-line text's first line alone finds the first line of its translation.
    const char* firstLine = "Archives older than one year";
    Print(L"first line alone: \"" + FromAnsi(firstLine) + L"\" -> \"" + language.Translate(firstLine) + L"\"\n");
  }
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Options options = ParseOptions();
  if (!options.problem.empty()) {
    Fail(options.problem + L" (see --help)");
    return 2;
  }
  if (options.help) {
    Print(kUsage);
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr) MessageBoxW(nullptr, kUsage, L"tolka2 sample", MB_OK);
    return 0;
  }
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);

  Tolka2Api api;
  std::wstring library = ProgramFolder() + L"tolka2.dll";
  if (!api.Load(library.c_str())) {
    Fail(L"cannot load " + library);
    return 1;
  }

  auto language = std::make_unique<Language>(api);
  UINT shown = IDM_LANG_BUILT_IN;
  if (!options.languageFile.empty()) {
    if (!language->Load(options.languageFile, options.rightToLeft)) {
      Fail(L"cannot load the language file " + options.languageFile);
      return 1;
    }
    shown = 0;
  }

  HWND dialog = ShowDialog(instance, api, *language, options.report);
  if (dialog == nullptr) {
    Fail(L"cannot create the dialog (error " + std::to_wstring(GetLastError()) +
         L"); it needs a display: under Wine without one, run it with xvfb-run -a");
    return 1;
  }
  MarkLanguage(dialog, shown);

  if (options.Unattended()) {
    if (!options.picture.empty() || !options.menuPicture.empty()) PumpUntilIdle(dialog);
    bool saved = true;
    if (!options.picture.empty() && !SaveWindowPicture(dialog, options.picture.c_str())) {
      Fail(L"cannot save " + options.picture);
      saved = false;
    }
    if (!options.menuPicture.empty() &&
        !SaveOpenMenuPicture(dialog, 1, options.menuPicture.c_str())) {
      Fail(L"cannot save " + options.menuPicture);
      saved = false;
    }
    DestroyWindow(dialog);
    return saved ? 0 : 1;
  }

  HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kSwitchLanguageMessage) {
      UINT command = static_cast<UINT>(message.wParam);
      auto next = std::make_unique<Language>(api);
      if (!LoadMenuLanguage(command, *next)) continue;
      // Destroying the dialog posts WM_QUIT; take it back out of the queue.
      DestroyWindow(dialog);
      MSG quit;
      PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
      language = std::move(next);
      dialog = ShowDialog(instance, api, *language, options.report);
      if (dialog == nullptr) break;
      MarkLanguage(dialog, command);
      continue;
    }
    if (TranslateAcceleratorW(dialog, accelerators, &message)) continue;
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
