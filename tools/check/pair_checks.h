// The findings about single pairs: duplicate keys, key characters,
// unknown escapes, the translation's encoding, empty translations,
// placeholders and the quality checks.
#pragma once

#include "code_page.h"
#include "diagnostic_sink.h"
#include "file_check.h"
#include "library_load.h"

namespace tkcheck {

// Each later entry of a key given more than once, pointing at the one
// before it.
void ReportDuplicates(const CLoadedFile& file, CDiagnosticSink& out);
// Each entry whose translation is missing after its '=', so that the
// library took the next line's key for it: that line's '=' is then a
// parse error and its entry is lost.
void ReportTakenTranslations(const CLoadedFile& file, CDiagnosticSink& out);
// `checkEncoding` is false for a file that is not UTF-8 as a whole, which
// is named once instead.
void ReportPair(const CLoadedFile& file, const CParsedPairRecord& pair, bool checkEncoding,
                const CCheckSettings& settings, const tktext::CCodePage& page, CDiagnosticSink& out);

}  // namespace tkcheck
