// Whether a host can pass a key at all: the library finds a key written in
// UTF-8 when the host's text has the same characters in its ANSI code page
// or as the same UTF-8 bytes, and a key's en dash as the byte 0x96.
#pragma once

#include "code_page.h"
#include "diagnostic_sink.h"
#include "pair_texts.h"

namespace tkcheck {

// At most one finding for the key, at the first character that no 8-bit
// host in `page` can match: a warning for a byte that is not UTF-8 or an
// en dash that stays UTF-8, a note for a character outside the code page,
// which Unicode programs, dialogs and menus pass as it is.
void ReportKeyCharacters(const CPairTexts& texts, const tktext::CCodePage& page, CDiagnosticSink& out);

}  // namespace tkcheck
