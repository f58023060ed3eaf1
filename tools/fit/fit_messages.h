// A finding in words: what a text needs and what its control gives it.
#pragma once

#include <string>

#include "fit_results.h"

namespace tkfit {

// `"Zuletzt geprüft:" needs 96 px, its static (app.rc:57, IDC_LAST_CHECK)
// has 80 px`, or `... needs 3 lines, its static (...) holds 2`.
std::string DescribeFinding(const CFitFinding& finding, const CFitRun& run);

}  // namespace tkfit
