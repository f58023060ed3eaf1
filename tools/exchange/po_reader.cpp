/*
 * Turns the bytes of a PO file into the language file model, in two stages. A parser goes through
 * the lines and collects comments, keywords and decoded strings into one entry at a time; a model
 * maker then turns the entries, in file order, into the header, entries, retired entries and
 * trailer of the result. The parser runs twice: first with its messages discarded, to find the
 * charset in the header, then on the UTF-8 bytes with real diagnostics. What the model has no
 * place for is reported as a warning or listed in `notKept`, and two different translations of one
 * text are an error.
 */
#include "po_reader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>

#include "carriage_returns.h"
#include "charset.h"
#include "escaped_form.h"
#include "po_writer.h"
#include "utf8.h"

namespace tkexchange {

namespace {

using tklang::Severity;

const char kTrailerToken[] = "\ntrailer";  // no comment holds a line break

struct CPoString {
  std::string text;
  uint32_t line = 0;
};

// One PO entry as it is collected. The `has` flags tell a keyword that is missing from one whose
// string is empty, which matters for msgid: an empty one marks the header.
struct CPoEntry {
  std::vector<CPoString> comments;  // the translator's, each at its line
  std::vector<std::string> notes;
  std::vector<bool> notesSpaced;  // written "#. text" rather than "#.text"
  std::vector<std::string> places;
  std::vector<std::string> flags;
  uint32_t flagsLine = 0;
  bool obsolete = false;
  bool hasPrevious = false;
  CPoString previous;        // #| msgid
  bool previousDropped = false;  // #| msgctxt or #| msgid_plural
  bool hasContext = false;
  CPoString context;
  bool hasId = false;
  CPoString id;
  bool hasPlural = false;
  CPoString plural;
  std::vector<CPoString> strings;  // msgstr, or msgstr[0], msgstr[1], ...
  // The i-th line belongs to the i-th of `headerPieces`; AddHeader uses the two together to find
  // the line on which a header field stands.
  std::vector<uint32_t> headerLines;  // the lines of the msgstr's pieces
  std::vector<std::string> headerPieces;
};

// The keyword that a following line with only a quoted string continues. With kNone or kOther such
// a line has no target and is an error.
enum class Field { kNone, kContext, kId, kPlural, kString, kPrevious, kOther };

// Collects one entry in `current_` until Finish moves it to `entries_` and resets the state. Parse
// moves the entries out, so a parser serves for one call, and `trailing_` is to be read after it.
class CPoParser {
 public:
  CPoParser(const std::string& path, std::string_view bytes, tklang::CDiagnostics& diagnostics)
      : path_(path), bytes_(bytes), diagnostics_(diagnostics) {}

  std::vector<CPoEntry> Parse() {
    // Skips a UTF-8 byte order mark, which would otherwise be taken for the start of a keyword.
    size_t at = bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    uint32_t line = 0;
    while (at < bytes_.size()) {
      // A CR alone ends a line too: a language file's comment could not
      // hold one.
      size_t end = at;
      while (end < bytes_.size() && bytes_[end] != '\n' && !tklang::IsBareCarriageReturn(bytes_, end)) ++end;
      std::string_view text = bytes_.substr(at, end - at);
      // Drops the CR of a CR LF pair. For "a", CR, LF the loop above stops at the LF, as this CR
      // is not a bare one, and the text is "a".
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      ++line;
      ParseLine(text, line);
      at = end + 1;
    }
    Finish();
    return std::move(entries_);
  }

 private:
  // `column` is an offset from 0 within the line; the position reported counts from 1.
  void Error(uint32_t line, size_t column, const std::string& message) {
    diagnostics_.At(path_, {line, static_cast<uint32_t>(column + 1)}, Severity::kError, message);
  }

  // An entry ends where a comment or a keyword that begins another comes
  // after its msgstr.
  void StartIfDone() {
    if (!current_.strings.empty()) Finish();
  }

