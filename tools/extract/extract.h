// tolka2-extract: writes a template, a language file of every text of a
// program's resource scripts and sources with empty translations.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tkextract {

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char kExtractHelp[];

}  // namespace tkextract
