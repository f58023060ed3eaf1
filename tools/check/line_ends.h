// Lines that end in CR alone (old Mac line ends). The library ends a line
// comment, and the rest of a line it passes over after an error, only at
// LF: in such a file a comment runs on over the entries after it.
#pragma once

#include <cstdint>

#include "diagnostic_sink.h"
#include "library_load.h"

namespace tkcheck {

// One error, at the comment or error whose line runs on over a CR, when
// the library loses entries that a reading with CR as a line end finds.
void ReportCarriageReturnLineEnds(const CLoadedFile& file, CDiagnosticSink& out);

}  // namespace tkcheck
