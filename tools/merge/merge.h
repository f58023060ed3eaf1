// Brings a translation up to date with a new template, losing no work.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "language_file.h"

namespace tkmerge {

struct CMergeCounts {
  size_t kept = 0;         // texts in both; a retired text that comes back too
  size_t broughtBack = 0;  // of those kept, texts that had been retired
  size_t added = 0;        // new texts, with no translation
  size_t toReview = 0;     // new texts with the pair of a close old text above them
  size_t retired = 0;      // texts no longer in the template, moved to the end as comments
};

// The translation's entries in the template's order, each with the
// template's references and the translator's comments. A text in both
// keeps its translation; a new one gets an empty translation and, when an
// old text is close to it (a small edit distance, the same placeholders),
// a review comment with the old pair; an old text that is no longer in the
// template is retired, and so is any other translation the result would
// not hold (an earlier one of a key given twice, a second retired one). An
// untranslated text takes its retired translation back. Merging the result
// again with the same template gives it back unchanged. Keys given twice
// are warnings at their place. The result keeps the translation's line
// ends and byte-order mark.
tklang::CLanguageFile MergeTranslation(const tklang::CLanguageFile& translation, const std::string& translationPath,
                                       const tklang::CLanguageFile& templateFile, CMergeCounts& counts,
                                       tklang::CDiagnostics& diagnostics);

// True when a template holds what only a translation does: translations,
// review or retired lines, named in `what` ("2 translations and 1 retired line").
bool HoldsTranslations(const tklang::CLanguageFile& file, std::string& what);

// "41 of 43 translated, 1 to review, 4 retired (this merge: 40 kept, ...)"
std::string Summary(const CMergeCounts& counts, const tklang::CProgress& progress);

int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char kMergeHelp[];

}  // namespace tkmerge