  // Closes the entry being collected. One with msgid and msgstr is kept, while one that lacks
  // either is reported and dropped. The branch for comments alone is reached only from the end of
  // Parse, since the other callers have a msgid or a msgstr in hand.
  void Finish() {
    if (current_.hasId || current_.hasContext || !current_.strings.empty()) {
      if (!current_.hasId) {
        Error(current_.strings.empty() ? current_.context.line : current_.strings[0].line, 0, "an entry without msgid");
      } else if (current_.strings.empty()) {
        Error(current_.id.line, 0, "msgid without msgstr");
      } else {
        entries_.push_back(std::move(current_));
      }
    } else if (!current_.comments.empty() || !current_.notes.empty() || !current_.places.empty()) {
      // Comments that end the file stand with no entry: kept as comments of
      // an entry of their own.
      trailing_ = current_.comments;
    }
    current_ = CPoEntry();
    field_ = Field::kNone;
  }

  void ParseLine(std::string_view text, uint32_t line) {
    size_t first = text.find_first_not_of(" \t");
    // Blank lines are passed over and do not end an entry; the next comment or keyword after a
    // msgstr does that.
    if (first == std::string_view::npos) return;
    if (text[first] == '#') {
      ParseComment(text, first, line);
      return;
    }
    ParseKeywordLine(text, first, line, false);
  }

  void ParseComment(std::string_view text, size_t at, uint32_t line) {
    std::string_view rest = text.substr(at + 1);
    if (!rest.empty() && rest[0] == '~') {
      // Obsolete: "#~ msgid ..." or "#~| msgid ...".
      size_t from = at + 2;
      if (from < text.size() && text[from] == '|') {
        StartIfObsoleteDone();
        ParsePrevious(text, from + 1, line);
        return;
      }
      while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
      if (from >= text.size()) return;
      // A line with only a quoted string continues the text before it, so it must not close the
      // entry, unlike a keyword.
      if (text[from] != '"') StartIfObsoleteDone();
      current_.obsolete = true;
      ParseKeywordLine(text, from, line, true);
      return;
    }
    // From here on a comment that follows a msgstr belongs to the next entry, so the finished one
    // is closed before anything is stored.
    StartIfDone();
    if (!rest.empty() && rest[0] == '.') {
      std::string_view note = rest.substr(1);
      const bool spaced = !note.empty() && note[0] == ' ';
      if (spaced) note.remove_prefix(1);
      current_.notes.emplace_back(note);
      current_.notesSpaced.push_back(spaced);
    } else if (!rest.empty() && rest[0] == ':') {
      ParsePlaces(rest.substr(1));
    } else if (!rest.empty() && rest[0] == ',') {
      current_.flagsLine = line;
      std::string_view flags = rest.substr(1);
      // Splits at commas, trims blanks and skips empty parts: "#, fuzzy, c-format" gives "fuzzy"
      // and "c-format".
      while (!flags.empty()) {
        size_t comma = flags.find(',');
        std::string_view flag = flags.substr(0, comma);
        size_t b = flag.find_first_not_of(" \t");
        size_t e = flag.find_last_not_of(" \t");
        if (b != std::string_view::npos) current_.flags.emplace_back(flag.substr(b, e - b + 1));
        if (comma == std::string_view::npos) break;
        flags.remove_prefix(comma + 1);
      }
    } else if (!rest.empty() && rest[0] == '|') {
      ParsePrevious(text, at + 2, line);
    } else {
      // The text keeps the space after the '#': "# text" gives " text". One space is taken off
      // only where the writer would have added it: "# :x" gives ":x" and "#  .x" gives " .x",
      // while "# .x" stays " .x". Of a comment of spaces alone, two become one, and a single one
      // becomes the blank-line value.
      std::string comment(rest);
      // The writer's space before a comment that begins, after any spaces,
      // like another kind.
      size_t first = comment.find_first_not_of(' ');
      bool mark = first != std::string::npos && comment.compare(first, std::string::npos, kTrailerMark) == 0;
      // A comment of the language file never begins with '.' (that is a
      // note), so the writer never spaces one that does: "# .x" keeps it.
      if (first == std::string::npos ? comment.size() > 1
                                     : first > 0 && ((std::string(".:,|~").find(comment[first]) != std::string::npos &&
                                                      !(comment[first] == '.' && first == 1)) ||
                                                     (mark && first > 1)))
        comment.erase(0, 1);
      // A lone "# " is a blank line of the header; "# tolka2-trailer:" its mark.
      if (rest == " ") comment = tklang::kBlankLine;
      if (mark && first == 1) comment = kTrailerToken;
      current_.comments.push_back(CPoString{std::move(comment), line});
    }
  }

  void StartIfObsoleteDone() {
    if (!current_.strings.empty()) Finish();
  }

