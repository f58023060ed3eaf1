// Reading the tools' inputs and writing their output, with paths in UTF-8.
#pragma once

#include <ostream>
#include <string>

namespace tklang {

// The whole file; false with the reason in `problem`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& problem);

// Writes `bytes` to `path`, or to `out` when `path` is empty or "-". A file
// is written beside its final name first and then put in its place, so an
// output that is also an input is never left half written.
bool WriteOutput(const std::string& path, const std::string& bytes, std::ostream& out, std::string& problem);

}  // namespace tklang
