// Reads a gettext PO file into the language-file model: the reverse of
// po_writer.h. What the library cannot hold is said at its line:
// a context (msgctxt) is dropped and its text imported as a plain entry;
// a plural entry gives two entries, the singular with msgstr[0] and the
// plural with msgstr[1]; Plural-Forms is not kept. Two entries that give
// one text different translations are an error naming both lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "language_file.h"

namespace tkexchange {

struct CPoRead {
  bool readable = true;        // false for a file with syntax errors, or not text in its charset
  tklang::CLanguageFile file;  // keys with marked dashes (key_forms.h)
  std::string language;        // the header's Language field
  std::vector<std::string> notKept;  // header fields and flags the language file has no place for
};

// Any charset the header names is converted to UTF-8 first.
CPoRead ReadPo(const std::string& path, std::string_view bytes, tklang::CDiagnostics& diagnostics);

}  // namespace tkexchange
