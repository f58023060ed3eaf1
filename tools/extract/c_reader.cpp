#include "c_reader.h"

#include <cstring>

#include "decoded_text.h"

namespace tkextract {

namespace {

using tklang::Severity;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c); }
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class CTokenKind { kString, kName, kPunctuation, kOther };

struct CCToken {
  CTokenKind kind = CTokenKind::kOther;
  uint32_t offset = 0;  // in the file
  std::string spelling;
  CDecodedText text;
  bool broken = false;
};

// The source with its line continuations (backslash, line break) taken
// out, each byte remembering where it stands in the file.
struct CSplicedSource {
  std::string bytes;
  std::vector<uint32_t> origin;

  explicit CSplicedSource(std::string_view file) {
    bytes.reserve(file.size());
    origin.reserve(file.size() + 1);
    for (size_t i = 0; i < file.size(); ++i) {
      if (file[i] == '\\') {
        size_t next = i + 1;
        if (next < file.size() && file[next] == '\r') ++next;
        if (next < file.size() && file[next] == '\n') {
          i = next;
          continue;
        }
      }
      bytes += file[i];
      origin.push_back(static_cast<uint32_t>(i));
    }
    origin.push_back(static_cast<uint32_t>(file.size()));
  }
};

class CLexer {
 public:
  CLexer(const CSourceFile& file, const CSourceSettings& settings, tklang::CDiagnostics& out)
      : file_(file), source_(file.bytes()), text_(source_.bytes), settings_(settings), out_(out) {}

