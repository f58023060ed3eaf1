// The texts of a C or C++ source that are handed to the library: the
// string literal that is argument ARG of each call of a keyword (each
// literal of a conditional there), with the compiler's escapes, adjacent
// literals joined, in the code and in macro definitions, not under #if 0.
// A call whose argument is no literal is a warning.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "found_text.h"
#include "source_file.h"

namespace tkextract {

struct CKeyword {
  std::string name;
  unsigned argument = 1;  // from 1
  bool wide = false;      // takes wide strings: its wide literals are texts as they stand
};

struct CSourceSettings {
  std::vector<CKeyword> keywords;
  tklang::Encoding encoding = tklang::Encoding::kUtf8;  // of the source's bytes
  unsigned hostCodePage = 1252;                         // the host's ANSI code page
  // Names that keyword calls initialise in other sources (see CollectMarkedNames).
  std::set<std::string> markedNames;
  bool addComments = false;  // the comments right before a call become notes for translators
  std::string commentTag;    // when not empty, only from a comment line that begins with it
};

// "Tr", "tkTranslateStrW:4" or "TrW:1,wide"; false for a malformed one.
bool ParseKeyword(const std::string& written, CKeyword& keyword);

CFoundTexts ReadCSource(const CSourceFile& file, const CSourceSettings& settings, tklang::CDiagnostics& out);

// Adds the names that a keyword call initialises in a source, as constants
// are marked (const char* const kTitle = Tr("Title"), a table of such
// calls, a macro that stands for one): a call whose argument is one of them
// takes a text that is extracted where it is written, and needs no warning.
void CollectMarkedNames(const CSourceFile& file, const CSourceSettings& settings, std::set<std::string>& names);

}  // namespace tkextract
