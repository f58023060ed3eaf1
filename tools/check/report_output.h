// Writing reports as text lines or as one JSON document.
#pragma once

#include <ostream>
#include <vector>

#include "file_report.h"

namespace tkcheck {

void WriteDiagnostic(std::ostream& out, const CDiagnostic& diagnostic);
void WriteSummary(std::ostream& out, const CFileReport& report);
// The dictionary, one "key" = "value" a line.
void WriteDump(std::ostream& out, const CFileReport& report);
void WriteJson(std::ostream& out, const std::vector<CFileReport>& reports, bool withDictionary, int status);

}  // namespace tkcheck
