// What --pictures DIR adds to a run: a picture of every dialog in every
// language (and of the menus) and a contact sheet. The pictures library
// provides the writer; a program built without it has none.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "fit_language.h"
#include "fit_results.h"
#include "tab_pages.h"
#include "tolka2_binding.h"

namespace tkfit {

struct CPictureContext {
  HMODULE module = nullptr;                      // the program's module, loaded as a data file
  const CTolka2Binding* tolka2 = nullptr;        // for the menus' translation
  const std::vector<CFitLanguage>* languages = nullptr;
  std::string folder;                            // --pictures DIR, UTF-8
  const std::vector<CTabPage>* pages = nullptr;  // --page: each pictured of its own
};

class CPictureWriter {
 public:
  virtual ~CPictureWriter() = default;
  // Every dialog in every language, translated, mirrored and measured,
  // still there (hidden) and about to be destroyed; sets run.picture.
  virtual void OnDialog(HWND dialog, CFitRun& run) = 0;
  // After the last dialog: the menus (runs of their own, added to `runs`)
  // and the contact sheet. False with the reason in `problem`.
  virtual bool Finish(std::vector<CFitRun>& runs, std::string& problem) = 0;
};

// The writer for `context`, or null with the reason in `problem`.
std::unique_ptr<CPictureWriter> MakePictureWriter(const CPictureContext& context, std::string& problem);

}  // namespace tkfit
