// The texts of a resource script that the library translates: the
// captions and control texts of DIALOG and DIALOGEX, the items and popups
// of MENU and MENUEX, and the strings of STRINGTABLE, read from the
// preprocessed script. Everything else is passed over. A statement the
// reader cannot make sense of is an error or a warning at its place, and
// the reading goes on after it.
#pragma once

#include <functional>
#include <string>

#include "code_page.h"
#include "diagnostics.h"
#include "found_text.h"
#include "rc_file.h"
#include "rc_preprocessor.h"
#include "translator_notes.h"

namespace tkextract {

// A control of a dialog as the script writes it, for a reader that names
// controls by their place.
struct CRcControlPlace {
  std::string dialog;         // the dialog's name as written: "IDD_SETTINGS", "102", "SETTINGS"
  int64_t dialogNumber = -1;  // its value when it is a number or a macro of one
  std::string idName;         // the control's id as written: "IDC_NAME", "1009"
  int64_t id = -1;            // its value; -1 also when it cannot be read
  std::string path;           // where its statement stands
  uint32_t line = 0;
};

struct CRcReadSettings {
  CRcPreprocessSettings preprocess;
  CTranslatorNotes notes;
  std::function<void(const CRcControlPlace&)> control{};  // each dialog control, when set
};

// The script is `files[0]`; the files it includes are added. Each text goes
// to `found` as it is read.
void ReadResourceScript(CRcFiles& files, const CRcReadSettings& settings, tklang::CDiagnostics& out,
                        const std::function<void(const CFoundText&)>& found);

}  // namespace tkextract
