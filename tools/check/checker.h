// The checker as a whole: arguments in, report out, exit status back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tkcheck {

constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;
constexpr int kExitUnreadable = 2;

// `args` are the UTF-8 arguments after the program name.
int RunChecker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tkcheck
