// A backslash before a letter or digit that the format has no escape for:
// the library drops the backslash and keeps the character, so "\u201E"
// is read as "u201E".
#pragma once

#include <string_view>

#include "diagnostic_sink.h"
#include "text_walk.h"

namespace tkcheck {

// `file` is the file's bytes; `text` a text of it as WalkText retraced it.
void ReportUnknownEscapes(std::string_view file, const CWalkedText& text, CDiagnosticSink& out);

}  // namespace tkcheck
