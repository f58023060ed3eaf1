/*
 * Walks the spliced bytes of a source once with pos_ and fills a CLexedSource. Run picks a handler
 * by the byte at pos_, and the handler moves pos_ past what it has read. NewToken stores each
 * token in the run that run_ names, its offset mapped back to the file through Origin. A stack of
 * open conditions decides whether code is read or passed over. Comments gather in a waiting block,
 * and tokens, directives and skipped code are told to Code, which decides whether that block still
 * belongs to what follows.
 */
#include "c_lexer.h"

#include <algorithm>
#include <cstring>

#include "c_host_literal.h"
#include "utf8.h"

namespace tkextract {

namespace {

using tklang::Severity;

// The line break is not among them: it ends directives, line comments and unclosed literals, so
// the loops must see it themselves.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c); }
// -1 for anything else, also for the '\0' that At gives past the end, so a loop over digits stops
// there by itself.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The source with its line continuations (backslash, line break) taken
// out, each byte remembering where it stands in the file.
struct CSplicedSource {
  std::string bytes;
  std::vector<uint32_t> origin;

  // The bytes a, b, backslash, line break, c become "abc" with the origins 0, 1, 4 and 5. A
  // backslash with no line break after it is kept as an ordinary byte.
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
    // One entry more than there are bytes, so that the position just past the last byte also has
    // an offset in the file.
    origin.push_back(static_cast<uint32_t>(file.size()));
  }

  // The first spliced byte at or after `offset` in the file.
  size_t At(uint32_t offset) const {
    // The extra last entry is kept out of the search; an offset after the last kept byte gives
    // bytes.size(), the end of the text.
    return static_cast<size_t>(std::lower_bound(origin.begin(), origin.end() - 1, offset) - origin.begin());
  }
};

// One #if, #ifdef or #ifndef and its branches. Only the conditions 0 and 1
// are known; every branch of any other is read.
struct CCondition {
  // kNoneTaken: the conditions so far were 0, so a later branch may still be read. kTaken: one was
  // 1, so the branches after it are skipped. kUnknown: no branch is skipped on this condition's
  // account.
  enum class State { kNoneTaken, kTaken, kUnknown };
  uint32_t offset = 0;  // of its '#'
  // Whether the code around the #if was already skipped. A nested condition may not switch reading
  // on again, whatever its own state says.
  bool outerSkipping = false;
  State state = State::kUnknown;
  bool skipping = false;
};

// Text of a comment for a translator: UTF-8, no control characters.
std::string NoteText(std::string_view bytes, tklang::Encoding encoding) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    size_t length = 1;
    if (encoding == tklang::Encoding::kCp1252) {
      c = tklang::Cp1252ToCodePoint(static_cast<unsigned char>(bytes[i]));
    } else {
      // A byte that begins no well-formed sequence becomes U+FFFD and only that byte is passed, so
      // the next character is tried right after it.
      length = tkcheck::WellFormedLength(bytes, i);
      c = length == 0 ? 0xFFFD : tkcheck::CodePointAt(bytes, i);
      if (length == 0) length = 1;
    }
    // Tabs and the Unicode line and paragraph separators become spaces as well, which keeps a note
    // on one line.
    if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029) c = ' ';
    out += tkcheck::EncodeUtf8(c);
    i += length;
  }
  size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

class CLexer {
 public:
  CLexer(const CSourceFile& file, const CSourceSettings& settings, const tktext::CCodePage& host,
         tklang::CDiagnostics& out)
      : file_(file), source_(file.bytes()), text_(source_.bytes), settings_(settings), host_(host), out_(out) {
    // The run of the file's own code has to exist before the first token and stays at index 0; the
    // #define runs follow it.
    lexed_.runs.emplace_back();
  }

