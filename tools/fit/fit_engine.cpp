/*
 * Creates a module's dialogs hidden, has the translation library translate them and records
 * whether their texts fit. DialogResources collects the templates; the engine's constructor
 * prepares the activation context, the common controls and the placeholder class that Measure then
 * uses for one dialog in one language. Measure swaps classes that are not registered, creates the
 * window, reads the built-in texts, translates and only then measures. The built-in texts have to
 * be read before the translation overwrites them, since they are also the keys by which it is
 * looked up.
 */
#include "fit_engine.h"

#include <commctrl.h>

#include <algorithm>
#include <map>

#include "control_measure.h"
#include "dialog_template.h"
#include "fit_messages.h"
#include "wide_text.h"

namespace tkfit {

// Takes the place of window classes that are not registered here, because one unknown class
// normally makes the creation of the whole dialog fail.
const wchar_t kPlaceholderClass[] = L"tolka2-fit placeholder";

namespace {

// Takes the place of the program's own dialog procedure, so none of its start-up code runs;
// returning FALSE for other messages leaves them to the default handling.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A window of ours that is destroyed at the end of its scope.
class CWindow {
 public:
  explicit CWindow(HWND window) : window_(window) {}
  ~CWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  // Not copyable, since two owners would destroy the same window twice.
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// The module's manifest made the thread's, for the scope: the same
// versions of the common controls as the program gets.
class CActivation {
 public:
  explicit CActivation(HANDLE context) {
    // Without a valid context nothing is activated, and the destructor then has nothing to undo.
    // The cookie ties the deactivation to this activation, so scopes have to end in the reverse
    // order of their start.
    if (context != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context, &cookie_) != FALSE;
  }
  ~CActivation() {
    if (active_) DeactivateActCtx(0, cookie_);
  }
  CActivation(const CActivation&) = delete;
  CActivation& operator=(const CActivation&) = delete;

 private:
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

bool ClassIsRegistered(const std::wstring& name, HMODULE module) {
  if (name.empty() || name[0] == L'#') return true;  // a predefined class by its ordinal
  WNDCLASSEXW info = {};
  info.cbSize = sizeof info;
  // The first call finds the system's classes, the second those registered for the module.
  return GetClassInfoExW(nullptr, name.c_str(), &info) || GetClassInfoExW(module, name.c_str(), &info);
}

std::wstring TextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int read = GetWindowTextW(window, text.data(), length + 1);
  // The length asked for beforehand can be larger than what is copied, so the text is cut to the
  // count GetWindowTextW returned, which also drops the terminator.
  text.resize(static_cast<size_t>(read > 0 ? read : 0));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// The window's rectangle in the dialog's client area as it stands on the
// screen (left to right, also in a mirrored dialog).
RECT ClientPlace(HWND window, HWND dialog) {
  WINDOWINFO info = {};
  info.cbSize = sizeof info;
  GetWindowInfo(dialog, &info);
  RECT r = {};
  GetWindowRect(window, &r);
  // Plain subtraction of screen coordinates: a window at 130 in a client area that begins at 100
  // lands at 30. Mapping the points through the dialog would count from the right edge when it is
  // mirrored.
  OffsetRect(&r, -info.rcClient.left, -info.rcClient.top);
  return r;
}

std::vector<std::wstring> TabTexts(HWND tabs) {
  std::vector<std::wstring> texts;
  int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text;
    TabItemText(tabs, i, text);
    // An item whose text cannot be read still gets an empty entry, so that positions in the list
    // stay equal to item indexes.
    texts.push_back(text);
  }
  return texts;
}

// Called once for each dialog resource. One that cannot be loaded is still listed, with no bytes,
// and Measure then reports its template as unreadable. Returning TRUE carries on the enumeration.
BOOL CALLBACK AddDialogResource(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto& list = *reinterpret_cast<std::vector<CDialogResource>*>(param);
  CDialogResource dialog;
  // A numeric name is turned into text: resource 101 becomes "#101".
  dialog.name = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name)) : std::wstring(name);
  HRSRC resource = FindResourceW(module, name, MAKEINTRESOURCEW(5));
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const uint8_t* bytes = loaded != nullptr ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (bytes != nullptr) dialog.bytes.assign(bytes, bytes + SizeofResource(module, resource));
  list.push_back(std::move(dialog));
  return TRUE;
}

}  // namespace

std::vector<CDialogResource> DialogResources(HMODULE module) {
  std::vector<CDialogResource> dialogs;
  EnumResourceNamesW(module, MAKEINTRESOURCEW(5), AddDialogResource, reinterpret_cast<LONG_PTR>(&dialogs));
  return dialogs;
}

