// Reading the tools' inputs and writing their output, with paths in UTF-8.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "diagnostics.h"

namespace tklang {

// The most of a language file the library reads; the rest it never sees.
constexpr size_t kLibraryReadLimit = 0x1000000;  // 16 MiB

// The whole file; false with the reason in `problem`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& problem);

// Writes the language file `bytes` to `path`, or to `out` when `path` is
// empty or "-". A regular file (or a new one) is written to a new file of a
// unique name beside it, which then takes its place with its mode, so an
// output that is also an input is never left half written and no other file
// is touched; a symbolic link is followed and stays a link; a device or a
// pipe is written as it is. An output the library would read only in part is
// a warning at the first entry it would not see.
bool WriteOutput(const std::string& path, const std::string& bytes, std::ostream& out, CDiagnostics& diagnostics,
                 std::string& problem);

// The warning for a language file beyond the library's read limit, at the
// first entry the library would not load; nothing for one within it.
void WarnBeyondReadLimit(const std::string& path, std::string_view bytes, CDiagnostics& diagnostics);

}  // namespace tklang
