#include "progress.h"

#include <map>
#include <ostream>
#include <sstream>

#include "diagnostics.h"
#include "language_reader.h"

namespace tkcheck {

CProgress CountProgress(const CLoadedFile& file) {
  CProgress progress;
  std::map<std::string, bool> translated;
  for (const CParsedPairRecord& pair : file.pairs) translated[pair.key] = !pair.value.empty();
  progress.texts = translated.size();
  for (const auto& text : translated) progress.translated += text.second ? 1 : 0;

  // The parse errors are the checker's to report, in its own words.
  std::ostringstream ignored;
  tklang::CDiagnostics quiet(ignored);
  tklang::CLanguageFile model = tklang::ReadLanguageFile("", file.bytes, quiet);
  for (const tklang::CEntry& entry : model.entries) progress.toReview += entry.review && entry.pair.value.empty() ? 1 : 0;
  progress.retired = model.retired.size();
  return progress;
}

}  // namespace tkcheck