// tabsUsed_ takes its size from tabs_, and members are initialized in the order of their
// declaration, so tabs_ has to be declared first.
CFitEngine::CFitEngine(HMODULE module, const std::wstring& modulePath, const CTolka2Binding& tolka2,
                       const CScriptPlaces* places, std::vector<CTabItems> tabs, DialogHook hook)
    : module_(module), tolka2_(tolka2), places_(places), tabs_(std::move(tabs)), tabsUsed_(tabs_.size(), false),
      hook_(std::move(hook)) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_LINK_CLASS | ICC_STANDARD_CLASSES |
                                                        ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES |
                                                        ICC_INTERNET_CLASSES | ICC_PAGESCROLLER_CLASS |
                                                        ICC_NATIVEFNTCTL_CLASS};
  // A program's own manifest (of a program, then of a library) chooses its
  // common controls.
  for (ULONG_PTR id : {ULONG_PTR{1}, ULONG_PTR{2}}) {
    ACTCTXW context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = modulePath.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(id);
    activation_ = CreateActCtxW(&context);
    // The first manifest that gives a context is kept. If neither does, activation_ stays invalid
    // and CActivation leaves the process's own context in force.
    if (activation_ != INVALID_HANDLE_VALUE) break;
  }
  {
    // The controls are initialized under the module's context, so that the version its manifest
    // asks for registers the classes.
    CActivation active(activation_);
    InitCommonControlsEx(&controls);
  }
  WNDCLASSEXW placeholder = {};
  placeholder.cbSize = sizeof placeholder;
  // Dialogs are created with the other module's instance handle, while this class belongs to the
  // running program; as a global class it is found all the same.
  placeholder.style = CS_GLOBALCLASS;
  placeholder.lpfnWndProc = DefWindowProcW;
  placeholder.hInstance = GetModuleHandleW(nullptr);
  placeholder.lpszClassName = kPlaceholderClass;
  RegisterClassExW(&placeholder);
}

CFitEngine::~CFitEngine() {
  if (parent_ != nullptr) DestroyWindow(parent_);
  if (activation_ != INVALID_HANDLE_VALUE) ReleaseActCtx(activation_);
}

