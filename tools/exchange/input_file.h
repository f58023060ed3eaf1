// The exchange tools' input: a file, or the standard input for "-".
#pragma once

#include <string>

namespace tkexchange {

// False with the reason in `problem`.
bool ReadInput(const std::string& path, std::string& bytes, std::string& problem);

}  // namespace tkexchange