  // Reads what follows "#|" or "#~|". The space is part of the keyword comparison, so "msgid "
  // does not match the start of "msgid_plural ". A new msgid replaces an earlier one, and a line
  // with only a string continues the last previous msgid.
  void ParsePrevious(std::string_view text, size_t at, uint32_t line) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string_view rest = text.substr(at);
    CPoString* target = nullptr;
    CPoString ignored;
    size_t skip = 0;
    if (rest.substr(0, 6) == "msgid ") {
      current_.hasPrevious = true;
      current_.previous = CPoString();
      current_.previous.line = line;
      target = &current_.previous;
      skip = 6;
    } else if (rest.substr(0, 8) == "msgctxt " || rest.substr(0, 13) == "msgid_plural ") {
      target = &ignored;  // the old context or plural: no place for them
      current_.previousDropped = true;
      skip = rest.find(' ') + 1;
    } else if (!rest.empty() && rest[0] == '"') {
      target = previousField_;
    }
    if (target == nullptr) {
      Error(line, at, "a previous-text comment (#|) that is not understood");
      return;
    }
    // `ignored` is a local variable, so its address must not outlive this call. The text is still
    // decoded below, so that errors in it are reported.
    previousField_ = target == &ignored ? nullptr : target;
    AppendString(text, at + skip, line, *target);
    if (target == &ignored) previousField_ = nullptr;
  }

  // The U+2069 that closes the U+2068 at `open`, isolates nesting between
  // them; none when it is not closed.
  static size_t ClosingIsolate(std::string_view text, size_t open) {
    const std::string_view fsi = "\xE2\x81\xA8", pdi = "\xE2\x81\xA9";
    size_t depth = 0;
    for (size_t j = open; j + 3 <= text.size();) {
      if (text.substr(j, 3) == fsi) {
        ++depth;
        j += 3;
      } else if (text.substr(j, 3) == pdi) {
        if (--depth == 0) return j;
        j += 3;
      } else {
        ++j;
      }
    }
    return std::string_view::npos;
  }

