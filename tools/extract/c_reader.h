// The texts of a C or C++ source that are handed to the library: the
// string literal that is argument ARG of each call of a keyword, with the
// compiler's escapes, adjacent literals joined, and comments and
// preprocessor lines passed over.
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"
#include "found_text.h"
#include "source_file.h"

namespace tkextract {

struct CKeyword {
  std::string name;
  unsigned argument = 1;  // from 1
};

struct CSourceSettings {
  std::vector<CKeyword> keywords;
  tklang::Encoding encoding = tklang::Encoding::kUtf8;  // of the source's bytes
  unsigned hostCodePage = 1252;                         // the host's ANSI code page
};

// "Tr" or "tkTranslateStrW:4"; false for a malformed one.
bool ParseKeyword(const std::string& written, CKeyword& keyword);

CFoundTexts ReadCSource(const CSourceFile& file, const CSourceSettings& settings, tklang::CDiagnostics& out);

}  // namespace tkextract
