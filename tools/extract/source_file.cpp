#include "source_file.h"

#include <algorithm>

#include "utf8.h"

namespace tkextract {

CSourceFile::CSourceFile(std::string path, std::string bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {
  lineStarts_.push_back(0);
  for (uint32_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == '\n') lineStarts_.push_back(i + 1);
  }
}

uint32_t CSourceFile::LineOf(uint32_t offset) const {
  auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<uint32_t>(next - lineStarts_.begin());
}

tklang::CSourcePosition CSourceFile::PositionOf(uint32_t offset, tklang::Encoding encoding) const {
  uint32_t line = LineOf(offset);
  uint32_t start = lineStarts_[line - 1];
  if (offset > bytes_.size()) offset = size();
  uint32_t column = 1;
  for (uint32_t i = start; i < offset;) {
    size_t length = encoding == tklang::Encoding::kUtf8 ? tkcheck::WellFormedLength(bytes_, i) : 1;
    i += length == 0 ? 1 : static_cast<uint32_t>(length);
    ++column;
  }
  return {line, column};
}

}  // namespace tkextract
