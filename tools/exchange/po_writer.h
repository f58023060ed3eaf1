// A language file as a gettext PO file (or a POT template), the entries in
// its order with everything the file holds about them:
//   #<comment>           the translator's comments ("//<comment>")
//   #. <note>            the developer's notes for translators
//   #: <place>           one per place, a name with spaces between U+2068 and U+2069
//   #, fuzzy, c-format   fuzzy for a review pair; c-format for printf placeholders
//   #| msgid "<old>"     a review pair's old text (its translation is the msgstr)
//   #~ msgid ...         a retired entry
// The file's header comments stand above the header entry, then a line
// "# tolka2-trailer:" and the comments that end the file. A blank line of
// the header is "# ", an empty comment "#". Texts PO cannot carry (a zero
// byte, a key's "\–", bytes that are not UTF-8) are written in their
// escaped form under the note "tolka2-escaped: ...".
#pragma once

#include <string>

#include "language_file.h"

namespace tkexchange {

extern const char kTrailerMark[];  // "tolka2-trailer:"
extern const char kEscapedNote[];  // the note that marks an entry written in the escaped form
// The note that keeps the review pair of an entry that has a translation of
// its own ("tolka2-review: "old text" = "its translation""), and reads it.
std::string ReviewNote(const tklang::CTextPair& review);
bool ReadReviewNote(const std::string& note, tklang::CTextPair& review);

struct CPoOptions {
  bool templateFile = false;  // a POT: no Language, a fuzzy header
  std::string language;       // the Language header field
  std::string generator;      // the X-Generator header field
};

std::string WritePo(const tklang::CLanguageFile& file, const CPoOptions& options);

// The PO string literal(s) of a text, after `keyword ` (and "#~ " on
// continuation lines when `prefix` says so).
std::string PoString(const std::string& keyword, const std::string& text, const std::string& prefix = "");

// True when gettext checks `text` as a C format string: it has placeholders
// and every one is a conversion gettext knows.
bool IsCFormat(const std::string& text);

}  // namespace tkexchange
