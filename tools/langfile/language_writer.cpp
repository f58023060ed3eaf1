#include "language_writer.h"

namespace tklang {

namespace {

void AppendComment(std::string& out, const std::string& comment) {
  out += "//";
  out += comment;
  out += '\n';
}

void AppendComments(std::string& out, const std::vector<std::string>& comments) {
  for (const std::string& comment : comments) {
    if (comment == kBlankLine) {
      out += '\n';
    } else {
      AppendComment(out, comment);
    }
  }
}

}  // namespace

std::string QuoteLanguageText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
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
  out += '"';
  return out;
}

std::string EntryLine(const CTextPair& pair) {
  return QuoteLanguageText(pair.key) + " = " + QuoteLanguageText(pair.value);
}

std::string WriteLanguageFile(const CLanguageFile& file) {
  std::string out;
  bool first = true;
  const auto separate = [&] {
    if (!first) out += '\n';
    first = false;
  };
  if (!file.header.empty()) {
    separate();
    AppendComments(out, file.header);
  }
  for (const CEntry& entry : file.entries) {
    separate();
    AppendComments(out, entry.comments);
    for (const std::string& note : entry.notes) AppendComment(out, NoteComment(note));
    for (const std::string& place : entry.references) AppendComment(out, ReferenceComment(place));
    if (entry.review) AppendComment(out, ReviewComment(*entry.review));
    out += EntryLine(entry.pair);
    out += '\n';
  }
  if (!file.trailer.empty()) {
    separate();
    AppendComments(out, file.trailer);
  }
  if (!file.retired.empty()) {
    separate();
    for (const CEntry& entry : file.retired) {
      AppendComments(out, entry.comments);
      AppendComment(out, RetiredComment(entry.pair));
    }
  }
  return out;
}

}  // namespace tklang
