#include "progress.h"

#include <ostream>
#include <sstream>

#include "diagnostics.h"
#include "language_reader.h"

namespace tkcheck {

CProgress CountProgress(const CLoadedFile& file) {
  // The parse errors are the checker's to report, in its own words. The
  // model holds the pairs the library parses, with the same stored keys.
  std::ostringstream ignored;
  tklang::CDiagnostics quiet(ignored);
  return tklang::CountProgress(tklang::ReadLanguageFile("", file.bytes, quiet));
}

}  // namespace tkcheck
