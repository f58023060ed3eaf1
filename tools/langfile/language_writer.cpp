/*
 * Turns the model of a language file back into text in one normal form. WriteLanguageFile passes
 * the blocks in a fixed order to a line writer, which collects the output with the file's own line
 * ends, and takes each entry's line from the quoting functions. Keys and values are quoted apart
 * because the library converts en dashes in keys, so quoting a key also needs the form the library
 * stores.
 */
#include "language_writer.h"

namespace tklang {

namespace {

const char kEnDash[] = "\xE2\x80\x93";

class CLineWriter {
 public:
  explicit CLineWriter(const CLanguageFile& file)
      : lineEnd_(file.crLfLineEnds ? "\r\n" : "\n"), byteOrderMark_(file.byteOrderMark) {
    if (byteOrderMark_) out_ = "\xEF\xBB\xBF";
  }

  void Line(const std::string& text) {
    out_ += text;
    out_ += lineEnd_;
  }
  void Comment(const std::string& comment) {
    out_ += "//";
    Line(comment);
  }
  // An element equal to kBlankLine is a paragraph break and gives an empty line without "//",
  // which keeps the paragraphs of a header apart.
  void Comments(const std::vector<std::string>& comments) {
    for (const std::string& comment : comments) {
      if (comment == kBlankLine) {
        out_ += lineEnd_;
      } else {
        Comment(comment);
      }
    }
  }
  void BlankLine() { out_ += lineEnd_; }
  // A mark with nothing after it would be no mark to the library.
  std::string Take() { return byteOrderMark_ && out_.size() == 3 ? std::string() : std::move(out_); }

 private:
  const char* lineEnd_;
  bool byteOrderMark_;
  std::string out_;
};

void AppendQuoted(std::string& out, char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\0': out += "\\0"; break;
    default: out += c; break;
  }
}

}  // namespace

std::string QuoteLanguageText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) AppendQuoted(out, c);
  out += '"';
  return out;
}

// With an empty `stored` no dash is escaped. Once the two texts disagree, inStep stays false and
// the dashes that follow are written plain.
std::string QuoteLanguageKey(const CTextPair& pair) {
  const std::string& key = pair.key;
  const std::string& stored = pair.stored;
  std::string out;
  out.reserve(key.size() + 2);
  out += '"';
  // The stored key differs from the written one only at en dashes: walk
  // both, and while they agree, a dash the library keeps as UTF-8 is escaped.
  bool inStep = !stored.empty();
  size_t j = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key.compare(i, 3, kEnDash) == 0) {
      // inStep has to be tested first: while it holds, j is at most stored.size(), and compare
      // throws for a position beyond that.
      bool utf8 = inStep && stored.compare(j, 3, kEnDash) == 0;
      inStep = inStep && (utf8 || (j < stored.size() && static_cast<unsigned char>(stored[j]) == 0x96));
      // For the key "a – b", a stored "a \x96 b" moves j by 1 and the dash is written plain; a
      // stored "a – b" moves j by 3 and a backslash goes before the dash.
      j += utf8 ? 3 : 1;
      out += utf8 ? "\\" : "";
      out += kEnDash;
      // The dash is three bytes long; the loop's own step skips the last one.
      i += 2;
      continue;
    }
    inStep = inStep && j < stored.size() && stored[j] == key[i];
    ++j;
    AppendQuoted(out, key[i]);
  }
  out += '"';
  return out;
}

std::string EntryLine(const CTextPair& pair) {
  return QuoteLanguageKey(pair) + " = " + QuoteLanguageText(pair.value);
}

std::string WriteLanguageFile(const CLanguageFile& file) {
  CLineWriter out(file);
  bool first = true;
  // Called before each block, so that blank lines stand between blocks but not at the top of the
  // file.
  const auto separate = [&] {
    if (!first) out.BlankLine();
    first = false;
  };
  if (!file.header.empty()) {
    separate();
    out.Comments(file.header);
  }
  for (const CEntry& entry : file.entries) {
    separate();
    out.Comments(entry.comments);
    // A place whose path holds whitespace reads back as a comment where the
    // path is not known, so it stands where the comments end.
    std::string place;
    for (const std::string& reference : entry.references) {
      if (!ReadReferenceComment(ReferenceComment(reference), place)) out.Comment(ReferenceComment(reference));
    }
    for (const std::string& note : entry.notes) out.Comment(NoteComment(note));
    for (const std::string& reference : entry.references) {
      if (ReadReferenceComment(ReferenceComment(reference), place)) out.Comment(ReferenceComment(reference));
    }
    if (entry.review) out.Comment(ReviewComment(*entry.review));
    out.Line(EntryLine(entry.pair));
  }
  if (!file.trailer.empty()) {
    separate();
    out.Comments(file.trailer);
  }
  // Separated once as a group: retired entries follow each other without blank lines.
  if (!file.retired.empty()) {
    separate();
    for (const CEntry& entry : file.retired) {
      out.Comments(entry.comments);
      out.Comment(RetiredComment(entry.pair));
    }
  }
  return out.Take();
}

}  // namespace tklang