  void ParsePlaces(std::string_view text) {
    // Places are separated by whitespace; a name with spaces stands between
    // U+2068 and U+2069 (or in quotation marks).
    const std::string_view fsi = "\xE2\x81\xA8";
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == ' ' || text[i] == '\t') {
        ++i;
        continue;
      }
      std::string place;
      size_t close;
      if (text.substr(i, 3) == fsi && (close = ClosingIsolate(text, i)) != std::string_view::npos) {
        place = std::string(text.substr(i + 3, close - i - 3));
        i = close + 3;
      } else if (text[i] == '"' && (close = text.find('"', i + 1)) != std::string_view::npos) {
        place = std::string(text.substr(i + 1, close - i - 1));
        i = close + 1;
      }
      // What stands directly after the closing mark is part of the same place: "my file.c":12
      // gives my file.c:12. An opening mark that is never closed is read here as an ordinary
      // character, up to the next blank.
      size_t end = text.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = text.size();
      place += std::string(text.substr(i, end - i));
      i = end;
      current_.places.push_back(std::move(place));
    }
  }

  // `at` must be the offset of a character that is not a blank, as both callers make sure;
  // `rest[0]` depends on it. `obsolete` tells whether the line came after "#~".
  void ParseKeywordLine(std::string_view text, size_t at, uint32_t line, bool obsolete) {
    std::string_view rest = text.substr(at);
    if (rest[0] == '"') {
      CPoString* target = FieldString();
      if (target == nullptr) {
        Error(line, at, "a string that belongs to no keyword");
        return;
      }
      AppendString(text, at, line, *target);
      if (field_ == Field::kString && current_.hasId && current_.id.text.empty() && !current_.hasContext) {
        current_.headerLines.push_back(line);
      }
      return;
    }
    // A quotation mark ends the keyword too, so msgid"x" is read like msgid "x". A keyword with
    // nothing after it puts `after` at the end of the text, where AppendString reports the missing
    // string.
    size_t space = rest.find_first_of(" \t\"");
    std::string keyword(rest.substr(0, space));
    size_t after = space == std::string_view::npos ? text.size() : at + space;
    if (keyword == "msgctxt") {
      StartIfDone();
      current_.obsolete = obsolete;
      current_.hasContext = true;
      current_.context = CPoString{"", line};
      field_ = Field::kContext;
      AppendString(text, after, line, current_.context);
    } else if (keyword == "msgid") {
      StartIfDone();
      if (current_.hasId) Finish();  // one without msgstr: said there
      current_.obsolete = obsolete;
      current_.hasId = true;
      current_.id = CPoString{"", line};
      field_ = Field::kId;
      AppendString(text, after, line, current_.id);
    } else if (keyword == "msgid_plural") {
      current_.hasPlural = true;
      current_.plural = CPoString{"", line};
      field_ = Field::kPlural;
      AppendString(text, after, line, current_.plural);
    } else if (keyword == "msgstr" || keyword.compare(0, 7, "msgstr[") == 0) {
      if (!current_.hasId) {
        Error(line, at, "msgstr without msgid");
        return;
      }
      // A string's index is its order in the file; the number in the brackets is not read.
      // `field_` has to be kString before AppendString runs, because that is how it knows a header
      // piece.
      current_.strings.push_back(CPoString{"", line});
      field_ = Field::kString;
      AppendString(text, after, line, current_.strings.back());
      if (current_.id.text.empty() && !current_.hasContext) current_.headerLines.push_back(line);
    } else {
      Error(line, at, "unknown keyword " + keyword);
      // Strings that continue an unknown keyword must not be added to the field before it, so they
      // are reported as well.
      field_ = Field::kOther;
    }
  }

  // Gives the text that a continuation line extends. kString is set only after a string has been
  // added, and Finish resets it, so `back()` has an element. The pointer holds only until
  // `strings` grows or the entry is closed.
  CPoString* FieldString() {
    switch (field_) {
      case Field::kContext: return &current_.context;
      case Field::kId: return &current_.id;
      case Field::kPlural: return &current_.plural;
      case Field::kString: return &current_.strings.back();
      default: return nullptr;
    }
  }

  // Decodes one quoted string at text[at] (after blanks) onto `target`.
  void AppendString(std::string_view text, size_t at, uint32_t line, CPoString& target) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at >= text.size() || text[at] != '"') {
      Error(line, at, "a quoted string was expected");
      return;
    }
    std::string piece;
    size_t i = at + 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] != '\\') {
        piece += text[i];
        continue;
      }
      // A backslash at the end of the line leaves `i` at the end of the text, and the check after
      // the loop reports the missing quotation mark.
      if (++i >= text.size()) break;
      char e = text[i];
      switch (e) {
        case 'n': piece += '\n'; break;
        case 't': piece += '\t'; break;
        case 'r': piece += '\r'; break;
        case 'b': piece += '\b'; break;
        case 'a': piece += '\a'; break;
        case 'f': piece += '\f'; break;
        case 'v': piece += '\v'; break;
        case '\\': case '"': case '?': case '\'': piece += e; break;
        case 'x': {
          int value = 0, digits = 0;
          // Takes every hex digit that follows, however many: \x41 gives 4, then 4 * 16 + 1 = 65,
          // but \x41b goes on to 65 * 16 + 11 = 1051, which is past a byte and an error. Once past
          // 0xFF the value no longer grows, so a long run of digits cannot overflow it.
          while (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[++i])));
            if (value <= 0xFF) value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);  // past a byte: an error
            ++digits;
          }
          if (digits == 0 || value > 0xFF) Error(line, i, "a \\x escape that gives no byte");
          piece += static_cast<char>(value);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            // At most three digits, this one and two more: \101 gives 1, 8, then 65. \777 would be
            // 511 and is refused, as is a value of zero.
            int value = e - '0';
            for (int d = 0; d < 2 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++d)
              value = value * 8 + (text[++i] - '0');
            if (value == 0 || value > 0xFF) {
              Error(line, i, "an octal escape that gives no character");
              break;
            }
            piece += static_cast<char>(value);
          } else {
            Error(line, i - 1, std::string("an unknown escape \\") + e);
          }
      }
    }
    if (i >= text.size()) {
      Error(line, text.size(), "the string has no closing quotation mark");
    } else if (text.find_first_not_of(" \t", i + 1) != std::string_view::npos) {
      Error(line, i + 1, "something after the closing quotation mark");
    }
    // The callers mostly set the line beforehand; a target keeps the line it began on when later
    // pieces are added.
    if (target.line == 0) target.line = line;
    target.text += piece;
    // Kept in decoded form, because AddHeader adds up the sizes of these pieces to get offsets
    // into the decoded msgstr.
    if (&target != &current_.previous && field_ == Field::kString && current_.hasId && current_.id.text.empty())
      current_.headerPieces.push_back(piece);
  }

  const std::string& path_;
  std::string_view bytes_;
  tklang::CDiagnostics& diagnostics_;
  CPoEntry current_;
  Field field_ = Field::kNone;
  CPoString* previousField_ = nullptr;
  std::vector<CPoEntry> entries_;

 public:
  std::vector<CPoString> trailing_;
};

