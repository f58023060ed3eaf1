// The exchange tools: a language file out to PO or XLIFF for translation
// platforms and PO editors, and back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tkexchange {

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char kExportHelp[];
extern const char kImportHelp[];

// "de" from "po/de.lang", "de_AT" from "de_AT.po"; "" for a name that is
// no language tag.
std::string LanguageOfFileName(const std::string& path);

}  // namespace tkexchange
