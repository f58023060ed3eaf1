// What tolka2-fit found: for each dialog (and menu) in each language, every
// text that was measured and whether it fits. The measuring side fills it;
// the reports (text, JSON) and the pictures read it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tkfit {

enum class FitSeverity { kWarning, kNote };

// One control's text, measured as the control draws it.
struct CFitFinding {
  FitSeverity severity = FitSeverity::kWarning;  // kNote: a built-in (untranslated) text
  bool fits = true;
  bool measured = true;     // false: a control of a class that is not registered
  std::string kind;         // "static", "push button", "check box", "group box", "tab item", "link"...
  int controlId = 0;
  std::string idName;       // "IDC_LAST_CHECK" when a script names it, else empty
  RECT controlRect = {};    // in the dialog's client coordinates, as laid out (mirrored where the dialog is)
  std::wstring builtIn;     // the control's text before translation
  std::wstring shown;       // the text it shows
  int neededWidth = 0;      // pixels the text needs (one line), or the widest wrapped line
  int availableWidth = 0;   // pixels the control gives it
  int neededLines = 1;      // lines once wrapped (multi-line controls)
  int availableLines = 1;   // lines its height holds
  bool ellipsis = false;    // the control cuts the text with an ellipsis (SS_ENDELLIPSIS...)
  int tabItem = -1;         // a tab item's position in its tab control, else -1
  std::string languagePlace;  // "de.lang:57:1": the entry of the translation, empty for a built-in text
  std::string scriptPlace;    // "app.rc:57" when a script was given and names the control
  std::string message;        // the finding in words, as the text report prints it
  int page = -1;              // its control's page in CFitRun::pages, else -1 (the plain picture)
};

// A page of a tab control (--page), pictured with its tab selected and
// only its controls shown.
struct CPagePicture {
  int64_t tabControlId = 0;
  int number = 0;             // its tab item, from 1
  std::wstring title;         // the tab item's text as the dialog shows it
  std::wstring picture;       // relative to the pictures folder; empty when none
};

// One dialog (or menu) in one language.
struct CFitRun {
  std::wstring resourceName;  // "#101" for a numeric id, else the name
  std::string scriptName;     // "IDD_SETTINGS" when a script names it
  bool isMenu = false;
  std::string language;       // the language file's name ("de.lang"), "built-in" for none
  bool rightToLeft = false;
  std::string rtlReason;      // "--rtl", or why the texts were taken for right to left
  SIZE clientSize = {};       // the dialog's client area in pixels
  std::vector<CFitFinding> findings;
  std::wstring picture;       // the PNG written for it, relative to the pictures folder; empty when none
  std::vector<CPagePicture> pages;  // its tab pages' pictures, in the order of the tab items
};

}  // namespace tkfit