// The header's charset, read from the bytes as they are (every charset a
// PO file may name writes the header in ASCII).
std::string CharsetOf(const std::vector<CPoEntry>& entries) {
  for (const CPoEntry& entry : entries) {
    // The first entry that can be the header decides: empty msgid, no context, not obsolete.
    if (!entry.id.text.empty() || entry.hasContext || entry.obsolete || entry.strings.empty()) continue;
    const std::string& header = entry.strings[0].text;
    size_t at = header.find("charset=");
    if (at == std::string::npos) return "";
    size_t end = header.find_first_of(" \t\n;", at + 8);
    // The name begins 8 characters on, after "charset=". From "text/plain; charset=ISO-8859-1" and
    // a line break this gives "ISO-8859-1". An empty result means that no charset is named.
    return header.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
  }
  return "";
}

// Builds the result from parsed entries. Add is to be called in file order, as a text given twice
// is judged against the one seen earlier, and AddTrailing last, so that its comments come after
// those the header gave to the trailer.
class CModelMaker {
 public:
  CModelMaker(const std::string& path, tklang::CDiagnostics& diagnostics, CPoRead& result)
      : path_(path), diagnostics_(diagnostics), result_(result) {}

  // Turns one entry into the header, a retired entry, or one or two entries of the file. Only the
  // first entry of the PO file can be the header. The entry is used up: its notes are moved out.
  void Add(CPoEntry& entry, bool first) {
    if (first && !entry.obsolete && !entry.hasContext && entry.id.text.empty()) {
      AddHeader(entry);
      return;
    }
    if (!entry.obsolete && entry.id.text.empty()) {
      At(entry.id.line, Severity::kError, "an entry with an empty msgid that is not the header is not imported");
      return;
    }
    // The two special values mean something only in the header or at the end of the file; within
    // an entry they become ordinary comment text again.
    for (CPoString& comment : entry.comments) {
      if (comment.text == tklang::kBlankLine) comment.text = " ";  // in an entry, a comment of one space
      if (comment.text == kTrailerToken) comment.text = std::string(" ") + kTrailerMark;
    }
    bool escaped = false;
    std::vector<std::string> notes;
    // The review pair of an entry with a translation, in the first note the
    // writer gives it ("#. tolka2-review: ..."; a note of that text of the
    // entry's own is written "#.tolka2-review: ...").
    std::optional<tklang::CTextPair> notedReview;
    size_t reviewNote = 0;  // its place among `notes`
    for (size_t i = 0; i < entry.notes.size(); ++i) {
      std::string& note = entry.notes[i];
      tklang::CTextPair review;
      if (note == kEscapedNote) {
        escaped = true;
      } else {
        // The note stays in `notes` for now and only its index is remembered. It is taken out
        // further down if it becomes the entry's review; otherwise it remains an ordinary note.
        if (!notedReview && entry.notesSpaced[i] && ReadReviewNote(note, review)) {
          notedReview = std::move(review);
          reviewNote = notes.size();
        }
        notes.push_back(std::move(note));
      }
    }
    bool ok = true;
    // Reports a text that cannot be decoded and clears `ok`, which the loop over the pairs checks
    // before it keeps anything of the pair in hand.
    const auto refuse = [&](const CPoString& s) {
      At(s.line, Severity::kError, "a text of an entry marked tolka2-escaped has an escape that is not one of its form");
      ok = false;
    };
    const auto text = [&](const CPoString& s) {
      std::string out;
      if (!escaped) return s.text;
      if (!ReadEscapedForm(s.text, out)) refuse(s);
      return out;
    };
    const auto key = [&](const CPoString& s) {
      tklang::CTextPair pair;
      if (!escaped) {
        pair.key = s.text;
      } else if (!ReadEscapedKeyForm(s.text, pair)) {
        refuse(s);
      }
      return pair;
    };
    bool fuzzy = false;
    for (const std::string& flag : entry.flags) {
      if (flag == "fuzzy") {
        // Only set here, since what it does depends on the translation, which may be empty. Format
        // and wrapping flags are passed over without a word; any other flag is listed as not kept.
        fuzzy = true;
      } else if (!IsFormatFlag(flag)) {
        NotKept("the flag " + flag);
      }
    }
    if (entry.hasContext) {
      At(entry.context.line, Severity::kWarning,
         "the library has no contexts: msgctxt \"" + entry.context.text + "\" is dropped and the text imported as a plain entry");
    }
    // One source text and translation for each entry to make. msgid "file" and msgid_plural
    // "files" with msgstr[0] "Datei" and msgstr[1] "Dateien" give file = Datei and files =
    // Dateien. A plural without msgstr[1] gets an empty translation.
    std::vector<std::pair<CPoString, CPoString>> pairs;
    if (entry.hasPlural) {
      std::string message = "the library has no plural forms: the singular is imported with msgstr[0] and the plural with msgstr[1]";
      if (entry.strings.size() > 2) message += "; msgstr[2] and later are not kept";
      At(entry.plural.line, Severity::kWarning, message);
      CPoString none{"", entry.plural.line};
      pairs.push_back({entry.id, entry.strings.empty() ? none : entry.strings[0]});
      pairs.push_back({entry.plural, entry.strings.size() > 1 ? entry.strings[1] : none});
    } else {
      if (entry.strings.size() > 1) At(entry.strings[1].line, Severity::kError, "msgstr[N] without msgid_plural");
      pairs.push_back({entry.id, entry.strings[0]});
    }
    for (size_t p = 0; p < pairs.size(); ++p) {
      tklang::CEntry made;
      made.pair = key(pairs[p].first);
      std::string value = text(pairs[p].second);
      if (!ok) return;
      made.line = pairs[p].first.line;
      if (entry.previousDropped) NotKept("previous contexts and plural texts (#| msgctxt, #| msgid_plural)");
      // Retired entries do not go through Keep, so the same text may stand among them more than
      // once, or beside a live entry.
      if (entry.obsolete) {
        if (!entry.notes.empty() || !entry.places.empty()) NotKept("notes and places of obsolete entries");
        if (entry.hasPrevious) NotKept("the previous texts of obsolete entries (#~|)");
        if (fuzzy) NotKept("the fuzzy flag of obsolete entries");
        made.pair.value = value;
        made.comments = Comments(entry.comments, tklang::CommentPlace::kLoose);
        result_.file.retired.push_back(std::move(made));
        continue;
      }
      // Notes, places and comments go to the singular only, so that a plural entry does not give
      // them twice.
      if (p == 0) {
        made.notes = notes;
        made.references = entry.places;
      }
      // A fuzzy translation does not become the entry's value but its review, under the previous
      // msgid if there is one. With previous "Open", msgid "Open file" and msgstr "Auf", the entry
      // "Open file" has an empty value and the review is Open = Auf. A fuzzy entry without a
      // translation is simply an untranslated one.
      if (fuzzy && !value.empty()) {
        tklang::CTextPair old = entry.hasPrevious && p == 0 ? key(entry.previous) : made.pair;
        old.value = value;
        made.review = old;
      } else {
        made.pair.value = value;
        if (p == 0 && notedReview) {
          made.review = notedReview;
          made.notes.erase(made.notes.begin() + static_cast<std::ptrdiff_t>(reviewNote));
        }
      }
      // The entry's own review stands below its comments: of a comment of
      // that form, the reader keeps a comment.
      tklang::CommentPlace place =
          made.review ? tklang::CommentPlace::kAboveReviewedEntry : tklang::CommentPlace::kAboveEntry;
      // `place` is worked out before this line because `made` is moved away here. The comments are
      // converted only for an entry that was kept, so a dropped duplicate gives no warnings about
      // its comments.
      tklang::CEntry* kept = Keep(std::move(made), !entry.hasContext && !entry.hasPlural);
      if (kept != nullptr && p == 0) kept->comments = Comments(entry.comments, place);
    }
  }

