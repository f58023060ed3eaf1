// The sources tolka2-extract reads, by their file name's extension: the
// extractor chooses its reader by it, and the other tools know a reference
// line ("// app.rc:17") by it.
#pragma once

#include <string>
#include <string_view>

namespace tklang {

enum class SourceKind { kResourceScript, kCSource, kUnknown };

// The extension after the file name's last dot, in lower case; empty when
// the name has no dot.
std::string LowerCaseExtension(std::string_view path);

// By that extension.
SourceKind KindOfSource(std::string_view path);

}  // namespace tklang
