/*
 * Cuts a file's spliced text into tokens, one logical line per call of NextLine. NextLine passes
 * blank lines, leaves skipped ones to SkipLine, and has Token append each token, with
 * SkipSpaceAndComments run in between. Comments met on the way are gathered in notes_ and handed
 * to the next token if it stands close enough. All of them move the one position pos_, and every
 * place is an offset in the spliced text, which file_ turns into a line of the file.
 */
#include "rc_lexer.h"

#include <cstdio>
#include <cstring>

namespace tkextract {

namespace {

using tklang::Severity;

// The line feed is left out on purpose: it ends a line and must be seen by the callers.
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

std::string Trimmed(std::string_view text) {
  size_t from = 0, to = text.size();
  while (from < to && (IsSpace(static_cast<unsigned char>(text[from])))) ++from;
  while (to > from && (IsSpace(static_cast<unsigned char>(text[to - 1])))) --to;
  return std::string(text.substr(from, to - from));
}

}  // namespace

// For counting columns in messages. Text known to be UTF-8 counts as such; the rest, plain ASCII
// included, is taken as one byte per character.
tklang::Encoding ColumnEncodingOf(const CRcFile& file) {
  return file.fromUtf16() || file.looksLikeUtf8() ? tklang::Encoding::kUtf8 : tklang::Encoding::kCp1252;
}

CRcLexer::CRcLexer(const CRcFile& file, uint32_t fileIndex, tklang::CDiagnostics& out)
    : file_(file), fileIndex_(fileIndex), text_(file.text()), out_(out) {}

void CRcLexer::AddNote(size_t from, size_t to, bool block) {
  uint32_t firstLine = file_.LineOf(static_cast<uint32_t>(from));
  if (!notes_.empty() && firstLine > notesEndLine_ + 1) notes_.clear();
  std::string_view body = text_.substr(from, to - from);
  if (!block) {
    notes_.push_back(Trimmed(body));
  } else {
    std::vector<std::string> lines;
    size_t start = 0;
    // Uses <= so that an empty last line is still visited; once `end` is the body's size, start
    // goes one past it and the loop ends.
    while (start <= body.size()) {
      size_t end = body.find('\n', start);
      if (end == std::string_view::npos) end = body.size();
      std::string line = Trimmed(body.substr(start, end - start));
      if (!lines.empty() || start > 0) {
        // Takes off the star that decorates the continuation lines of a block comment.
        if (!line.empty() && line[0] == '*') line = Trimmed(std::string_view(line).substr(1));
      }
      lines.push_back(line);
      start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;
    for (size_t i = first; i < lines.size(); ++i) notes_.push_back(lines[i]);
  }
  notesEndLine_ = file_.LineOf(static_cast<uint32_t>(to > from ? to - 1 : from));
}

// Passes over spaces and comments up to the line's end (a block comment may
// run on into later lines); false at the line's end or the file's.
bool CRcLexer::SkipSpaceAndComments(bool keepNotes) {
  while (pos_ < text_.size()) {
    unsigned char c = At(pos_);
    // The line feed is not consumed here; NextLine steps over it.
    if (c == '\n') return false;
    if (IsSpace(c)) {
      ++pos_;
    } else if (c == '/' && At(pos_ + 1) == '/') {
      size_t start = pos_ + 2;
      while (pos_ < text_.size() && At(pos_) != '\n') ++pos_;
      if (keepNotes) AddNote(start, pos_, false);
    } else if (c == '/' && At(pos_ + 1) == '*') {
      size_t start = pos_;
      size_t end = text_.find("*/", pos_ + 2);
      if (end == std::string_view::npos) {
        file_.Report(out_, static_cast<uint32_t>(start), ColumnEncodingOf(file_), Severity::kError,
                     "this comment has no end ('*/')");
        // Nothing after an unclosed comment can be read, so the file ends here.
        pos_ = text_.size();
        return false;
      }
      if (keepNotes) AddNote(start + 2, end, true);
      pos_ = end + 2;
    } else {
      return true;
    }
  }
  return false;
}

// A line under a condition that is not taken: only comments and strings
// matter, to find where it ends.
void CRcLexer::SkipLine() {
  while (SkipSpaceAndComments(false)) {
    unsigned char c = At(pos_);
    if (c == '"') {
      ++pos_;
      while (pos_ < text_.size() && At(pos_) != '\n' && At(pos_) != '"') pos_ += At(pos_) == '\\' ? 2 : 1;
      if (At(pos_) == '"') ++pos_;
    } else {
      ++pos_;
    }
  }
}

bool CRcLexer::NextLine(std::vector<CRcToken>& line, bool skipping, bool& directive) {
  line.clear();
  while (pos_ < text_.size()) {
    if (!SkipSpaceAndComments(!skipping)) {
      if (pos_ < text_.size()) ++pos_;  // the line feed
      if (pos_ < text_.size() && !notes_.empty() && file_.LineOf(static_cast<uint32_t>(pos_)) > notesEndLine_ + 1)
        notes_.clear();
      continue;
    }
    directive = At(pos_) == '#';
    // Directives are returned even while skipping, since #else and #endif are what end it.
    if (skipping && !directive) {
      SkipLine();
      continue;
    }
    // Such lines are tokenized all the same, but an unclosed string in them is not reported.
    bool quiet = file_.declarationsOnly() && !directive;
    bool spaceBefore = false;
    do {
      Token(line, spaceBefore, quiet);
      size_t before = pos_;
      bool more = SkipSpaceAndComments(!directive);
      // A comment counts as space, as it does in C.
      spaceBefore = pos_ != before;
      if (!more) break;
    } while (true);
    if (pos_ < text_.size()) ++pos_;
    return true;
  }
  return false;
}

void CRcLexer::Token(std::vector<CRcToken>& line, bool spaceBefore, bool quiet) {
  unsigned char c = At(pos_);
  size_t start = pos_;
  CRcToken token;
  token.origin = {fileIndex_, static_cast<uint32_t>(start)};
  token.site = token.origin;
  token.siteLine = file_.LineOf(token.origin.offset);
  token.spaceBefore = spaceBefore;
  // The first token after the comments takes them all, joined by line feeds. They are cleared even
  // when too far away, so no note is given twice.
  if (!notes_.empty()) {
    if (notesEndLine_ + 1 >= token.siteLine) {
      for (const std::string& note : notes_) token.note += (token.note.empty() ? "" : "\n") + note;
    }
    notes_.clear();
  }
  if (c == '"' || ((c == 'L' || c == 'l') && At(pos_ + 1) == '"')) {
    token.kind = RcTokenKind::kString;
    pos_ += c == '"' ? 1 : 2;
    bool closed = false;
    while (pos_ < text_.size()) {
      unsigned char d = At(pos_);
      if (d == '\n') break;
      if (d == '"') {
        // A doubled quotation mark stands for one inside the string and does not close it.
        if (At(pos_ + 1) == '"') {
          pos_ += 2;
          continue;
        }
        ++pos_;
        closed = true;
        break;
      }
      // A backslash takes the next character along, so \" does not close the string, but never the
      // line feed.
      pos_ += d == '\\' && At(pos_ + 1) != '\n' ? 2 : 1;
    }
    if (!closed) {
      token.broken = true;
      if (!quiet)
        file_.Report(out_, static_cast<uint32_t>(start), ColumnEncodingOf(file_), Severity::kError,
                     "this string has no closing quotation mark");
    }
  } else if (c == '\'') {
    token.kind = RcTokenKind::kNumber;  // a character constant, for #if
    ++pos_;
    while (pos_ < text_.size() && At(pos_) != '\n' && At(pos_) != '\'') pos_ += At(pos_) == '\\' ? 2 : 1;
    if (At(pos_) == '\'') ++pos_;
  } else if (IsLetter(c)) {
    // Dots and backslashes belong to a name, so an unquoted res\app.ico is a single token.
    token.kind = RcTokenKind::kName;
    while (IsLetter(At(pos_)) || IsDigit(At(pos_)) || At(pos_) == '.' || At(pos_) == '\\') ++pos_;
  } else if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1)))) {
    // Letters are taken in for 0x1F or 10L; whether it really is a number is decided later by
    // ParseNumber.
    token.kind = RcTokenKind::kNumber;
    while (IsLetter(At(pos_)) || IsDigit(At(pos_)) || At(pos_) == '.') ++pos_;
  } else if (c != 0 && std::strchr(",|&+-*/~!(){}^%<>=;?:[]#.", c) != nullptr) {
    // The null byte is ruled out first, because strchr would find it at the end of its list.
    token.kind = RcTokenKind::kPunctuation;
    static const char* const kPairs[] = {"##", "&&", "||", "<<", ">>", "<=", ">=", "==", "!=", "->", "::"};
    // Two characters at most: "<<=" becomes "<<" and "=".
    pos_ += 1;
    for (const char* pair : kPairs) {
      if (c == static_cast<unsigned char>(pair[0]) && At(pos_) == static_cast<unsigned char>(pair[1])) {
        ++pos_;
        break;
      }
    }
    // No pair begins with a dot, so pos_ is one past the first here, and "..." becomes one token.
    if (c == '.' && At(pos_) == '.' && At(pos_ + 1) == '.') pos_ += 2;
  } else {
    token.kind = RcTokenKind::kOther;
    ++pos_;
  }
  // The spelling is the text as written, with the quotation marks and any L before them.
  token.spelling = std::string(text_.substr(start, pos_ - start));
  line.push_back(std::move(token));
}

}  // namespace tkextract
