// The sources tolka2-extract reads, by their file name's extension: the
// extractor chooses its reader by it, and the other tools know a reference
// line ("// app.rc:17") by it.
#pragma once

#include <string_view>

namespace tklang {

enum class SourceKind { kResourceScript, kCSource, kUnknown };

// By the extension after the file name's last dot, in any case.
SourceKind KindOfSource(std::string_view path);

}  // namespace tklang
