// The placeholders of a translation against its built-in text's: the
// number of '%' signs, which the library's guard counts, and the kind and
// order of the conversions, which the program's formatting function reads.
#pragma once

#include "diagnostic_sink.h"
#include "file_check.h"
#include "pair_texts.h"

namespace tkcheck {

// For a pair whose translation is not empty.
void ReportPlaceholders(const CPairTexts& texts, const CCheckSettings& settings, CDiagnosticSink& out);

}  // namespace tkcheck
