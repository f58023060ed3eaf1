// The tokens of one file of a resource script, a line at a time, as the
// preprocessor takes them: names, numbers, strings (kept as written, to be
// decoded where they are used, in the code page in force there), and
// punctuation. Comments are passed over, but the comment lines right
// before a token travel with it (for notes to translators).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "rc_file.h"

namespace tkextract {

enum class RcTokenKind { kString, kName, kNumber, kPunctuation, kOther, kEnd };

struct CRcPlace {
  uint32_t file = 0;    // in the reading's CRcFiles
  uint32_t offset = 0;  // in that file's text()
};

struct CRcToken {
  RcTokenKind kind = RcTokenKind::kEnd;
  // A string from its L or opening quotation mark through its closing one.
  std::string spelling;
  CRcPlace origin;  // where it is written
  CRcPlace site;    // where it is read: a macro's tokens are read where the macro is used
  uint32_t siteLine = 0;
  uint32_t codePage = 0;  // of #pragma code_page in force where it is read; 0 before any
  bool spaceBefore = false;
  bool broken = false;     // a string without its closing quotation mark (reported)
  bool synthetic = false;  // made by # or ##: its characters have no places of their own
  bool noExpand = false;   // a macro's name that stays as it is
  std::vector<uint32_t> hideSet;  // the macros whose expansion gave it
  std::string note;               // the comment right before it, lines joined by '\n'
};

// How columns are counted in `file`'s diagnostics.
tklang::Encoding ColumnEncodingOf(const CRcFile& file);

class CRcLexer {
 public:
  CRcLexer(const CRcFile& file, uint32_t fileIndex, tklang::CDiagnostics& out);

  // The tokens of the next line that has any; a directive's line (one that
  // begins with '#') when `skipping`, the other lines then passed over.
  // False at the end of the file.
  bool NextLine(std::vector<CRcToken>& line, bool skipping, bool& directive);
  // The offset of the last line's end.
  uint32_t position() const { return static_cast<uint32_t>(pos_); }

 private:
  unsigned char At(size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; }
  bool SkipSpaceAndComments(bool keepNotes);
  void SkipLine();
  void Token(std::vector<CRcToken>& line, bool spaceBefore, bool quiet);
  void AddNote(size_t from, size_t to, bool block);

  const CRcFile& file_;
  uint32_t fileIndex_;
  std::string_view text_;
  tklang::CDiagnostics& out_;
  size_t pos_ = 0;
  std::vector<std::string> notes_;
  uint32_t notesEndLine_ = 0;
};

}  // namespace tkextract
