// One source file being read for texts: its bytes, and the line and column
// of a byte in it for diagnostics and references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "source_map.h"
#include "text_encoding.h"

namespace tkextract {

class CSourceFile {
 public:
  CSourceFile(std::string path, std::string bytes);
  CSourceFile(const CSourceFile&) = delete;
  CSourceFile& operator=(const CSourceFile&) = delete;

  const std::string& path() const { return path_; }
  std::string_view bytes() const { return bytes_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

  uint32_t LineOf(uint32_t offset) const { return byteColumns_.LineOf(offset); }
  // Columns count characters: bytes in 1252, sequences in UTF-8 (a UTF-8
  // byte-order mark takes none).
  tklang::CSourcePosition PositionOf(uint32_t offset, tklang::Encoding encoding) const;

  void Report(tklang::CDiagnostics& out, uint32_t offset, tklang::Encoding encoding, tklang::Severity severity,
              const std::string& message) const {
    out.At(path_, PositionOf(offset, encoding), severity, message);
  }

 private:
  std::string path_;
  std::string bytes_;
  tkcheck::CSourceMap characterColumns_;
  tkcheck::CSourceMap byteColumns_;
};

}  // namespace tkextract
