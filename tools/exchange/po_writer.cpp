#include "po_writer.h"

#include <cstdio>

#include "escaped_form.h"
#include "printf_format.h"

namespace tkexchange {

const char kTrailerMark[] = "tolka2-trailer:";
const char kEscapedNote[] =
    "tolka2-escaped: these texts are written with the escapes \\0 \\\xE2\x80\x93 \\xHH \\n \\t \\\\ (keep them)";

namespace {

const char kReviewNoteMark[] = "tolka2-review:";
const char kReviewLineMark[] = " review:";

}  // namespace

std::string ReviewNote(const tklang::CTextPair& review) {
  // The language file's review line, its mark in the note's.
  return kReviewNoteMark + tklang::ReviewComment(review).substr(sizeof kReviewLineMark - 1);
}

bool ReadReviewNote(const std::string& note, tklang::CTextPair& review) {
  const std::string mark = kReviewNoteMark;
  if (note.compare(0, mark.size(), mark) != 0) return false;
  return tklang::ReadReviewComment(kReviewLineMark + note.substr(mark.size()), review);
}

namespace {

const char kFirstStrongIsolate[] = "\xE2\x81\xA8";
const char kPopDirectionalIsolate[] = "\xE2\x81\xA9";

std::string EscapePoText(const std::string& text) {
  std::string out;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\a': out += "\\a"; break;
      case '\f': out += "\\f"; break;
      case '\v': out += "\\v"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char octal[6];
          std::snprintf(octal, sizeof octal, "\\%03o", b);
          out += octal;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// True when the isolates in `name` pair up, so that a reader finds the one
// that closes an isolate put around it.
bool IsolatesPairUp(const std::string& name) {
  size_t depth = 0;
  for (size_t j = 0; j < name.size();) {
    if (name.compare(j, 3, kFirstStrongIsolate) == 0) {
      ++depth;
      j += 3;
    } else if (name.compare(j, 3, kPopDirectionalIsolate) == 0) {
      if (depth == 0) return false;
      --depth;
      j += 3;
    } else {
      ++j;
    }
  }
  return depth == 0;
}

// A name with spaces (or one that begins like an isolated or quoted name)
// between U+2068 and U+2069, or in quotation marks when its own isolates do
// not pair up.
std::string Place(const std::string& place) {
  if (place.find_first_of(" \t") == std::string::npos && place.compare(0, 3, kFirstStrongIsolate) != 0 &&
      place.compare(0, 1, "\"") != 0)
    return place;
  size_t colon = place.rfind(':');
  std::string name = place.substr(0, colon);
  if (IsolatesPairUp(name)) return kFirstStrongIsolate + name + kPopDirectionalIsolate + place.substr(colon);
  if (name.find('"') == std::string::npos) return "\"" + name + "\"" + place.substr(colon);
  return place;
}

void AppendComment(std::string& out, const char* mark, const std::string& text) {
  out += mark;
  out += text;
  out += '\n';
}

// A comment line of the language file. One that begins, after any spaces,
// with a character that would make it another kind of PO comment, and one
// of spaces alone (a lone "# " is a blank line of the header) or like the
// trailer's mark, gets one more
// space first, which the reader takes away.
void AppendTranslatorComment(std::string& out, const std::string& comment) {
  size_t first = comment.find_first_not_of(' ');
  bool other = first == std::string::npos ? !comment.empty()
                                          : std::string(".:,|~").find(comment[first]) != std::string::npos ||
                                                (first > 0 && comment.compare(first, std::string::npos, kTrailerMark) == 0);
  AppendComment(out, other ? "# " : "#", comment);
}

bool EntryNeedsEscapedForm(const tklang::CEntry& entry) {
  return KeyNeedsEscapedForm(entry.pair) || NeedsEscapedForm(entry.pair.value) ||
         (entry.review && (KeyNeedsEscapedForm(*entry.review) || NeedsEscapedForm(entry.review->value)));
}

void AppendEntry(std::string& out, const tklang::CEntry& entry) {
  bool escaped = EntryNeedsEscapedForm(entry);
  const auto key = [&](const tklang::CTextPair& pair) { return escaped ? EscapedKeyForm(pair) : pair.key; };
  const auto value = [&](const std::string& text) { return escaped ? EscapedForm(text) : text; };
  for (const std::string& comment : entry.comments) AppendTranslatorComment(out, comment);
  tklang::CTextPair pair;
  // A note that reads like the review note keeps its text in the form the
  // reader does not take for one.
  for (const std::string& note : entry.notes)
    AppendComment(out, note.empty() || ReadReviewNote(note, pair) ? "#." : "#. ", note);
  if (escaped) AppendComment(out, "#. ", kEscapedNote);
  // A pair to review with a translation of its own keeps the translation;
  // its old pair goes in a note of the language file's form.
  bool fuzzy = entry.review && entry.pair.value.empty();
  if (entry.review && !fuzzy) AppendComment(out, "#. ", ReviewNote(*entry.review));
  for (const std::string& place : entry.references) AppendComment(out, "#: ", Place(place));
  std::string id = key(entry.pair);
  std::string flags;
  if (fuzzy) flags += ", fuzzy";
  if (IsCFormat(id)) flags += ", c-format";
  if (!flags.empty()) AppendComment(out, "#", flags);
  if (fuzzy) out += PoString("#| msgid", key(*entry.review), "#| ");
  out += PoString("msgid", id);
  out += PoString("msgstr", value(fuzzy ? entry.review->value : entry.pair.value));
}

std::string HeaderEntry(const CPoOptions& options) {
  std::string fields =
      "Project-Id-Version: \\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  fields += "\"Language: " + EscapePoText(options.language) + "\\n\"\n";
  fields += "\"X-Generator: " + EscapePoText(options.generator) + "\\n";
  return std::string(options.templateFile ? "#, fuzzy\n" : "") + "msgid \"\"\nmsgstr \"\"\n\"" + fields + "\"\n";
}

}  // namespace

bool IsCFormat(const std::string& text) {
  std::vector<tktext::CConversion> conversions = tktext::ParseConversions(text);
  if (conversions.empty() || text.find('\0') != std::string::npos) return false;
  for (const tktext::CConversion& c : conversions) {
    if (!c.wellFormed) return false;
    const std::string& m = c.lengthModifier;
    if (!(m.empty() || m == "hh" || m == "h" || m == "l" || m == "ll" || m == "L" || m == "z" || m == "j" || m == "t"))
      return false;
    if (std::string("diouxXeEfFgGaAcspn").find(c.letter) == std::string::npos) return false;
  }
  return true;
}

std::string PoString(const std::string& keyword, const std::string& text, const std::string& prefix) {
  // Lines break after each \n, as gettext writes them.
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size(); at = text.find('\n', from)) {
    pieces.push_back(text.substr(from, at + 1 - from));
    from = at + 1;
  }
  pieces.push_back(text.substr(from));
  std::string out = keyword + " \"";
  if (pieces.size() > 1) out += "\"\n" + prefix + "\"";
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += "\"\n" + prefix + "\"";
    out += EscapePoText(pieces[i]);
  }
  return out + "\"\n";
}

std::string WritePo(const tklang::CLanguageFile& file, const CPoOptions& options) {
  std::string out;
  const auto appendLoose = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (line == tklang::kBlankLine) {
        out += "# \n";
      } else {
        AppendTranslatorComment(out, line);
      }
    }
  };
  appendLoose(file.header);
  if (!file.trailer.empty()) {
    AppendComment(out, "# ", kTrailerMark);
    appendLoose(file.trailer);
  }
  out += HeaderEntry(options);
  for (const tklang::CEntry& entry : file.entries) {
    out += '\n';
    AppendEntry(out, entry);
  }
  for (const tklang::CEntry& entry : file.retired) {
    out += '\n';
    bool escaped = KeyNeedsEscapedForm(entry.pair) || NeedsEscapedForm(entry.pair.value);
    for (const std::string& comment : entry.comments) AppendTranslatorComment(out, comment);
    if (escaped) AppendComment(out, "#. ", kEscapedNote);
    out += PoString("#~ msgid", escaped ? EscapedKeyForm(entry.pair) : entry.pair.key, "#~ ");
    out += PoString("#~ msgstr", escaped ? EscapedForm(entry.pair.value) : entry.pair.value, "#~ ");
  }
  return out;
}

}  // namespace tkexchange
