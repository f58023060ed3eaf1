// One source file being read for texts: its bytes, and the line and column
// of a byte in it for diagnostics and references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text_encoding.h"
#include "diagnostics.h"

namespace tkextract {

class CSourceFile {
 public:
  CSourceFile(std::string path, std::string bytes);

  const std::string& path() const { return path_; }
  std::string_view bytes() const { return bytes_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

  uint32_t LineOf(uint32_t offset) const;
  // Columns count characters: bytes in 1252, sequences in UTF-8.
  tklang::CSourcePosition PositionOf(uint32_t offset, tklang::Encoding encoding) const;

  void Report(tklang::CDiagnostics& out, uint32_t offset, tklang::Encoding encoding, tklang::Severity severity,
              const std::string& message) const {
    out.At(path_, PositionOf(offset, encoding), severity, message);
  }

 private:
  std::string path_;
  std::string bytes_;
  std::vector<uint32_t> lineStarts_;
};

}  // namespace tkextract
