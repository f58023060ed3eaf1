/*
 * Sorts source paths into resource scripts and C sources by comparing the lower-case extension
 * with two fixed lists.
 */
#include "source_kind.h"

namespace tklang {

std::string LowerCaseExtension(std::string_view path) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("/\\");
  // In "app.rc/Makefile" the last dot is at 3 and the slash at 6, so the dot is not the file
  // name's.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string();
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) {
    // Only ASCII letters change, whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

SourceKind KindOfSource(std::string_view path) {
  const std::string extension = LowerCaseExtension(path);
  for (const char* rc : {"rc", "rc2", "dlg"}) {
    if (extension == rc) return SourceKind::kResourceScript;
  }
  for (const char* c : {"c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx", "inl"}) {
    if (extension == c) return SourceKind::kCSource;
  }
  return SourceKind::kUnknown;
}

}  // namespace tklang