  CLexedSource Run() {
    bool lineStart = true;
    run_ = 0;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        lineStart = true;
        ++pos_;
      } else if (IsSpace(c)) {
        ++pos_;
      } else if (c == '/' && At(pos_ + 1) == '/') {
        // Comments are tested before Skipping, so that an apostrophe in a comment under #if 0
        // opens no quoted run. They leave lineStart alone, so a '#' after a block comment at the
        // start of a line still begins a directive.
        LineComment();
      } else if (c == '/' && At(pos_ + 1) == '*') {
        BlockComment();
      } else if (c == '#' && lineStart) {
        Directive();
      } else if (Skipping()) {
        lineStart = false;
        SkipQuietly();
      } else {
        lineStart = false;
        Token();
      }
    }
    // What is left on the stack had no #endif. The longer message goes only to a condition that
    // itself hides the text, not to one that merely stands inside a skipped branch.
    for (const CCondition& condition : conditions_) {
      file_.Report(out_, condition.offset, settings_.encoding, Severity::kError,
                   condition.skipping && !condition.outerSkipping
                       ? "this #if has no #endif: no text after its branch that is not taken is extracted"
                       : "this #if has no #endif");
    }
    // Moves the result out, so a lexer can run only once.
    return std::move(lexed_);
  }

 private:
  // '\0' past the end lets the callers look ahead without a bounds test of their own.
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  uint32_t Origin(size_t i) const { return source_.origin[i < text_.size() ? i : text_.size()]; }
  uint32_t LineAt(size_t i) const { return file_.LineOf(Origin(i)); }
  bool Skipping() const { return !conditions_.empty() && conditions_.back().skipping; }
  bool KeepingComments() const { return settings_.addComments && !Skipping(); }
  void Report(size_t at, Severity severity, const std::string& message) {
    file_.Report(out_, Origin(at), settings_.encoding, severity, message);
  }

  // Comments kept for translators: a block of consecutive comments belongs
  // to a token after it when everything between stands on the block's last
  // line or on the token's own line.
  void Comment(size_t from, size_t to, bool block) {
    // The range [from, to) is the comment without its opening and closing marks; under a branch
    // that is not taken nothing is kept.
    if (!KeepingComments()) return;
    while (from < to && (text_[from] == '/' || text_[from] == '*' || text_[from] == '!')) ++from;  // /// /** //!
    // Code seen since the last comment closes the block, so this comment starts a new one;
    // otherwise its lines are added to the block that waits.
    if (block_ < 0 || codeAfterBlock_) {
      block_ = static_cast<int>(lexed_.comments.size());
      lexed_.comments.emplace_back();
    }
    CCommentBlock& lines = lexed_.comments[static_cast<size_t>(block_)];
    bool first = true;
    // A line at a time. At start == to the line is empty and gives no note, and end + 1 then ends
    // the loop.
    for (size_t start = from; start <= to;) {
      size_t end = text_.find('\n', start);
      if (end == std::string::npos || end > to) end = to;
      std::string_view line(text_.data() + start, end - start);
      if (block && !first) {
        size_t mark = line.find_first_not_of(" \t");
        if (mark != std::string_view::npos && line[mark] == '*') line.remove_prefix(mark + 1);
      }
      std::string note = NoteText(line, settings_.encoding);
      if (!note.empty()) lines.push_back(std::move(note));
      first = false;
      start = end + 1;
    }
    blockLastLine_ = LineAt(to);
    codeAfterBlock_ = false;
    // The new last line makes any earlier count of code lines stale; the next line with code is
    // again the first one after the block.
    laterCodeLine_ = 0;
  }

  // Something other than a comment on `line`; the block the comments
  // before it make, or -1.
  int Code(uint32_t line) {
    if (block_ < 0) return -1;
    codeAfterBlock_ = true;
    if (line > blockLastLine_) {
      if (laterCodeLine_ == 0) laterCodeLine_ = line;
      if (laterCodeLine_ != line) {
        block_ = -1;
        return -1;
      }
    }
    return block_;
  }

  void LineComment() {
    size_t start = pos_ + 2;
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    Comment(start, pos_, false);
  }

  void BlockComment() {
    size_t end = text_.find("*/", pos_ + 2);
    if (end == std::string::npos) {
      Report(pos_, Severity::kError, "this comment has no end ('*/')");
      // With no end mark the rest of the file belongs to the comment, and lexing stops here.
      pos_ = text_.size();
    } else {
      Comment(pos_ + 2, end, true);
      pos_ = end + 2;
    }
  }

  // Under a branch that is not taken: a character, or a quoted run to its
  // end (so that "/*" in it begins no comment), with nothing reported.
  void SkipQuietly() {
    // Skipped code still counts as code, so a comment before it does not drift on to a call after
    // the #endif.
    Code(LineAt(pos_));
    char quote = text_[pos_++];
    // A quoted run ends at the line break at the latest, so the apostrophe of "don't" in skipped
    // prose hides no more than the rest of its line.
    if (quote != '"' && quote != '\'') return;
    while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\n') pos_ += text_[pos_] == '\\' ? 2 : 1;
    if (pos_ < text_.size() && text_[pos_] == quote) ++pos_;
  }

  // Spaces and block comments within a preprocessor line.
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      if (IsSpace(text_[pos_])) {
        ++pos_;
      } else if (text_[pos_] == '/' && At(pos_ + 1) == '*') {
        BlockComment();
      } else {
        return;
      }
    }
  }

  // Takes digits too, which is how the 0 and 1 of an #if arrive here. Empty when something else
  // stands next. pos_ is left right behind the word, and Define relies on that to see a '(' that
  // touches the name.
  std::string Word() {
    SkipBlanks();
    size_t start = pos_;
    while (IsIdentifierPart(At(pos_))) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // The whole word is compared, so 10 or 0x1 stays unknown and its branches are all read.
  static CCondition::State Known(const std::string& condition) {
    if (condition == "0") return CCondition::State::kNoneTaken;
    if (condition == "1") return CCondition::State::kTaken;
    return CCondition::State::kUnknown;
  }

  void Directive() {
    size_t hash = pos_++;
    Code(LineAt(hash));
    std::string name = Word();
    // In a skipped branch a #define is passed over, but conditions are still pushed and popped, or
    // the inner #endif would close the outer #if.
    if (name == "define" && !Skipping()) {
      Define();
    } else if (name == "if" || name == "ifdef" || name == "ifndef") {
      CCondition condition;
      condition.offset = Origin(hash);
      condition.outerSkipping = Skipping();
      condition.state = name == "if" ? Known(Word()) : CCondition::State::kUnknown;
      condition.skipping = condition.outerSkipping || condition.state == CCondition::State::kNoneTaken;
      conditions_.push_back(condition);
    } else if ((name == "elif" || name == "else") && !conditions_.empty()) {
      CCondition& condition = conditions_.back();
      // Take #if 0, #elif 1, #else: the #if starts as kNoneTaken and is skipped, the #elif becomes
      // kTaken and is read, and the #else finds kTaken and is skipped.
      if (condition.state == CCondition::State::kTaken) {
        condition.skipping = true;
      } else if (condition.state == CCondition::State::kNoneTaken) {
        condition.state = name == "else" ? CCondition::State::kTaken : Known(Word());
        condition.skipping = condition.outerSkipping || condition.state == CCondition::State::kNoneTaken;
      } else {
        condition.skipping = condition.outerSkipping;
      }
    } else if (name == "endif" && !conditions_.empty()) {
      conditions_.pop_back();
    }
    // Runs for every directive, known or not. After Define it finds the line already used up and
    // only tells Code about it.
    RestOfDirective();
  }

  // To the end of a preprocessor line, with any comment on it.
  void RestOfDirective() {
    while (pos_ < text_.size() && text_[pos_] != '\n') {
      if (text_[pos_] == '/' && At(pos_ + 1) == '*') {
        BlockComment();
      } else if (text_[pos_] == '/' && At(pos_ + 1) == '/') {
        LineComment();
      } else if (text_[pos_] == '"' || text_[pos_] == '\'') {
        // A quoted run is passed as a whole, so that the "//" in #include "a//b.h" starts no
        // comment.
        char quote = text_[pos_++];
        while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\n') pos_ += text_[pos_] == '\\' ? 2 : 1;
        if (pos_ < text_.size() && text_[pos_] == quote) ++pos_;
      } else {
        ++pos_;
      }
    }
    // Closes a comment that stood on the directive's line: a comment on a later line then starts a
    // block of its own.
    Code(LineAt(pos_));
  }

  // #define NAME body, or NAME(PARAMETERS) body: the body's tokens are a
  // run of their own; the name is no call.
  void Define() {
    CTokenRun run;
    run.macro = true;
    run.name = Word();
    // Only a '(' that touches the name opens a parameter list; in "#define A (x)" it is the first
    // token of the body.
    if (At(pos_) == '(') {
      ++pos_;
      // Each round takes a name, a "..." or one other character, so it moves on or meets the
      // condition that ends it. For "args..." both args and __VA_ARGS__ are recorded.
      while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != ')') {
        std::string parameter = Word();
        if (parameter.empty() && text_.compare(pos_, 3, "...") == 0) {
          parameter = "__VA_ARGS__";
          pos_ += 3;
        } else if (parameter.empty() && pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != ')') {
          ++pos_;  // a comma
        }
        if (!parameter.empty()) run.parameters.push_back(std::move(parameter));
      }
      if (At(pos_) == ')') ++pos_;
    }
    size_t saved = run_;
    // The index is taken before the push, and an index is kept rather than a reference, because
    // growing the vector moves its runs.
    run_ = lexed_.runs.size();
    lexed_.runs.push_back(std::move(run));
    while (pos_ < text_.size() && text_[pos_] != '\n') {
      char c = text_[pos_];
      if (IsSpace(c)) {
        ++pos_;
      } else if (c == '/' && At(pos_ + 1) == '/') {
        LineComment();
      } else if (c == '/' && At(pos_ + 1) == '*') {
        BlockComment();
      } else {
        // A '#' in the body arrives here as an ordinary token and not as a directive; the reader
        // looks for it to recognise stringised parameters.
        Token();
      }
    }
    run_ = saved;
  }

  // The reference holds only until the next token joins the run, so callers fill in the token at
  // once.
  CCToken& NewToken(CTokenKind kind, size_t at) {
    CCToken token;
    token.kind = kind;
    token.offset = Origin(at);
    // Called for tokens of each kind, because any of them counts as code after a comment, though
    // only names keep the block's index.
    int comments = Code(file_.LineOf(token.offset));
    if (kind == CTokenKind::kName) token.comments = comments;
    std::vector<CCToken>& tokens = lexed_.runs[run_].tokens;
    tokens.push_back(std::move(token));
    return tokens.back();
  }

  void Token() {
    size_t start = pos_;
    char c = text_[pos_];
    if (IsIdentifierStart(c)) {
      while (IsIdentifierPart(At(pos_))) ++pos_;
      std::string word = text_.substr(start, pos_ - start);
      // For LR"(a)" the word is "LR": raw, with the prefix "L", hence wide. An R alone leaves an
      // empty prefix. Without a quotation mark right after it the word is an ordinary name.
      bool raw = !word.empty() && word.back() == 'R';
      std::string prefix = raw ? word.substr(0, word.size() - 1) : word;
      bool literalPrefix = prefix.empty() || prefix == "L" || prefix == "u" || prefix == "U" || prefix == "u8";
      if (literalPrefix && At(pos_) == '"') {
        StringLiteral(start, prefix == "L" || prefix == "u" || prefix == "U", raw);
      } else if (literalPrefix && !raw && At(pos_) == '\'') {
        CharacterLiteral(start);
      } else {
        NewToken(CTokenKind::kName, start).spelling = std::move(word);
      }
    } else if (c == '"') {
      StringLiteral(start, false, false);
    } else if (c == '\'') {
      CharacterLiteral(start);
    } else if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1)))) {
      // A number, digit separators and exponents included.
      ++pos_;
      while (pos_ < text_.size()) {
        char d = text_[pos_];
        // A sign belongs to the number only after an exponent letter: 1e+5 is one token, 1+5 is
        // three.
        if ((d == '+' || d == '-') && std::strchr("eEpP", text_[pos_ - 1]) != nullptr) {
          // The digit separator below needs a digit or letter after it, so that 1'000 stays one
          // number and opens no character literal.
          ++pos_;
        } else if (IsIdentifierPart(d) || d == '.' || (d == '\'' && IsIdentifierPart(At(pos_ + 1)))) {
          ++pos_;
        } else {
          break;
        }
      }
      NewToken(CTokenKind::kNumber, start).spelling = text_.substr(start, pos_ - start);
    } else {
      // The reader compares with "::" and "->" as whole tokens, and a "::" cut in two would look
      // like the colon of a conditional. Other operators come one character at a time, so "..." is
      // three tokens.
      bool pair = (c == ':' && At(pos_ + 1) == ':') || (c == '-' && At(pos_ + 1) == '>');
      pos_ += pair ? 2 : 1;
      // strchr also finds the terminator of its string, so a zero byte in the source has to be
      // ruled out by name.
      bool punctuation = std::strchr("()[]{},", c) != nullptr && c != '\0';
      NewToken(punctuation ? CTokenKind::kPunctuation : CTokenKind::kOther, start).spelling =
          text_.substr(start, pos_ - start);
    }
  }

  void CharacterLiteral(size_t start) {
    // Its spelling stays empty: the reader needs to know that something stands here, not which
    // character it is.
    NewToken(CTokenKind::kOther, start);
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '\'' && text_[pos_] != '\n') pos_ += text_[pos_] == '\\' ? 2 : 1;
    if (pos_ < text_.size() && text_[pos_] == '\'') ++pos_;
  }

  // From the literal's prefix (or its quotation mark); pos_ is at the mark.
  void StringLiteral(size_t start, bool wide, bool raw) {
    CHostLiteral builder(settings_.encoding, host_);
    bool closed = raw ? RawBody(builder) : Body(builder, wide);
    // Made after the body is read but with the offset of the prefix, so that messages and sorting
    // go by where the literal begins.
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
    // Only a warning: the token is not marked broken and its text is still used.
    if (builder.NotCharacter() != std::string::npos) {
      file_.Report(out_, static_cast<uint32_t>(builder.NotCharacter()), settings_.encoding, Severity::kWarning,
                   "this escape gives no character (a lone surrogate, or above U+10FFFF); U+FFFD stands for it");
    }
  }

  // Expects pos_ at the opening mark. On success pos_ is behind the closing one; on a line break
  // it stays there, so that an unclosed literal costs no more than its own line.
  bool Body(CHostLiteral& builder, bool wide) {
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') return false;
      if (c == '"') {
        ++pos_;
        return true;
      }
      // A backslash that is the file's last byte goes in as a plain byte, since Escape reads the
      // one after it.
      if (c == '\\' && pos_ + 1 < text_.size()) {
        Escape(builder, wide);
      } else {
        builder.SourceByte(static_cast<unsigned char>(c), Origin(pos_));
        ++pos_;
      }
    }
    return false;
  }

  // R"delimiter( ... )delimiter", read from the file's own bytes: a line
  // continuation inside stays as it stands.
  bool RawBody(CHostLiteral& builder) {
    std::string_view file = file_.bytes();
    size_t quote = Origin(pos_);
    size_t open = quote + 1;
    while (open < file.size() && open - quote <= 17 && file[open] != '(' && file[open] != '\n') ++open;
    if (open >= file.size() || file[open] != '(') return false;
    // For R"x(a)b)x" this is )x" and the text is a)b, as the first ')' is not followed by the
    // delimiter.
    std::string close = ")" + std::string(file.substr(quote + 1, open - quote - 1)) + "\"";
    size_t end = file.find(close, open + 1);
    if (end == std::string::npos) {
      pos_ = text_.size();
      return false;
    }
    for (size_t i = open + 1; i < end; ++i) {
      if (file[i] == '\r' && i + 1 < end && file[i + 1] == '\n') continue;  // a line break is "\n"
      builder.SourceByte(static_cast<unsigned char>(file[i]), static_cast<uint32_t>(i));
    }
    // Back from file offsets to spliced ones. Adding the length to pos_ would be wrong where a
    // continuation was taken out inside the literal.
    pos_ = source_.At(static_cast<uint32_t>(end + close.size()));
    return true;
  }

  void Escape(CHostLiteral& builder, bool wide) {
    size_t at = pos_;
    uint32_t origin = Origin(at);
    char e = text_[pos_ + 1];
    // The two strings run in parallel: the place of the letter in the first is the place of its
    // character in the second. \e, a common compiler extension, gives the escape character U+001B.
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
      // At most three digits: "\1234" is the value 83 (1 * 64 + 2 * 8 + 3) followed by the
      // character 4.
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
      // pos_ is already past the digits that were there, so the literal goes on behind them with
      // U+FFFD in the escape's place.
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

  // In a wide literal the number is the character itself. In an 8-bit one it is a byte in the
  // host's code page, held back by the builder until the run of such bytes ends, so that two
  // escapes can form one multi-byte character.
  void Numeric(CHostLiteral& builder, unsigned value, bool wide, size_t at) {
    if (wide) {
      builder.Character(static_cast<char32_t>(value), Origin(at));
    } else if (value > 0xFF) {
      Report(at, Severity::kError, "this escape is too large for an 8-bit string literal");
      builder.Character(0xFFFD, Origin(at));
    } else {
      builder.HostByte(static_cast<unsigned char>(value), Origin(at));
    }
  }

  const CSourceFile& file_;
  // Has to be declared before text_, which refers to its bytes: members are initialised in the
  // order of their declaration.
  CSplicedSource source_;
  const std::string& text_;
  const CSourceSettings& settings_;
  const tktext::CCodePage& host_;
  tklang::CDiagnostics& out_;
  size_t pos_ = 0;
  size_t run_ = 0;  // where tokens go
  std::vector<CCondition> conditions_;
  CLexedSource lexed_;
  // The comment block being gathered or waiting for its token.
  int block_ = -1;
  // This and the two fields after it mean something only while block_ is not -1.
  uint32_t blockLastLine_ = 0;
  bool codeAfterBlock_ = false;
  uint32_t laterCodeLine_ = 0;  // the first line after the block's last with code on it
};

}  // namespace

CLexedSource LexCSource(const CSourceFile& file, const CSourceSettings& settings, const tktext::CCodePage& host,
                        tklang::CDiagnostics& out) {
  return CLexer(file, settings, host, out).Run();
}

}  // namespace tkextract
