// Reads a language file into the tools' model with the library's own
// parser, so that the tools see exactly the entries the library loads.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics.h"
#include "language_file.h"

namespace tklang {

// Every parse error is reported at its place, in the checker's words; the
// entries it costs are missing from the result, as they are from the
// library's dictionary.
//
// Comments go with what they stand above: a comment block directly above
// an entry or a retired entry belongs to it, and so does one on the line
// where an entry ends. Blocks apart from every entry belong to the header
// before the first entry and to the trailer after the last one; between
// entries they go with the entry below.
CLanguageFile ReadLanguageFile(const std::string& path, std::string_view bytes, CDiagnostics& diagnostics);

// The library ends a line comment only at LF, so in a file whose lines end
// in CR alone a comment runs on over the lines after it. True when the
// comment's bytes (from its "//" to its LF) hold a CR alone with more than
// whitespace after it; `lines` counts such CRs, `at` is the first one's
// offset in `comment`. The reader reports it as an error, in the words of
// DescribeLinesInComment.
bool FindLinesInComment(std::string_view comment, uint32_t& at, uint32_t& lines);
std::string DescribeLinesInComment(uint32_t lines);

// One `"key" = "value"` with nothing else but whitespace around it.
bool ParseSinglePair(std::string_view text, CTextPair& pair);

}  // namespace tklang
