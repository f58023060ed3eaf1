// A language file as XLIFF 1.2 or 2.0, one unit per entry, and back.
//
// Each unit holds the key as its source and the translation as its target,
// with xml:space="preserve". Notes carry the translator's comments
// (from="translator" / category="translator"), the developer's notes
// (developer), the places (1.2: a location context group; 2.0: notes of
// category "location") and, for a review pair, the old text (1.2: an
// alt-trans; 2.0: a note of category "review-source") with the old
// translation as the target in a needs-review state. The file's header and
// trailing comments are notes of the file. Retired entries stay out: the
// import merges into the language file they are kept in.
//
// Characters XML 1.0 cannot carry are inline codes: 2.0 <cp hex="0001"/>,
// 1.2 <ph id="..." ctype="x-tolka2-cp-0001"/>; a carriage return is
// "&#13;". A key that UTF-8 text cannot give (a "\–" dash, bytes that are
// not UTF-8) also has its escaped form as the unit's resname (1.2) or
// name (2.0).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "exchange_format.h"
#include "language_file.h"

namespace tkexchange {

struct CXliffOptions {
  Format version = Format::kXliff12;
  std::string sourceLanguage = "en";
  std::string targetLanguage;
  std::string original;  // the language file's name
};

// Keys hold marked dashes. Texts that are not UTF-8 are warnings at the
// entry's line (U+FFFD stands for each stray byte).
std::string WriteXliff(const tklang::CLanguageFile& file, const CXliffOptions& options, const std::string& path,
                       tklang::CDiagnostics& diagnostics);

struct CXliffRead {
  bool ok = false;  // well-formed XLIFF of a version this reads
  tklang::CLanguageFile file;
  std::vector<bool> hasTarget;  // for each entry: its unit has a <target>
  std::string targetLanguage;
};

CXliffRead ReadXliff(const std::string& path, std::string_view bytes, tklang::CDiagnostics& diagnostics);

// The base language file with the units' translations and reviews in
// place and the translator's notes of the units added to its comments; its
// header, trailer, notes, places and retired entries kept. Nothing of the
// base is lost: a unit without a target leaves its entry as it is, and a
// translation the XLIFF empties stays as a review pair (a warning). A unit
// whose text the base lacks is added at the end, with a warning; an entry
// of the base that no unit has stays as it is.
tklang::CLanguageFile MergeIntoBase(const tklang::CLanguageFile& base, const CXliffRead& units,
                                    const std::string& path, tklang::CDiagnostics& diagnostics);

}  // namespace tkexchange
