// A file of a resource script (the script, or a file it includes) as the
// preprocessor reads it: its bytes with every backslash-newline spliced out,
// and the way back from an offset in those bytes to the place in the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "source_file.h"

namespace tkextract {

class CRcFile {
 public:
  // `bytes` as read; a UTF-16 file must have been made UTF-8 already
  // (`fromUtf16`). Lone CRs are line ends.
  CRcFile(std::string path, std::string bytes, bool fromUtf16);
  CRcFile(const CRcFile&) = delete;
  CRcFile& operator=(const CRcFile&) = delete;

  const std::string& path() const { return source_.path(); }
  const CSourceFile& source() const { return source_; }
  // The bytes with line splices removed (and without a UTF-8 byte-order mark).
  std::string_view text() const { return spliced_.empty() && splices_.empty() ? Unspliced() : spliced_; }

  bool fromUtf16() const { return fromUtf16_; }
  bool hasByteOrderMark() const { return byteOrderMark_; }
  // Every byte above 0x7F is part of a well-formed multi-byte UTF-8
  // sequence, and there is at least one.
  bool looksLikeUtf8() const { return looksLikeUtf8_; }
  // A file of C declarations (.h, .c, ...): the resource compiler keeps its
  // directives and drops everything else.
  bool declarationsOnly() const { return declarationsOnly_; }

  // From an offset in text() to the file's own.
  uint32_t Original(uint32_t offset) const;
  uint32_t LineOf(uint32_t offset) const { return source_.LineOf(Original(offset)); }
  void Report(tklang::CDiagnostics& out, uint32_t offset, tklang::Encoding encoding, tklang::Severity severity,
              const std::string& message) const {
    source_.Report(out, Original(offset), encoding, severity, message);
  }

  // #line: lines from the one after `fromLine` are numbered from `number`,
  // and named `name` when one is given.
  void Renumber(uint32_t fromLine, uint32_t number, const std::string& name);
  // The file and line a reference names for the line `line`.
  uint32_t NumberedLine(uint32_t line, const std::string** name) const;

 private:
  std::string_view Unspliced() const { return source_.bytes().substr(start_); }

  CSourceFile source_;
  uint32_t start_ = 0;  // past a byte-order mark
  bool fromUtf16_;
  bool byteOrderMark_ = false;
  bool looksLikeUtf8_ = false;
  bool declarationsOnly_ = false;
  std::string spliced_;
  struct CSplice {
    uint32_t at;     // in text()
    uint32_t shift;  // bytes removed before it, with the mark
  };
  std::vector<CSplice> splices_;
  struct CNumbering {
    uint32_t fromLine;
    int64_t delta;
    std::string name;
  };
  std::vector<CNumbering> numberings_;
};

// The files of one reading, by index; tokens name their file by it.
using CRcFiles = std::vector<std::unique_ptr<CRcFile>>;

// A resource script saved as UTF-16 with its byte-order mark, made UTF-8;
// false for other bytes.
bool ConvertUtf16(std::string& bytes);
// Bytes that look like UTF-16 without a byte-order mark.
bool LooksLikeUtf16WithoutMark(std::string_view bytes);

}  // namespace tkextract
