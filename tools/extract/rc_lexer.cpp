#include "rc_lexer.h"

#include <cstdio>
#include <cstring>

namespace tkextract {

namespace {

using tklang::Encoding;
using tklang::Severity;

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// One #if, #ifdef or #ifndef and its branches. Only the conditions 0 and 1
// are known; every branch of any other is read.
struct CCondition {
  enum class State { kNoneTaken, kTaken, kUnknown };
  bool outerSkipping = false;
  State state = State::kUnknown;
  bool skipping = false;
};

class CRcLexer {
 public:
  CRcLexer(const CSourceFile& file, const CRcLexSettings& settings, tklang::CDiagnostics& out)
      : file_(file), bytes_(file.bytes()), out_(out), encoding_(settings.encoding), fixed_(settings.encodingFixed) {
    if (bytes_.size() >= 3 && std::memcmp(bytes_.data(), "\xEF\xBB\xBF", 3) == 0) {
      pos_ = 3;
      encoding_ = Encoding::kUtf8;
    }
  }

  std::vector<CRcToken> Run() {
    bool lineStart = true;  // nothing but whitespace yet on this line
    while (pos_ < bytes_.size()) {
      unsigned char c = At(pos_);
      if (c == '\n') {
        lineStart = true;
        ++pos_;
      } else if (IsSpace(c)) {
        ++pos_;
      } else if (c == '#' && lineStart) {
        Directive();
      } else if (Skipping()) {
        SkipToLineEnd();
      } else if (c == '/' && At(pos_ + 1) == '/') {
        SkipToLineEnd();
      } else if (c == '/' && At(pos_ + 1) == '*') {
        BlockComment();
      } else {
        lineStart = false;
        Token();
      }
    }
    CRcToken end;
    end.offset = file_.size();
    end.line = file_.LineOf(end.offset);
    end.encoding = encoding_;
    tokens_.push_back(std::move(end));
    return std::move(tokens_);
  }

 private:
  unsigned char At(size_t i) const { return i < bytes_.size() ? static_cast<unsigned char>(bytes_[i]) : 0; }
  bool Skipping() const { return !conditions_.empty() && conditions_.back().skipping; }

  void Report(uint32_t offset, Severity severity, const std::string& message) {
    file_.Report(out_, offset, encoding_, severity, message);
  }

  void SkipToLineEnd() {
    while (pos_ < bytes_.size() && At(pos_) != '\n') ++pos_;
  }

  void BlockComment() {
    size_t start = pos_;
    size_t end = bytes_.find("*/", pos_ + 2);
    if (end == std::string_view::npos) {
      Report(static_cast<uint32_t>(start), Severity::kError, "this comment has no end ('*/')");
      pos_ = bytes_.size();
    } else {
      pos_ = end + 2;
    }
  }

  CRcToken& NewToken(RcTokenKind kind, size_t offset) {
    CRcToken token;
    token.kind = kind;
    token.offset = static_cast<uint32_t>(offset);
    token.line = file_.LineOf(token.offset);
    token.encoding = encoding_;
    tokens_.push_back(std::move(token));
    return tokens_.back();
  }

  void Token() {
    unsigned char c = At(pos_);
    size_t start = pos_;
    if (c == '"' || ((c == 'L' || c == 'l') && At(pos_ + 1) == '"')) {
      String();
    } else if (IsLetter(c)) {
      while (IsLetter(At(pos_)) || IsDigit(At(pos_)) || At(pos_) == '.' || At(pos_) == '\\') ++pos_;
      NewToken(RcTokenKind::kName, start).spelling = std::string(bytes_.substr(start, pos_ - start));
    } else if (IsDigit(c)) {
      while (IsLetter(At(pos_)) || IsDigit(At(pos_))) ++pos_;
      NewToken(RcTokenKind::kNumber, start).spelling = std::string(bytes_.substr(start, pos_ - start));
    } else if (std::strchr(",|&+-*/~!(){}^%<>=;?:[]", c) != nullptr && c != 0) {
      ++pos_;
      NewToken(RcTokenKind::kPunctuation, start).spelling = std::string(1, static_cast<char>(c));
    } else {
      char shown[32];
      if (c >= 0x21 && c < 0x7F) {
        std::snprintf(shown, sizeof shown, "'%c'", c);
      } else {
        std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
      }
      Report(static_cast<uint32_t>(start), Severity::kError, std::string("unexpected ") + shown);
      ++pos_;
    }
  }

