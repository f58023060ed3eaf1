/*
 * Runs the whole tool: it reads the options, loads the module, the scripts and the languages,
 * measures the module's dialogs with their built-in text and then with the languages, and writes
 * one report. An input that cannot be read ends the run at once, while a dialog or picture that
 * fails is noted and decides the final status. The hook given to the engine notes the use of pages
 * and makes the dialog pictures; the menus follow in Finish, and their runs join the others before
 * the status is worked out. Several objects point to ones declared above them, so the order of
 * declarations matters.
 */
#include "run_fit.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "diagnostics.h"
#include "fit_engine.h"
#include "fit_options.h"
#include "fit_report.h"
#include "picture_writer.h"
#include "tab_pages.h"
#include "wide_text.h"

namespace tkfit {

namespace {

constexpr char kProgram[] = "tolka2-fit";

std::wstring FullPath(const std::string& path) {
  std::wstring wide = Wide(path);
  // The first call returns the size with the terminating null, the second the length without it.
  // For a full path of 8 characters that is 9 and then 8, so the resize drops the null. A path
  // that cannot be resolved comes back as given.
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  full.resize(written);
  return full;
}

// The module, loaded as a data file, freed at the end of its scope.
class CDataModule {
 public:
  // Members are initialized in the order they are declared, so module_ must stay before error_ for
  // GetLastError to follow the load. The error has a meaning only when get() is null.
  explicit CDataModule(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)),
        error_(GetLastError()) {}
  ~CDataModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  CDataModule(const CDataModule&) = delete;
  CDataModule& operator=(const CDataModule&) = delete;
  HMODULE get() const { return module_; }
  DWORD error() const { return error_; }

 private:
  HMODULE module_;
  DWORD error_;
};

// The languages tolka2.dll loaded, released at the end of the scope.
class CLoadedLanguages {
 public:
  explicit CLoadedLanguages(const CTolka2Binding& tolka2) : tolka2_(tolka2) {}
  ~CLoadedLanguages() {
    for (const CFitLanguage& l : languages) {
      if (l.index >= 0) tolka2_.Reset(l.index);
    }
  }
  CLoadedLanguages(const CLoadedLanguages&) = delete;
  CLoadedLanguages& operator=(const CLoadedLanguages&) = delete;
  std::vector<CFitLanguage> languages;

 private:
  const CTolka2Binding& tolka2_;
};

// A control's id as the command line gives it: a number, or a name that
// a script defines.
bool ControlIdOf(const std::string& written, const CScriptPlaces& places, int64_t& id) {
  // Base 0 takes decimal, hexadecimal and octal: 0x3E8 is 1000 and 010 is 8. The whole text must
  // be a number, so 12ab is looked up as a name. Empty text also leaves the end pointer at a null,
  // which is why it is tested for separately.
  char* end = nullptr;
  long long number = std::strtoll(written.c_str(), &end, 0);
  if (!written.empty() && end != nullptr && *end == '\0') {
    id = number;
    return true;
  }
  return places.IdOf(written, id);
}

// Returns the status so that a caller can report and leave in one statement; where the run goes
// on, the result is dropped and the failed flag is set instead.
int CannotRun(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << '\n';
  return tklang::kExitCannotRun;
}

}  // namespace

