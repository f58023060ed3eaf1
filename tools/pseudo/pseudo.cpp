#include "pseudo.h"

#include "printf_format.h"
#include "utf8.h"

namespace tkpseudo {

namespace {

// Accented look-alikes of A to Z and a to z.
const char32_t kUpper[26] = {0x00C5, 0x0181, 0x00C7, 0x00D0, 0x00C9, 0x0191, 0x011C, 0x0124, 0x00CE,
                             0x0134, 0x0136, 0x0139, 0x1E40, 0x00D1, 0x00D6, 0x00DE, 0x01EA, 0x0154,
                             0x0160, 0x0166, 0x00DB, 0x1E7C, 0x0174, 0x1E8A, 0x00DD, 0x017D};
const char32_t kLower[26] = {0x00E5, 0x0180, 0x00E7, 0x00F0, 0x00E9, 0x0192, 0x011D, 0x0125, 0x00EE,
                             0x0135, 0x0137, 0x013A, 0x1E41, 0x00F1, 0x00F6, 0x00FE, 0x01EB, 0x0155,
                             0x0161, 0x0167, 0x00FB, 0x1E7D, 0x0175, 0x1E8B, 0x00FD, 0x017E};

const char kOverride[] = "\xE2\x80\xAE";  // U+202E, right-to-left override
const char kPop[] = "\xE2\x80\xAC";       // U+202C, end of the override
const char kRightToLeftMark[] = "\xE2\x80\x8F";

bool IsLineSpace(char c) { return c == ' ' || c == '\r'; }

// Ending punctuation, as the language-file checker knows it.
const char* const kEndings[] = {".",           ":",           "?",           "!",           "\xE2\x80\xA6",
                                "\xEF\xBC\x9A", "\xEF\xBC\x9F", "\xEF\xBC\x81", "\xE3\x80\x82", "\xEF\xBC\x8E",
                                "\xD8\x9F",     "\xCD\xBE",     "\xE0\xA5\xA4"};

size_t EndingPunctuationLength(std::string_view text) {
  size_t length = 0;
  for (bool found = true; found;) {
    found = false;
    std::string_view rest = text.substr(0, text.size() - length);
    for (std::string_view ending : kEndings) {
      if (rest.size() >= ending.size() && rest.substr(rest.size() - ending.size()) == ending) {
        length += ending.size();
        found = true;
        break;
      }
    }
  }
  return length;
}

// Link markup the link control reads: <a>, <a href="...">, </a>.
size_t MarkupLength(std::string_view text, size_t at) {
  std::string_view rest = text.substr(at);
  const auto starts = [&](std::string_view a, std::string_view b) { return rest.substr(0, a.size()) == a || rest.substr(0, b.size()) == b; };
  if (starts("</a>", "</A>")) return 4;
  if (rest.size() >= 3 && (starts("<a", "<A")) && (rest[2] == '>' || rest[2] == ' ' || rest[2] == '\t')) {
    size_t close = rest.find('>');
    return close == std::string_view::npos ? 0 : close + 1;
  }
  return 0;
}

// What a '&' marks and keeps unchanged: an ASCII letter or digit, or a
// second '&'. Other letters are never accented anyway.
bool IsMarkedLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '&';
}

// Appends the character at text[i] (U+FFFD for a byte that begins no UTF-8
// character); returns its length.
size_t CopyCharacter(std::string& out, std::string_view text, size_t i) {
  size_t length = tkcheck::WellFormedLength(text, i);
  if (length == 0) {
    out += tkcheck::EncodeUtf8(0xFFFD);
    return 1;
  }
  out.append(text.substr(i, length));
  return length;
}

class CLineBody {
 public:
  explicit CLineBody(bool rightToLeft) : rightToLeft_(rightToLeft) {}

  std::string Make(std::string_view body) {
    std::vector<tktext::CConversion> placeholders = tktext::ParseConversions(body);
    size_t next = 0;  // the next placeholder
    Open();
    out_ += '[';
    for (size_t i = 0; i < body.size();) {
      while (next < placeholders.size() && placeholders[next].offset < i) ++next;
      if (next < placeholders.size() && placeholders[next].offset == i && placeholders[next].length > 0) {
        // Kept exactly, and outside the override: filled in, it reads as it is.
        Close();
        out_.append(body.substr(i, placeholders[next].length));
        Open();
        i += placeholders[next].length;
        continue;
      }
      unsigned char c = static_cast<unsigned char>(body[i]);
      if (size_t markup = c == '<' ? MarkupLength(body, i) : 0) {
        out_.append(body.substr(i, markup));
        i += markup;
      } else if (c == '&' && i + 1 < body.size() && IsMarkedLetter(body[i + 1])) {
        // The marker and its letter, or "&&". Before anything else (a
        // placeholder, markup) the '&' goes alone and what follows is read
        // as it would be anywhere.
        out_.append(body.substr(i, 2));
        i += 2;
        ++letters_;
      } else if (c >= 'A' && c <= 'Z') {
        out_ += tkcheck::EncodeUtf8(kUpper[c - 'A']);
        ++i;
        ++letters_;
      } else if (c >= 'a' && c <= 'z') {
        out_ += tkcheck::EncodeUtf8(kLower[c - 'a']);
        ++i;
        ++letters_;
      } else {
        i += CopyCharacter(out_, body, i);
        ++letters_;
      }
    }
    out_.append((letters_ + 2) / 3, '~');
    out_ += ']';
    Close();
    return std::move(out_);
  }

 private:
  void Open() {
    if (rightToLeft_) out_ += kOverride;
  }
  void Close() {
    if (!rightToLeft_) return;
    // An override opened and closed at once is left out.
    if (out_.size() >= 3 && out_.compare(out_.size() - 3, 3, kOverride) == 0) {
      out_.resize(out_.size() - 3);
    } else {
      out_ += kPop;
    }
  }

  bool rightToLeft_;
  std::string out_;
  size_t letters_ = 0;
};

std::string PseudoLine(std::string_view line, const CPseudoSettings& settings) {
  size_t tab = line.find('\t');
  std::string_view accelerator = tab == std::string_view::npos ? std::string_view() : line.substr(tab);
  std::string_view text = line.substr(0, line.size() - accelerator.size());
  size_t lead = 0;
  while (lead < text.size() && IsLineSpace(text[lead])) ++lead;
  if (lead == text.size()) return std::string(line);  // nothing but whitespace
  size_t trail = 0;
  while (IsLineSpace(text[text.size() - 1 - trail])) ++trail;
  std::string_view inner = text.substr(lead, text.size() - lead - trail);
  size_t punctuation = EndingPunctuationLength(inner);
  std::string_view body = inner.substr(0, inner.size() - punctuation);

  std::string out(text.substr(0, lead));
  out += CLineBody(settings.rightToLeft).Make(body);
  out.append(inner.substr(body.size()));
  if (settings.rightToLeft && punctuation > 0) out += kRightToLeftMark;
  out.append(text.substr(text.size() - trail));
  out.append(accelerator);
  return out;
}

}  // namespace

std::string PseudoTranslate(std::string_view text, const CPseudoSettings& settings) {
  // After a zero byte come pieces the program reads apart from the text,
  // such as a file dialog's patterns ("*.txt"): they stay as they are.
  size_t zero = text.find('\0');
  if (zero != std::string_view::npos) {
    return PseudoTranslate(text.substr(0, zero), settings) + std::string(text.substr(zero));
  }
  std::string out;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    out += PseudoLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), settings);
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace tkpseudo
