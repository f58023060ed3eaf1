// A language file as tolka2-fit uses it: loaded by tolka2.dll for the
// translation, read by the tools' model for the line of each entry, and
// taken for right to left when --rtl says so or its texts are written so.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "diagnostics.h"
#include "language_file.h"

namespace tkfit {

struct CFitLanguage {
  std::string path;             // as given on the command line (UTF-8)
  int index = -1;               // tolka2.dll's language index
  bool rightToLeft = false;
  std::string rtlReason;
  std::unordered_map<std::string, uint32_t> lines;  // library key -> line of the entry that holds it

  // "de.lang:57:1" for the entry of the built-in text `key` (ANSI bytes),
  // empty when the file has none.
  std::string PlaceOf(const std::string& key) const;
};

// Reads `path`; false with the reason in `problem` when it cannot be read.
// The model's findings about the file go to `diagnostics`.
bool ReadFitLanguage(const std::string& path, CFitLanguage& language, tklang::CDiagnostics& diagnostics,
                     std::string& problem);

// Whether the translations are written right to left: most of their
// letters in the Hebrew, Arabic, Syriac, Thaana or N'Ko scripts. Sets the
// language's direction and says why in its rtlReason.
void DetectDirection(const tklang::CLanguageFile& file, CFitLanguage& language);

}  // namespace tkfit