  // A string from its opening quotation mark (or its L).
  void String() {
    size_t start = pos_;
    bool wide = At(pos_) != '"';
    pos_ += wide ? 2 : 1;
    CLiteralBuilder builder(encoding_, CLiteralBuilder::EscapeBytes::kLikeSourceBytes);
    bool closed = false;
    bool unsupported = false;
    while (pos_ < bytes_.size()) {
      unsigned char c = At(pos_);
      uint32_t at = static_cast<uint32_t>(pos_);
      if (c == '\n' || c == '\r') break;
      if (c == '"') {
        if (At(pos_ + 1) == '"') {  // "" stands for one quotation mark
          builder.Character('"', at);
          pos_ += 2;
          continue;
        }
        ++pos_;
        closed = true;
        break;
      }
      if (c == '\\' && pos_ + 1 < bytes_.size() && At(pos_ + 1) != '\n' && At(pos_ + 1) != '\r') {
        Escape(builder, wide);
        continue;
      }
      if (c >= 0x80 && unsupported_) unsupported = true;
      builder.SourceByte(c, at);
      ++pos_;
    }
    CRcToken& token = NewToken(RcTokenKind::kString, start);
    uint32_t bad = 0;
    bool wellFormed = builder.Finish(token.text, bad);
    token.text.start = static_cast<uint32_t>(start);
    token.text.wide = wide;
    if (!closed) {
      Report(token.offset, Severity::kError, "this string has no closing quotation mark");
      token.broken = true;
    } else if (unsupported) {
      Report(token.offset, Severity::kError,
             "this string is left out: it is in code page " + std::to_string(unsupportedPage_) +
                 ", which is not supported");
      token.broken = true;
    } else if (!wellFormed) {
      Report(bad, Severity::kError, "this string is not well-formed UTF-8 (the script's code page is 65001)");
      token.broken = true;
    }
    if (builder.NotCharacter() != std::string::npos) {
      Report(static_cast<uint32_t>(builder.NotCharacter()), Severity::kWarning,
             "this escape gives no character (a lone surrogate, or above U+10FFFF); U+FFFD stands for it");
    }
  }

  // At a backslash inside a string.
  void Escape(CLiteralBuilder& builder, bool wide) {
    uint32_t at = static_cast<uint32_t>(pos_);
    unsigned char e = At(pos_ + 1);
    const auto simple = [&](char32_t c) {
      builder.Character(c, at);
      pos_ += 2;
    };
    switch (e) {
      case 'n': return simple('\n');
      case 'r': return simple('\r');
      case 't': return simple('\t');
      case 'a': return simple('\b');  // the resource compiler's right-align mark in menus
      case 'b': return simple('\b');
      case 'f': return simple('\f');
      case 'v': return simple('\v');
      case '\\': return simple('\\');
      case '"': return simple('"');
      case '\'': return simple('\'');
      case '?': return simple('?');
      default: break;
    }
    if (e >= '0' && e <= '7') {
      unsigned value = 0;
      size_t i = pos_ + 1;
      for (int digits = 0; digits < 3 && At(i) >= '0' && At(i) <= '7'; ++digits, ++i) value = value * 8 + (At(i) - '0');
      pos_ = i;
      NumericEscape(builder, value, wide, at);
      return;
    }
    if ((e == 'x' || e == 'X') && HexValue(At(pos_ + 2)) >= 0) {
      unsigned value = 0;
      size_t i = pos_ + 2;
      for (int digits = 0; digits < (wide ? 4 : 2) && HexValue(At(i)) >= 0; ++digits, ++i)
        value = value * 16 + static_cast<unsigned>(HexValue(At(i)));
      pos_ = i;
      NumericEscape(builder, value, wide, at);
      return;
    }
    // Unknown: the backslash stays, and so does the character after it.
    Report(at, Severity::kWarning, "unknown escape in a string: the backslash is kept as text");
    builder.SourceByte('\\', at);
    ++pos_;
  }

