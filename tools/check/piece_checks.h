// Texts with zero bytes (\0) in them: a program shows a text only up to
// its first zero, and a file dialog's filter is pieces between zeros, a
// name and a pattern each. A translation must have the same pieces.
#pragma once

#include "diagnostic_sink.h"
#include "pair_texts.h"

namespace tkcheck {

// At most one warning for the pair, unless its translation's pieces line
// up with the built-in text's: as many, and empty where those are.
void ReportPieces(const CPairTexts& texts, CDiagnosticSink& out);

}  // namespace tkcheck
