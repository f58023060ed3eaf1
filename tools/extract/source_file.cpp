/*
 * Keeps a file's bytes with two maps from an offset to a line and column, one counting characters
 * and one counting bytes, and picks between them by the encoding the caller names.
 */
#include "source_file.h"

#include "dictionary/parser.h"

namespace tkextract {

namespace {
uint32_t ByteOrderMarkLength(const std::string& bytes) {
  return tk::StartsWithByteOrderMark(bytes.data(), static_cast<uint32_t>(bytes.size())) ? 3 : 0;
}
}  // namespace

// Both maps are built from bytes_, not from the moved-out parameter, so bytes_ must stay declared
// before them.
CSourceFile::CSourceFile(std::string path, std::string bytes)
    : path_(std::move(path)),
      bytes_(std::move(bytes)),
      characterColumns_(bytes_, ByteOrderMarkLength(bytes_), tkcheck::ColumnUnit::kCharacter),
      byteColumns_(bytes_, 0, tkcheck::ColumnUnit::kByte) {}

tklang::CSourcePosition CSourceFile::PositionOf(uint32_t offset, tklang::Encoding encoding) const {
  tkcheck::CPosition at = encoding == tklang::Encoding::kUtf8 ? characterColumns_.PositionOf(offset)
                                                             : byteColumns_.PositionOf(offset);
  return {at.line, at.column};
}

}  // namespace tkextract