  void NumericEscape(CLiteralBuilder& builder, unsigned value, bool wide, uint32_t at) {
    if (wide) {
      builder.Character(static_cast<char32_t>(value), at);
    } else {
      builder.EscapeByte(static_cast<unsigned char>(value & 0xFF), at);
    }
  }

  // A preprocessor line, from its '#' to the end of the line (a backslash
  // at the end of a line continues it).
  void Directive() {
    size_t start = pos_;
    std::string line;
    while (pos_ < bytes_.size()) {
      unsigned char c = At(pos_);
      if (c == '\\' && (At(pos_ + 1) == '\n' || (At(pos_ + 1) == '\r' && At(pos_ + 2) == '\n'))) {
        pos_ += At(pos_ + 1) == '\n' ? 2 : 3;
        continue;
      }
      if (c == '\n') break;
      line += static_cast<char>(c);
      ++pos_;
    }
    size_t i = 1;
    const auto skipSpaces = [&] {
      while (i < line.size() && IsSpace(static_cast<unsigned char>(line[i]))) ++i;
    };
    const auto word = [&] {
      skipSpaces();
      size_t from = i;
      while (i < line.size() && (IsLetter(static_cast<unsigned char>(line[i])) || IsDigit(static_cast<unsigned char>(line[i])))) ++i;
      return Lowered(line.substr(from, i - from));
    };
    std::string name = word();
    if (name == "if" || name == "ifdef" || name == "ifndef") {
      CCondition condition;
      condition.outerSkipping = Skipping();
      condition.state = name == "if" ? Known(word()) : CCondition::State::kUnknown;
      condition.skipping = condition.outerSkipping || condition.state == CCondition::State::kNoneTaken;
      conditions_.push_back(condition);
    } else if (name == "elif" || name == "else") {
      if (conditions_.empty()) return;
      CCondition& condition = conditions_.back();
      if (condition.state == CCondition::State::kTaken) {
        condition.skipping = true;
      } else if (condition.state == CCondition::State::kNoneTaken) {
        condition.state = name == "else" ? CCondition::State::kTaken : Known(word());
        condition.skipping = condition.outerSkipping || condition.state == CCondition::State::kNoneTaken;
      } else {
        condition.skipping = condition.outerSkipping;
      }
    } else if (name == "endif") {
      if (!conditions_.empty()) conditions_.pop_back();
    } else if (name == "pragma" && !Skipping()) {
      if (word() != "code_page") return;
      skipSpaces();
      if (i >= line.size() || line[i] != '(') return;
      ++i;
      uint32_t argumentAt = static_cast<uint32_t>(start + i);
      std::string argument = word();
      CodePage(argument, argumentAt);
    }
  }

  static CCondition::State Known(const std::string& condition) {
    if (condition == "0") return CCondition::State::kNoneTaken;
    if (condition == "1") return CCondition::State::kTaken;
    return CCondition::State::kUnknown;
  }

  void CodePage(const std::string& argument, uint32_t at) {
    if (fixed_) return;  // a UTF-16 script says what it is
    unsupported_ = false;
    if (argument == "default") {
      encoding_ = Encoding::kCp1252;
      return;
    }
    uint32_t page = 0;
    for (char c : argument) {
      if (!IsDigit(static_cast<unsigned char>(c)) || page > 100000) return;
      page = page * 10 + static_cast<uint32_t>(c - '0');
    }
    if (argument.empty()) return;
    if (!tklang::EncodingOfCodePage(page, encoding_)) {
      Report(at, Severity::kError,
             "code page " + argument + " is not supported (1252 and 65001 are); strings in it with other than "
             "ASCII characters are left out");
      unsupported_ = true;
      unsupportedPage_ = page;
    }
  }

  const CSourceFile& file_;
  std::string_view bytes_;
  tklang::CDiagnostics& out_;
  Encoding encoding_;
  bool fixed_;
  bool unsupported_ = false;
  uint32_t unsupportedPage_ = 0;
  size_t pos_ = 0;
  std::vector<CCondition> conditions_;
  std::vector<CRcToken> tokens_;
};

}  // namespace

std::vector<CRcToken> LexResourceScript(const CSourceFile& file, const CRcLexSettings& settings,
                                        tklang::CDiagnostics& out) {
  return CRcLexer(file, settings, out).Run();
}

}  // namespace tkextract
