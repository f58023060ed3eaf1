// Whether a host can pass a key at all: the library finds a key written in
// UTF-8 when the host's text has the same characters in its ANSI code page
// or as the same UTF-8 bytes, and a key's en dash as the byte 0x96.
#pragma once

#include "code_page.h"
#include "diagnostic_sink.h"
#include "pair_texts.h"

namespace tkcheck {

// At most one warning for the key, at the first character that no host in
// `page` can match.
void ReportKeyCharacters(const CPairTexts& texts, const tktext::CCodePage& page, CDiagnosticSink& out);

}  // namespace tkcheck
