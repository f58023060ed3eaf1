/*
 * Turns one finding into a single sentence: the escaped text, then either that it was not
 * measured, or what it needs against what its control has. A shortage is told in lines or in
 * pixels, never both, from numbers the finding already holds.
 */
#include "fit_messages.h"

#include "escape.h"
#include "wide_text.h"

namespace tkfit {

namespace {

// "(app.rc:57, IDC_LAST_CHECK)", or by the resource's names without a script.
std::string ControlNamed(const CFitFinding& f, const CFitRun& run) {
  // IDC_STATIC's -1 stands in a DIALOG's 16-bit id as 65535.
  int number = f.controlId == 0xFFFF ? -1 : f.controlId;
  std::string id = f.idName.empty() ? std::to_string(number) : f.idName;
  if (!f.scriptPlace.empty()) return "(" + f.scriptPlace + ", " + id + ")";
  std::string dialog = run.scriptName.empty() ? Utf8(run.resourceName) : run.scriptName;
  return "(dialog " + dialog + ", control " + id + ")";
}

std::string Lines(int n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

}  // namespace

std::string DescribeFinding(const CFitFinding& f, const CFitRun& run) {
  std::string text = "\"" + tkcheck::EscapeText(Utf8(f.shown)) + "\"";
  if (f.severity == FitSeverity::kNote) text = "built-in text " + text;
  std::string control = f.kind;
  // tabItem counts from 0 and the message from 1, so 0 reads "tab item 1".
  if (f.tabItem >= 0) control = "tab item " + std::to_string(f.tabItem + 1);
  control += " " + ControlNamed(f, run);
  if (!f.measured) {
    return text + " is not measured: its " + control +
           " is not registered here and was created as a placeholder";
  }
  // Lines come first, and they also tell the case of a control of several lines whose width
  // suffices. With 1 line for 1 and 96 px for 80, the pixels are told instead.
  if (f.neededLines > f.availableLines || (f.availableLines > 1 && f.neededWidth <= f.availableWidth)) {
    return text + " needs " + Lines(f.neededLines) + ", its " + control + " holds " + std::to_string(f.availableLines);
  }
  std::string message = text + " needs " + std::to_string(f.neededWidth) + " px, its " + control + " has " +
                        std::to_string(f.availableWidth) + " px";
  if (f.ellipsis) message += " and cuts it with an ellipsis";
  return message;
}

}  // namespace tkfit
