// Loads one language file the way the library does and reports what the
// library will make of it.
#pragma once

#include <string>

#include "file_report.h"

namespace tkcheck {

struct CCheckSettings {
  bool quality[4] = {true, true, true, true};  // indexed by QualityCheck
};

// `path` is UTF-8.
CFileReport CheckLanguageFile(const std::string& path, const CCheckSettings& settings);

}  // namespace tkcheck
