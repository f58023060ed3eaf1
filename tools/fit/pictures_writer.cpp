// --pictures DIR: every dialog pictured as the engine leaves it, then the
// menus in every language and the contact sheet of them all.
#include <string>
#include <vector>

#include "fit_pictures.h"
#include "picture_writer.h"
#include "wide_text.h"

namespace tkfit {

namespace {

// Dialogs are pictured one at a time while they are measured, and failures are only collected in
// problems_, so one that cannot be pictured does not stop the rest; Finish gives them to the
// caller at the end.
class CFolderPictures : public CPictureWriter {
 public:
  explicit CFolderPictures(const CPictureContext& context) : context_(context), folder_(Wide(context.folder)) {}

  void OnDialog(HWND dialog, CFitRun& run) override {
    std::string error;
    static const std::vector<CTabPage> kNoPages;
    if (!WriteDialogPictures(dialog, run, context_.pages != nullptr ? *context_.pages : kNoPages, folder_, error)) {
      problems_.push_back("the dialog " + Utf8(run.resourceName) + " in " + run.language + " is not pictured: " + error);
    }
  }

  bool Finish(std::vector<CFitRun>& runs, std::string& problem) override {
    CMenuLanguage builtIn;
    builtIn.language = "built-in";
    AddMenus(builtIn, runs);
    for (const CFitLanguage& language : *context_.languages) {
      CMenuLanguage menus;
      menus.language = language.path;
      menus.rightToLeft = language.rightToLeft;
      menus.rtlReason = language.rtlReason;
      const CTolka2Binding* tolka2 = context_.tolka2;
      int index = language.index;
      // Captures the binding's pointer and the index by value, so the function does not depend on
      // the loop variable or on this object. Only a result of 1 counts as success.
      menus.translate = [tolka2, index](HMENU menu, std::string& error) {
        if (tolka2->TranslateMenuW(index, menu) == 1) return true;
        error = "tkTranslateMenuW failed";
        return false;
      };
      AddMenus(menus, runs);
    }
    std::string error;
    // The menu runs are already in the list by now, so the sheet gets them along with the dialogs.
    if (!WriteContactSheet(folder_, runs, error)) problems_.push_back(error);
    for (const std::string& p : problems_) problem += (problem.empty() ? "" : "\n") + p;
    return problems_.empty();
  }

 private:
  // Adds the menus' runs to the caller's list, which RunFit then searches for findings and reports
  // like those of the dialogs.
  void AddMenus(const CMenuLanguage& language, std::vector<CFitRun>& runs) {
    for (CFitRun& run : WriteMenuPictures(context_.module, language, folder_, problems_)) runs.push_back(std::move(run));
  }

  CPictureContext context_;
  std::wstring folder_;
  std::vector<std::string> problems_;
};

}  // namespace

std::unique_ptr<CPictureWriter> MakePictureWriter(const CPictureContext& context, std::string& problem) {
  if (context.folder.empty()) {
    problem = "--pictures: no folder given";
    return nullptr;
  }
  return std::make_unique<CFolderPictures>(context);
}

}  // namespace tkfit