  void AddTrailing(const std::vector<CPoString>& comments) {
    for (const CPoString& comment : comments) {
      // At the end of the file the mark separates nothing, so it is put back as the comment it
      // was.
      if (comment.text == kTrailerToken) {
        result_.file.trailer.push_back(std::string(" ") + kTrailerMark);
      } else {
        result_.file.trailer.push_back(Comment(comment, tklang::CommentPlace::kLoose));
      }
    }
  }

 private:
  // The name before "-format" must not be empty: "c-format" counts, "-format" alone does not.
  static bool IsFormatFlag(const std::string& flag) {
    const std::string tail = "-format";
    return flag == "wrap" || flag == "no-wrap" ||
           (flag.size() > tail.size() && flag.compare(flag.size() - tail.size(), tail.size(), tail) == 0);
  }

  void At(uint32_t line, Severity severity, const std::string& message) {
    diagnostics_.At(path_, {line, 1}, severity, message);
  }

  // A translator's comment as the language file's, written at `place`: one
  // that would read as another kind of line there is kept a comment.
  std::string Comment(const CPoString& comment, tklang::CommentPlace place) {
    std::string text = comment.text;
    // The call may change `text`; a result that is not null names the kind of line the comment
    // would have been read as.
    if (const char* kind = tklang::KeepAsComment(text, place)) {
      At(comment.line, Severity::kWarning,
         std::string("a comment that reads like ") + kind +
             " of a language file is kept as a comment, with a space before it");
    }
    return text;
  }
  std::vector<std::string> Comments(const std::vector<CPoString>& comments, tklang::CommentPlace place) {
    std::vector<std::string> texts;
    for (const CPoString& comment : comments) texts.push_back(Comment(comment, place));
    return texts;
  }