int RunFit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CFitOptions options;
  std::string problem;
  if (!ParseFitOptions(args, options, problem)) return CannotRun(err, problem + " (see --help)");
  if (options.common.Answer(kProgram, kFitHelp, out)) return tklang::kExitDone;

  CTolka2Binding tolka2;
  if (!tolka2.Load(problem)) return CannotRun(err, problem);

  std::wstring modulePath = FullPath(options.module);
  CDataModule module(modulePath);
  if (module.get() == nullptr) {
    return CannotRun(err, options.module + ": cannot be read as a program or library (error " +
                              std::to_string(module.error()) + ")");
  }

  tklang::CDiagnostics diagnostics(err);
  CScriptPlaces places;
  for (const std::string& script : options.scripts) {
    if (!places.Read(script, options.preprocess, diagnostics, problem)) return CannotRun(err, script + ": " + problem);
  }

  CLoadedLanguages loaded(tolka2);
  for (const std::string& path : options.languages) {
    CFitLanguage language;
    for (const std::string& rtl : options.rightToLeft) {
      // Compared as text, so both options must spell the path the same way.
      if (rtl == path) {
        language.rightToLeft = true;
        language.rtlReason = "right to left: --rtl";
      }
    }
    if (!ReadFitLanguage(path, language, diagnostics, problem)) return CannotRun(err, path + ": " + problem);
    std::wstring full = FullPath(path);
    if (tolka2.LoadLang(full.c_str(), &language.index) == 0) {
      language.index = -1;
      return CannotRun(err, path + ": tolka2.dll cannot load it");
    }
    // Only a loaded language gets here, so an early return above releases the ones before it and
    // not the one that failed.
    loaded.languages.push_back(std::move(language));
  }

  std::vector<CTabItems> tabs;
  for (const CTabOption& option : options.tabs) {
    CTabItems items;
    if (!ControlIdOf(option.control, places, items.controlId)) {
      return CannotRun(err, "--tab: no script names a control " + option.control);
    }
    for (const std::string& text : option.texts) items.texts.push_back(Wide(text));
    tabs.push_back(std::move(items));
  }

  std::vector<CTabPage> pages;
  for (const CPageOption& option : options.pages) {
    CTabPage page;
    page.number = option.number;
    if (!ControlIdOf(option.control, places, page.tabControlId))
      return CannotRun(err, "--page " + option.written + ": no script names a control " + option.control);
    for (const std::string& control : option.controls) {
      int64_t id = 0;
      if (!ControlIdOf(control, places, id))
        return CannotRun(err, "--page " + option.written + ": no script names a control " + control);
      page.controlIds.push_back(id);
    }
    pages.push_back(std::move(page));
  }
  CTabPageUse pageUse(pages);

  std::unique_ptr<CPictureWriter> pictures;
  if (!options.pictures.empty()) {
    CPictureContext context;
    // The writer gets raw pointers to objects declared earlier in this function, which are
    // therefore destroyed after it.
    context.module = module.get();
    context.tolka2 = &tolka2;
    context.languages = &loaded.languages;
    context.folder = options.pictures;
    context.pages = &pages;
    pictures = MakePictureWriter(context, problem);
    if (pictures == nullptr) return CannotRun(err, problem);
  }
  DialogHook hook = [&](HWND dialog, CFitRun& run) {
    pageUse.Note(dialog);
    if (pictures != nullptr) pictures->OnDialog(dialog, run);
  };

  // A dialog that cannot be created is named, and the others are still
  // measured; the run then ends with status 2.
  std::vector<CFitRun> runs;
  bool failed = false;
  {
    CFitEngine engine(module.get(), modulePath, tolka2, options.scripts.empty() ? nullptr : &places, tabs, hook);
    for (const CDialogResource& dialog : DialogResources(module.get())) {
      // Round 0 measures the built-in text with no language, and round i uses language i - 1, so
      // two languages give three runs. A failure ends the rounds for this dialog only; the runs it
      // already has are kept.
      for (size_t i = 0; i <= loaded.languages.size(); ++i) {
        CFitRun run;
        const CFitLanguage* language = i == 0 ? nullptr : &loaded.languages[i - 1];
        if (!engine.Measure(dialog, language, run, problem)) {
          CannotRun(err, options.module + ": the dialog " + Utf8(dialog.name) + " is not measured: " + problem);
          failed = true;
          break;
        }
        runs.push_back(std::move(run));
      }
    }
    // Whether an option was used is known only after the last dialog, so these warnings come here.
    // They do not change the status.
    for (size_t t = 0; t < options.tabs.size(); ++t) {
      if (!engine.TabItemsUsed(t)) {
        err << kProgram << ": warning: --tab " << options.tabs[t].control
            << ": no dialog has a tab control of that id; its items are not measured\n";
      }
    }
    for (size_t p = 0; p < options.pages.size(); ++p) {
      const CPageOption& option = options.pages[p];
      if (!pageUse.TabFound(p)) {
        err << kProgram << ": warning: --page " << option.written << ": no dialog has a tab control "
            << option.control << "; the page is not pictured\n";
        continue;
      }
      if (!pageUse.ItemFound(p)) {
        err << kProgram << ": warning: --page " << option.written << ": the tab control " << option.control
            << " has " << pageUse.MostItems(p) << (pageUse.MostItems(p) == 1 ? " item" : " items") << ", not "
            << option.number << "; the page is not pictured\n";
      }
      for (size_t c = 0; c < option.controls.size(); ++c) {
        if (!pageUse.ControlFound(p, c)) {
          err << kProgram << ": warning: --page " << option.written << ": the dialog of the tab control "
              << option.control << " has no control " << option.controls[c] << "\n";
        }
      }
    }
  }
  // Pictures that cannot be made are said; the findings are still reported.
  if (pictures != nullptr && !pictures->Finish(runs, problem)) {
    CannotRun(err, problem);
    failed = true;
  }

  int status = tklang::kExitDone;
  for (const CFitRun& run : runs) {
    for (const CFitFinding& f : run.findings) {
      // A warning counts in any language. Other severities count only with strict, and then only
      // for the built-in text.
      bool counts = f.severity == FitSeverity::kWarning || (options.common.strict && run.language == "built-in");
      if (counts && f.measured && !f.fits) status = tklang::kExitFindings;
    }
  }
  // Comes after the loop so that a failure wins over findings, and before the report because the
  // JSON form is given the status.
  if (failed) status = tklang::kExitCannotRun;
  std::ostringstream report;
  if (options.format == FitFormat::kJson) {
    WriteJsonReport(report, options.module, runs, loaded.languages, status);
  } else {
    WriteTextReport(report, options.module, runs, loaded.languages);
  }
  if (options.common.output.empty() || options.common.output == "-") {
    out << report.str();
  } else {
    std::ofstream file(std::filesystem::path(Wide(options.common.output)), std::ios::binary);
    file << report.str();
    // Closing writes out what is still buffered, so a full disk shows in the test below.
    file.close();
    if (!file) return CannotRun(err, options.common.output + ": cannot be written");
  }
  return status;
}

}  // namespace tkfit
