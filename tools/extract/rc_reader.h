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

struct CRcReadSettings {
  CRcPreprocessSettings preprocess;
  CTranslatorNotes notes;
};

// The script is `files[0]`; the files it includes are added. Each text goes
// to `found` as it is read.
void ReadResourceScript(CRcFiles& files, const CRcReadSettings& settings, tklang::CDiagnostics& out,
                        const std::function<void(const CFoundText&)>& found);

}  // namespace tkextract
