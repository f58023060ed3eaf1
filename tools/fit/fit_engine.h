// Every dialog of a module created hidden as the program would create it,
// translated and mirrored by tolka2.dll, and each control's text measured.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "fit_language.h"
#include "fit_results.h"
#include "script_places.h"
#include "tolka2_binding.h"

namespace tkfit {

// Called for every dialog in every language once it is translated,
// mirrored and measured, while it still exists (hidden), before it is
// destroyed. The run's findings may be read and its picture set.
using DialogHook = std::function<void(HWND dialog, CFitRun& run)>;

// The items a program puts into a tab control at run time (a dialog
// template holds none), before it translates the dialog.
struct CTabItems {
  int64_t controlId = 0;
  std::vector<std::wstring> texts;
};

// A dialog resource of the module.
struct CDialogResource {
  std::wstring name;  // "#102" or the name
  std::vector<uint8_t> bytes;
};

class CFitEngine {
 public:
  // `module` is loaded as a data file; `places` may be null.
  CFitEngine(HMODULE module, const std::wstring& modulePath, const CTolka2Binding& tolka2,
             const CScriptPlaces* places, std::vector<CTabItems> tabs, DialogHook hook);
  ~CFitEngine();
  CFitEngine(const CFitEngine&) = delete;
  CFitEngine& operator=(const CFitEngine&) = delete;

  // The dialog in one language (null: its built-in texts). False with the
  // reason in `problem` when it cannot be created.
  bool Measure(const CDialogResource& dialog, const CFitLanguage* language, CFitRun& run, std::string& problem);
  // Whether the tab items at `at` went into a tab control of some dialog.
  bool TabItemsUsed(size_t at) const { return at < tabsUsed_.size() && tabsUsed_[at]; }

 private:
  HMODULE module_;
  const CTolka2Binding& tolka2_;
  const CScriptPlaces* places_;
  std::vector<CTabItems> tabs_;
  std::vector<bool> tabsUsed_;
  DialogHook hook_;
  HWND parent_ = nullptr;  // for dialogs that are child windows (property pages)
  HANDLE activation_ = INVALID_HANDLE_VALUE;  // the module's own manifest, when it has one
};

// The module's RT_DIALOG resources, in the order of their names.
std::vector<CDialogResource> DialogResources(HMODULE module);

// The class that stands in for a control's class that is not registered.
extern const wchar_t kPlaceholderClass[];

}  // namespace tkfit
