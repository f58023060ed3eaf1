// tolka2-fit's reports: lines for terminals and editors, or one JSON
// document like tolka2-check's.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fit_language.h"
#include "fit_results.h"

namespace tkfit {

// Whether a finding is reported: a translated text (a warning) or, from
// the built-in run, a built-in text (a note) that does not fit or was not
// measured.
bool IsReported(const CFitFinding& finding, const CFitRun& run);

// "de.lang:57:1: warning: ... [fit]" for each reported finding, then a
// summary line for the built-in texts and for each language.
void WriteTextReport(std::ostream& out, const std::string& module, const std::vector<CFitRun>& runs,
                     const std::vector<CFitLanguage>& languages);

void WriteJsonReport(std::ostream& out, const std::string& module, const std::vector<CFitRun>& runs,
                     const std::vector<CFitLanguage>& languages, int status);

}  // namespace tkfit
