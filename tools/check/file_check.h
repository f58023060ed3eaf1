// Loads one language file the way the library does and reports what the
// library will make of it.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "code_page.h"
#include "file_report.h"
#include "source_map.h"

namespace tkcheck {

struct CCheckSettings {
  std::set<std::string, std::less<>> off;  // switchable checks turned off, by name
  unsigned codePage = tktext::kWesternCodePage;  // the hosts' ANSI code page; must be supported
  ColumnUnit columns = ColumnUnit::kCharacter;

  bool On(std::string_view check) const { return off.find(check) == off.end(); }
};

// `path` is UTF-8.
CFileReport CheckLanguageFile(const std::string& path, const CCheckSettings& settings);

}  // namespace tkcheck
