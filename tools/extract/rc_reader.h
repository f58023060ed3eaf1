// The texts of a resource script that the library translates: the
// captions and control texts of DIALOG and DIALOGEX, the items and popups
// of MENU and MENUEX, and the strings of STRINGTABLE. Everything else is
// passed over. A statement the reader cannot make sense of is an error at
// its place, and the reading goes on after it.
#pragma once

#include "code_page.h"
#include "diagnostics.h"
#include "found_text.h"
#include "rc_lexer.h"
#include "source_file.h"

namespace tkextract {

CFoundTexts ReadResourceScript(const CSourceFile& file, const CRcLexSettings& settings, const tktext::CCodePage& host,
                               tklang::CDiagnostics& out);

}  // namespace tkextract