  void NotKept(const std::string& what) {
    // Each kind of loss is listed once, however many entries have it.
    if (std::find(result_.notKept.begin(), result_.notKept.end(), what) == result_.notKept.end())
      result_.notKept.push_back(what);
  }

  // A text given twice (through contexts or plurals): once when the
  // translations agree, an error naming both lines when they do not. The
  // entry without a context or plural wins, as gettext gives its translation
  // for the text alone; otherwise the first. Returns the entry of the file
  // that `made` became, if any.
  tklang::CEntry* Keep(tklang::CEntry made, bool plain) {
    std::string libraryKey = tklang::LibraryKey(made.pair);
    auto found = seen_.find(libraryKey);
    if (found == seen_.end()) {
      // The index is taken before the entry is added, when the size is just the place it will get.
      seen_[libraryKey] = {result_.file.entries.size(), made.line, plain};
      result_.file.entries.push_back(std::move(made));
      return &result_.file.entries.back();
    }
    CSeen& seen = found->second;
    tklang::CEntry& earlier = result_.file.entries[seen.index];
    const auto sameReview = [](const tklang::CEntry& a, const tklang::CEntry& b) {
      // Two entries without a review agree; if only one has a review, they differ.
      if (!a.review || !b.review) return !a.review && !b.review;
      return tklang::LibraryKey(*a.review) == tklang::LibraryKey(*b.review) && a.review->value == b.review->value;
    };
    if (earlier.pair.value == made.pair.value && sameReview(earlier, made)) {
      // The earlier entry stays as it is, so the notes, places and comments of this one are not
      // taken over.
      At(made.line, Severity::kWarning,
         "the same text as at line " + std::to_string(seen.line) + ", with the same translation: imported once");
      return nullptr;
    }
    bool replace = plain && !seen.plain;
    uint32_t kept = replace ? made.line : seen.line;
    At(made.line, Severity::kError,
       "the same text as at line " + std::to_string(seen.line) +
           " with another translation; the library holds one translation of a text: the one at line " +
           std::to_string(kept) + (replace ? ", without a context, is imported" : " is imported"));
    if (!replace) return nullptr;
    // The new entry takes the slot of the earlier one, so its position in the file does not change
    // and the indexes in `seen_` stay right.
    earlier = std::move(made);
    seen.line = kept;
    seen.plain = true;
    return &earlier;
  }

