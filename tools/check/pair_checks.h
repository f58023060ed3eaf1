// The warnings about single pairs: duplicate keys, placeholders, key bytes,
// the translation's encoding, empty translations and the quality checks.
#pragma once

#include "diagnostic_sink.h"
#include "file_check.h"
#include "library_load.h"

namespace tkcheck {

// Each occurrence of a key given more than once names its neighbour.
void ReportDuplicates(const CLoadedFile& file, CDiagnosticSink& out);
// `checkEncoding` is false for a file that is not UTF-8 as a whole, which
// is named once instead.
void ReportPair(const CLoadedFile& file, const CParsedPairRecord& pair, bool checkEncoding,
                const CCheckSettings& settings, CDiagnosticSink& out);

}  // namespace tkcheck