  std::vector<CCToken> Run() {
    bool lineStart = true;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        lineStart = true;
        ++pos_;
      } else if (IsSpace(c)) {
        ++pos_;
      } else if (c == '/' && At(pos_ + 1) == '/') {
        SkipLine();
      } else if (c == '/' && At(pos_ + 1) == '*') {
        BlockComment();
      } else if (c == '#' && lineStart) {
        Directive();
      } else {
        lineStart = false;
        Token();
      }
    }
    return std::move(tokens_);
  }

 private:
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  uint32_t Origin(size_t i) const { return source_.origin[i < text_.size() ? i : text_.size()]; }
  void Report(size_t at, Severity severity, const std::string& message) {
    file_.Report(out_, Origin(at), settings_.encoding, severity, message);
  }

  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }

  void BlockComment() {
    size_t end = text_.find("*/", pos_ + 2);
    if (end == std::string::npos) {
      Report(pos_, Severity::kError, "this comment has no end ('*/')");
      pos_ = text_.size();
    } else {
      pos_ = end + 2;
    }
  }

  // A preprocessor line, with any comment on it.
  void Directive() {
    while (pos_ < text_.size() && text_[pos_] != '\n') {
      if (text_[pos_] == '/' && At(pos_ + 1) == '*') {
        BlockComment();
      } else if (text_[pos_] == '/' && At(pos_ + 1) == '/') {
        SkipLine();
      } else if (text_[pos_] == '"' || text_[pos_] == '\'') {
        char quote = text_[pos_++];
        while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\n') pos_ += text_[pos_] == '\\' ? 2 : 1;
        if (pos_ < text_.size() && text_[pos_] == quote) ++pos_;
      } else {
        ++pos_;
      }
    }
  }

  CCToken& NewToken(CTokenKind kind, size_t at) {
    CCToken token;
    token.kind = kind;
    token.offset = Origin(at);
    tokens_.push_back(std::move(token));
    return tokens_.back();
  }

  void Token() {
    size_t start = pos_;
    char c = text_[pos_];
    if (IsIdentifierStart(c)) {
      while (IsIdentifierPart(At(pos_))) ++pos_;
      std::string word = text_.substr(start, pos_ - start);
      bool raw = !word.empty() && word.back() == 'R';
      std::string prefix = raw ? word.substr(0, word.size() - 1) : word;
      bool literalPrefix = prefix.empty() || prefix == "L" || prefix == "u" || prefix == "U" || prefix == "u8";
      if (literalPrefix && At(pos_) == '"') {
        StringLiteral(start, prefix == "L" || prefix == "u" || prefix == "U", raw);
      } else if (literalPrefix && !raw && At(pos_) == '\'') {
        CharacterLiteral();
      } else {
        NewToken(CTokenKind::kName, start).spelling = std::move(word);
      }
    } else if (c == '"') {
      StringLiteral(start, false, false);
    } else if (c == '\'') {
      CharacterLiteral();
    } else if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1)))) {
      // A number, digit separators and exponents included.
      ++pos_;
      while (pos_ < text_.size()) {
        char d = text_[pos_];
        if ((d == '+' || d == '-') && std::strchr("eEpP", text_[pos_ - 1]) != nullptr) {
          ++pos_;
        } else if (IsIdentifierPart(d) || d == '.' || (d == '\'' && IsIdentifierPart(At(pos_ + 1)))) {
          ++pos_;
        } else {
          break;
        }
      }
      NewToken(CTokenKind::kOther, start);
    } else {
      ++pos_;
      CCToken& token = NewToken(std::strchr("()[]{},", c) != nullptr && c != '\0' ? CTokenKind::kPunctuation
                                                                                  : CTokenKind::kOther,
                                start);
      token.spelling = std::string(1, c);
    }
  }

  void CharacterLiteral() {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '\'' && text_[pos_] != '\n') pos_ += text_[pos_] == '\\' ? 2 : 1;
    if (pos_ < text_.size() && text_[pos_] == '\'') ++pos_;
  }

  // From the literal's prefix (or its quotation mark); pos_ is at the mark.
  void StringLiteral(size_t start, bool wide, bool raw) {
    CLiteralBuilder builder(settings_.encoding, CLiteralBuilder::EscapeBytes::kHostCodePage);
    bool closed = raw ? RawBody(builder) : Body(builder, wide);
    CCToken& token = NewToken(CTokenKind::kString, start);
    uint32_t bad = 0;
    bool wellFormed = builder.Finish(token.text, bad);
    token.text.start = token.offset;
    token.text.wide = wide;
    if (!closed) {
      file_.Report(out_, token.offset, settings_.encoding, Severity::kError,
                   "this string literal has no closing quotation mark");
      token.broken = true;
    } else if (!wellFormed) {
      file_.Report(out_, bad, settings_.encoding, Severity::kError,
                   "this string literal is not well-formed UTF-8 (see --source-encoding)");
      token.broken = true;
    }
    if (builder.NotCharacter() != std::string::npos) {
      file_.Report(out_, static_cast<uint32_t>(builder.NotCharacter()), settings_.encoding, Severity::kWarning,
                   "this escape gives no character (a lone surrogate, or above U+10FFFF); U+FFFD stands for it");
    }
  }

  bool Body(CLiteralBuilder& builder, bool wide) {
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') return false;
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\' && pos_ + 1 < text_.size()) {
        Escape(builder, wide);
      } else {
        builder.SourceByte(static_cast<unsigned char>(c), Origin(pos_));
        ++pos_;
      }
    }
    return false;
  }

  // R"delimiter( ... )delimiter"
  bool RawBody(CLiteralBuilder& builder) {
    size_t open = text_.find('(', pos_ + 1);
    if (open == std::string::npos || open - pos_ - 1 > 16) return false;
    std::string close = ")" + text_.substr(pos_ + 1, open - pos_ - 1) + "\"";
    size_t end = text_.find(close, open + 1);
    if (end == std::string::npos) {
      pos_ = text_.size();
      return false;
    }
    for (size_t i = open + 1; i < end; ++i) builder.SourceByte(static_cast<unsigned char>(text_[i]), Origin(i));
    pos_ = end + close.size();
    return true;
  }

  void Escape(CLiteralBuilder& builder, bool wide) {
    size_t at = pos_;
    uint32_t origin = Origin(at);
    char e = text_[pos_ + 1];
    const char* simple = "'\"?\\abfnrtve";
    const char* values = "'\"?\\\a\b\f\n\r\t\v\x1B";
    if (const char* found = e != '\0' ? std::strchr(simple, e) : nullptr) {
      builder.Character(static_cast<unsigned char>(values[found - simple]), origin);
      pos_ += 2;
      return;
    }
    if (e >= '0' && e <= '7') {
      unsigned value = 0;
      pos_ += 1;
      for (int digits = 0; digits < 3 && At(pos_) >= '0' && At(pos_) <= '7'; ++digits) value = value * 8 + (text_[pos_++] - '0');
      Numeric(builder, value, wide, at);
      return;
    }
    if (e == 'x' || e == 'u' || e == 'U') {
      size_t most = e == 'x' ? 8 : (e == 'u' ? 4 : 8);
      size_t i = pos_ + 2;
      unsigned long value = 0;
      size_t digits = 0;
      for (; digits < most && HexValue(At(i)) >= 0; ++digits, ++i) value = value * 16 + static_cast<unsigned>(HexValue(At(i)));
      while (e == 'x' && HexValue(At(i)) >= 0) {  // any number of digits
        value = 0xFFFFFFFFul;
        ++i;
      }
      pos_ = i;
      if (digits == 0 || (e != 'x' && digits != most)) {
        Report(at, Severity::kError, std::string("incomplete escape \\") + e + " in a string literal");
        builder.Character(0xFFFD, origin);
        return;
      }
      if (e == 'x') {
        Numeric(builder, static_cast<unsigned>(value > 0xFFFFFFFFul ? 0xFFFFFFFFul : value), wide, at);
      } else {
        builder.Character(static_cast<char32_t>(value), origin);
      }
      return;
    }
    Report(at, Severity::kWarning, std::string("unknown escape '\\") + e + "' in a string literal: the backslash is dropped");
    pos_ += 1;  // the character goes in as it stands
  }

  void Numeric(CLiteralBuilder& builder, unsigned value, bool wide, size_t at) {
    if (wide) {
      builder.Character(static_cast<char32_t>(value), Origin(at));
    } else if (value > 0xFF) {
      Report(at, Severity::kError, "this escape is too large for an 8-bit string literal");
      builder.Character(0xFFFD, Origin(at));
    } else {
      builder.EscapeByte(static_cast<unsigned char>(value), Origin(at));
    }
  }

  const CSourceFile& file_;
  CSplicedSource source_;
  const std::string& text_;
  const CSourceSettings& settings_;
  tklang::CDiagnostics& out_;
  size_t pos_ = 0;
  std::vector<CCToken> tokens_;
};

