// tolka2-fit's run: the command line in, the reports out, the exit status back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tkfit {

int RunFit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tkfit