  void AddHeader(const CPoEntry& entry) {
    bool trailer = false;
    for (const CPoString& comment : entry.comments) {
      // The mark itself goes into neither list: comments before it are the header's, those after
      // it the trailer's.
      if (comment.text == kTrailerToken) {
        trailer = true;
        continue;
      }
      (trailer ? result_.file.trailer : result_.file.header).push_back(Comment(comment, tklang::CommentPlace::kLoose));
    }
    if (!entry.notes.empty() || !entry.places.empty()) NotKept("the header entry's notes and places");
    // Header fields, one a line.
    std::string fields = entry.strings[0].text;
    std::vector<std::pair<size_t, uint32_t>> starts;  // of each piece of the msgstr
    size_t offset = 0;
    for (size_t i = 0; i < entry.headerPieces.size() && i < entry.headerLines.size(); ++i) {
      starts.push_back({offset, entry.headerLines[i]});
      offset += entry.headerPieces[i].size();
    }
    size_t at = 0;
    while (at < fields.size()) {
      size_t end = fields.find('\n', at);
      if (end == std::string::npos) end = fields.size();
      std::string field = fields.substr(at, end - at);
      uint32_t fieldLine = entry.strings[0].line;
      for (const auto& start : starts) {
        if (start.first <= at) fieldLine = start.second;
      }
      std::string name = field.substr(0, field.find(':'));
      std::string value = field.find(':') == std::string::npos ? "" : field.substr(field.find(':') + 1);
      while (!value.empty() && value[0] == ' ') value.erase(0, 1);
      if (name == "Language") {
        result_.language = value;
      } else if (name == "Plural-Forms") {
        // Reported at its own line; other fields that are not taken over only go to the `notKept`
        // list, and those with an empty value or known to describe the file format are passed
        // over.
        At(fieldLine, Severity::kWarning, "the library has no plural forms: Plural-Forms is not kept");
      } else if (!field.empty() && name != "Content-Type" && name != "Content-Transfer-Encoding" &&
                 name != "MIME-Version" && name != "X-Generator" && !value.empty()) {
        NotKept("the header field " + name);
      }
      at = end + 1;
    }
  }

  const std::string& path_;
  tklang::CDiagnostics& diagnostics_;
  CPoRead& result_;
  struct CSeen {
    // An index and not a pointer, because adding entries can move the whole vector.
    size_t index;
    uint32_t line;
    bool plain;  // without a context or plural
  };
  // Keyed by LibraryKey, so two texts count as the same when the library would hold them under one
  // key.
  std::map<std::string, CSeen> seen_;
};

}  // namespace

// Unreadable bytes, by charset or by form, end the reading early with `readable` false and nothing
// imported. Errors in the PO syntax also make it false, but the entries that could be parsed still
// go into the result.
CPoRead ReadPo(const std::string& path, std::string_view bytes, tklang::CDiagnostics& diagnostics) {
  CPoRead result;
  // Declared out here because `bytes` may become a view of it, which the second parse still reads.
  std::string converted;
  {
    // The charset is read first, from the bytes as they are.
    std::ostringstream quiet;
    // Messages of this first pass go to a stream that is thrown away; the second pass gives them
    // again, with the text converted.
    tklang::CDiagnostics none(quiet);
    std::string charset = CharsetOf(CPoParser(path, bytes, none).Parse());
    if (!charset.empty() && !IsUtf8Charset(charset)) {
      std::string problem;
      size_t bad = 0;
      if (!ConvertToUtf8(charset, bytes, converted, problem, bad)) {
        uint32_t line = 1 + static_cast<uint32_t>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(
            bad == std::string_view::npos ? 0 : bad), '\n'));
        diagnostics.At(path, {line, 1}, Severity::kError, problem);
        result.readable = false;
        return result;
      }
      bytes = converted;
    }
  }
  // Converted text is checked as well; a file that names no charset is held to be UTF-8.
  size_t bad = tkcheck::FirstIllFormed(bytes);
  if (bad != std::string_view::npos) {
    uint32_t line = 1 + static_cast<uint32_t>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(bad), '\n'));
    diagnostics.At(path, {line, 1}, Severity::kError,
                   "bytes that are not UTF-8: name the file's charset in the header's Content-Type");
    result.readable = false;
    return result;
  }
  size_t before = diagnostics.errors();
  CPoParser parser(path, bytes, diagnostics);
  std::vector<CPoEntry> entries = parser.Parse();
  // Set before the model is made, so errors such as two translations of one text do not make the
  // file unreadable.
  result.readable = diagnostics.errors() == before;
  CModelMaker maker(path, diagnostics, result);
  for (size_t i = 0; i < entries.size(); ++i) maker.Add(entries[i], i == 0);
  maker.AddTrailing(parser.trailing_);
  return result;
}

}  // namespace tkexchange