bool IsPunctuation(const CCToken& t, char c) { return t.kind == CTokenKind::kPunctuation && t.spelling[0] == c; }

// The arguments of the call whose '(' is at `open`: token ranges; false
// when the call is not closed.
bool CallArguments(const std::vector<CCToken>& tokens, size_t open, std::vector<std::pair<size_t, size_t>>& arguments) {
  int depth = 0;
  size_t first = open + 1;
  for (size_t i = open + 1; i < tokens.size(); ++i) {
    const CCToken& t = tokens[i];
    if (t.kind != CTokenKind::kPunctuation) continue;
    char c = t.spelling[0];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) {
        if (c != ')') return false;
        arguments.emplace_back(first, i);
        return true;
      }
      --depth;
    } else if (c == ',' && depth == 0) {
      arguments.emplace_back(first, i);
      first = i + 1;
    }
  }
  return false;
}

}  // namespace

bool ParseKeyword(const std::string& written, CKeyword& keyword) {
  size_t colon = written.find(':');
  std::string name = written.substr(0, colon);
  if (name.empty() || !IsIdentifierStart(name[0])) return false;
  for (char c : name) {
    if (!IsIdentifierPart(c)) return false;
  }
  unsigned argument = 1;
  if (colon != std::string::npos) {
    std::string number = written.substr(colon + 1);
    if (number.empty() || number.size() > 3) return false;
    argument = 0;
    for (char c : number) {
      if (!IsDigit(c)) return false;
      argument = argument * 10 + static_cast<unsigned>(c - '0');
    }
    if (argument == 0) return false;
  }
  keyword = {name, argument};
  return true;
}

CFoundTexts ReadCSource(const CSourceFile& file, const CSourceSettings& settings, tklang::CDiagnostics& out) {
  std::vector<CCToken> tokens = CLexer(file, settings, out).Run();
  tktext::CCodePage host(settings.hostCodePage);
  CFoundTexts found;
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != CTokenKind::kName || !IsPunctuation(tokens[i + 1], '(')) continue;
    std::vector<std::pair<size_t, size_t>> arguments;
    bool parsed = false;
    for (const CKeyword& keyword : settings.keywords) {
      if (keyword.name != tokens[i].spelling) continue;
      if (!parsed && !CallArguments(tokens, i + 1, arguments)) break;
      parsed = true;
      if (keyword.argument > arguments.size()) continue;
      auto [first, last] = arguments[keyword.argument - 1];
      bool literal = first < last;
      for (size_t k = first; k < last; ++k) literal = literal && tokens[k].kind == CTokenKind::kString;
      if (!literal) continue;
      CDecodedText text = tokens[first].text;
      bool broken = tokens[first].broken;
      for (size_t k = first + 1; k < last; ++k) {
        text.Join(tokens[k].text);
        broken = broken || tokens[k].broken;
      }
      if (broken) continue;
      if (text.wide) {
        file.Report(out, tokens[first].offset, settings.encoding, Severity::kWarning,
                    "a wide string literal: the library looks texts up by their 8-bit form, so it finds this one "
                    "only if the program converts it to the ANSI code page first");
      }
      size_t zero = text.characters.find(U'\0');
      if (zero != std::u32string::npos) {
        text.characters.resize(zero);
        text.offsets.resize(zero);
      }
      if (text.characters.empty()) continue;
      text.encoding = settings.encoding;
      CheckHostCodePage(file, text, host, out);
      found.push_back({text.Utf8(), file.LineOf(tokens[first].offset)});
    }
  }
  return found;
}

}  // namespace tkextract