// A null `language` measures the built-in texts. On failure `problem` is set and `run` is left as
// it was. Findings are appended and the messages of all of them are written at the end, so `run`
// should arrive without findings.
bool CFitEngine::Measure(const CDialogResource& resource, const CFitLanguage* language, CFitRun& run,
                         std::string& problem) {
  CDialogTemplate parsed;
  if (!ReadDialogTemplate(resource.bytes.data(), resource.bytes.size(), parsed)) {
    problem = "its template cannot be read";
    return false;
  }
  // Indexes into parsed.controls, used to rewrite the template and again below to recognize the
  // placeholders among the windows.
  std::vector<size_t> unregistered;
  for (size_t i = 0; i < parsed.controls.size(); ++i) {
    if (!ClassIsRegistered(parsed.controls[i].className, module_)) unregistered.push_back(i);
  }
  std::vector<uint8_t> bytes = RewriteDialogTemplate(resource.bytes.data(), resource.bytes.size(), parsed,
                                                     unregistered, kPlaceholderClass);

  CActivation active(activation_);
  // A child dialog needs a parent window. One that is not visible is made at the first need, kept
  // for later dialogs and destroyed with the engine.
  if ((parsed.style & WS_CHILD) && parent_ == nullptr) {
    parent_ = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  }
  HWND owner = (parsed.style & WS_CHILD) ? parent_ : nullptr;
  auto templ = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  // Declared after `active`, so the window is destroyed while the module's context is still in
  // force.
  CWindow dialog(CreateDialogIndirectParamW(module_, templ, owner, QuietDialogProc, 0));
  if (dialog.get() == nullptr) {
    DWORD error = GetLastError();
    problem = "it cannot be created (error " + std::to_string(error) + ")";
    if (error == 1400 || error == 1406 || error == 0) problem += "; this program needs a display (xvfb-run -a)";
    return false;
  }

  run.resourceName = resource.name;
  run.isMenu = false;
  run.language = language != nullptr ? language->path : "built-in";
  run.rightToLeft = language != nullptr && language->rightToLeft;
  run.rtlReason = language != nullptr ? language->rtlReason : std::string();
  if (places_ != nullptr) run.scriptName = places_->DialogName(resource.name);

  // The dialog's own controls, in the template's order.
  std::vector<HWND> children;
  // Only direct children are walked, so the windows inside a combo box, for example, do not shift
  // the positions. Position i here is matched with parsed.controls[i] below.
  for (HWND child = GetWindow(dialog.get(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  std::vector<std::wstring> builtIn;
  for (HWND child : children) builtIn.push_back(TextOf(child));
  std::vector<std::vector<std::wstring>> tabBuiltIn(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    int id = GetDlgCtrlID(children[i]);
    for (size_t t = 0; t < tabs_.size(); ++t) {
      const CTabItems& tabs = tabs_[t];
      // A template has no place for tab items, so they are supplied through tabs_ and matched by
      // control id and class. They go in before the translation, as if the program had added them,
      // each at the current end to keep their order.
      if (static_cast<uint32_t>(tabs.controlId) != static_cast<uint32_t>(id) ||
          lstrcmpiW(ClassOf(children[i]).c_str(), WC_TABCONTROLW) != 0)
        continue;
      tabsUsed_[t] = true;
      for (const std::wstring& text : tabs.texts) {
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        int at = static_cast<int>(SendMessageW(children[i], TCM_GETITEMCOUNT, 0, 0));
        SendMessageW(children[i], TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
      }
    }
    // Read after the insertion and before the translation, so these are the untranslated item
    // texts.
    tabBuiltIn[i] = TabTexts(children[i]);
  }

  if (language != nullptr) {
    tolka2_.TranslateDialogW(language->index, dialog.get());
    if (language->rightToLeft) tolka2_.SetDialogLayout(dialog.get(), 1);
  }
  RECT client = {};
  GetClientRect(dialog.get(), &client);
  run.clientSize = SIZE{client.right, client.bottom};

  // Whether the library used a translation for a built-in text, and where
  // the language file has it.
  auto translated = [&](const std::wstring& text, CFitFinding& f) {
    f.severity = FitSeverity::kNote;
    if (language == nullptr || text.empty()) return;
    bool exact = true;
    // When the text does not convert exactly, the key would be that of another text, so no lookup
    // is made and the finding remains a note.
    std::string key = Ansi(text, &exact);
    std::vector<wchar_t> buffer(4096);
    if (exact && tolka2_.TryTranslateStrW(language->index, buffer.data(), 4096, key.c_str(), 0) > 0) {
      f.severity = FitSeverity::kWarning;
      f.languagePlace = language->PlaceOf(key);
    }
  };

  std::map<uint32_t, size_t> seen;  // controls with the same id, counted in order
  for (size_t i = 0; i < children.size(); ++i) {
    HWND child = children[i];
    // Windows beyond the template's count have no record, and then the id comes from the window
    // itself.
    const CTemplateControl* control = i < parsed.controls.size() ? &parsed.controls[i] : nullptr;
    uint32_t id = control != nullptr ? control->id : static_cast<uint32_t>(GetDlgCtrlID(child));
    // Counted before any `continue`, so controls that are skipped count as well: three controls
    // with the same id get 0, 1 and 2, and the script's places are looked up by that number.
    size_t nth = seen[id]++;
    CFitFinding base;
    base.controlId = static_cast<int>(id);
    base.controlRect = ClientPlace(child, dialog.get());
    if (places_ != nullptr) {
      if (const CControlPlace* place = places_->Find(resource.name, id, nth)) {
        base.scriptPlace = place->place;
        base.idName = place->idName;
      }
    }
    bool placeholder = control != nullptr &&
                       std::find(unregistered.begin(), unregistered.end(), i) != unregistered.end();
    // The placeholder does not draw as the real control would, so nothing is measured and a note
    // says so. The class name comes from the template, because the window's own class is the
    // placeholder's.
    if (placeholder) {
      CFitFinding f = base;
      f.severity = FitSeverity::kNote;
      f.measured = false;
      f.kind = "control of the class \"" + Utf8(control->className) + "\"";
      f.builtIn = builtIn[i];
      f.shown = builtIn[i];
      run.findings.push_back(f);
      continue;
    }
    std::wstring className = ClassOf(child);
    if (lstrcmpiW(className.c_str(), WC_TABCONTROLW) == 0) {
      std::vector<CFitFinding> items;
      MeasureTabItems(child, items);
      for (CFitFinding& item : items) {
        // Starts from `base` to keep the control's id and script place, then takes over what was
        // measured for the item.
        CFitFinding f = base;
        f.kind = item.kind;
        f.tabItem = item.tabItem;
        f.controlRect = item.controlRect;
        // The item's rectangle is relative to the tab control: with the control at 10, an item at
        // 2 stands at 12 in the dialog.
        OffsetRect(&f.controlRect, base.controlRect.left, base.controlRect.top);
        f.shown = item.shown;
        f.builtIn = static_cast<size_t>(item.tabItem) < tabBuiltIn[i].size() ? tabBuiltIn[i][item.tabItem] : item.shown;
        f.neededWidth = item.neededWidth;
        f.availableWidth = item.availableWidth;
        f.fits = item.fits;
        translated(f.builtIn, f);
        run.findings.push_back(f);
      }
      continue;
    }
    std::string kind = KindOfControl(className, static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)));
    // Controls of a kind that is not measured, and those without a built-in text, give no finding.
    if (kind.empty() || builtIn[i].empty()) continue;
    CFitFinding f = base;
    f.kind = kind;
    f.builtIn = builtIn[i];
    // Read now, after the translation, so it can differ from builtIn; the lookup below still goes
    // by builtIn.
    f.shown = TextOf(child);
    MeasureControl(child, kind, f);
    translated(f.builtIn, f);
    run.findings.push_back(f);
  }
  // Done last, when the fields of the run and its findings are filled in, since the description
  // receives both.
  for (CFitFinding& f : run.findings) f.message = DescribeFinding(f, run);
  // The hook gets the dialog while it still exists; the window is destroyed when this method
  // returns.
  if (hook_) hook_(dialog.get(), run);
  return true;
}

}  // namespace tkfit
