/*
 * Finds the calls of the keywords in the lexed runs and takes the texts out of their string
 * arguments. ReadCSource goes over the runs twice with one CCallReader: Mark first gathers the
 * names that keyword calls initialise, then Read extracts the literals and warns about arguments
 * that are none, except where those names or other rules excuse them. Both passes begin each run
 * with Start, which rebuilds the bracket and parameter tables, so token indexes hold for the
 * current run only. CollectMarkedNames makes just the first pass, and ParseKeyword reads the
 * written form of a keyword.
 */
#include "c_reader.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "c_lexer.h"
#include "decoded_text.h"

namespace tkextract {

namespace {

using tklang::Severity;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c); }

// The lexer gives each punctuation token a spelling of one character, so its first can be read
// without a test for empty.
bool IsPunctuation(const CCToken& t, char c) { return t.kind == CTokenKind::kPunctuation && t.spelling[0] == c; }
bool Is(const CCToken& t, const char* spelling) { return t.kind != CTokenKind::kString && t.spelling == spelling; }

// Words that begin or continue an expression rather than name a type.
bool IsExpressionWord(const std::string& word) {
  // Two names side by side usually mean a type and what it declares. Without this list "return
  // Tr("x")" would pass for a declaration of Tr and its text would be lost.
  static const char* const kWords[] = {"return", "case",   "else",     "do",       "throw",     "co_return",
                                       "co_yield", "co_await", "sizeof", "alignof", "new",     "delete",
                                       "typeid", "and",    "or",       "not",      "xor",       "bitand",
                                       "bitor",  "compl",  "not_eq",   "and_eq",   "or_eq",     "xor_eq",
                                       "goto",   "defined"};
  for (const char* w : kWords) {
    if (word == w) return true;
  }
  return false;
}

// The Windows headers' macros that make a literal wide in a Unicode build.
bool IsTextMacro(const std::string& name) {
  return name == "TEXT" || name == "__TEXT" || name == "_T" || name == "_TEXT" || name == "__T";
}

// A call without arguments still has one range, an empty one, so users of a range test empty()
// before they read its first token.
struct CRange {
  size_t first = 0, last = 0;  // tokens [first, last)
  bool empty() const { return first >= last; }
};

class CCallReader {
 public:
  CCallReader(const CSourceFile& file, const CSourceSettings& settings, const CLexedSource& lexed,
              const tktext::CCodePage& host, tklang::CDiagnostics& out)
      : file_(file), settings_(settings), lexed_(lexed), host_(host), out_(out),
        commentsUsed_(lexed.comments.size(), false) {}

  // The names the run's keyword calls initialise.
  void Mark(const CTokenRun& run, std::set<std::string>& names) {
    Start(run);
    const std::vector<CCToken>& tokens = run.tokens;
    // A macro whose whole body is one keyword call: for "#define TITLE Tr("x")" the tokens are Tr,
    // (, "x" and ), closing_[1] is 3, the last index, and TITLE is marked. With anything behind
    // the call the macro is not marked here.
    if (run.macro && !run.name.empty() && tokens.size() >= 3 && IsCall(0) && closing_[1] == tokens.size() - 1) {
      names.insert(run.name);
    }
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
      std::vector<CRange> arguments;
      size_t close = 0;
      if (!IsCall(i) || !CallArguments(i + 1, arguments, close) || LooksLikeDeclaration(i, close, arguments)) continue;
      size_t at = i;  // back to the '=' or '{' of the initialiser
      // In "kNames[] = {Tr("a"), Tr("b")}" the second call has a ',' before it and stands in the
      // '{'. From that brace the way leads back over the '=' and the [] to kNames. The test of the
      // enclosing bracket keeps out the commas of ordinary calls such as f(a, Tr("b")).
      if (at >= 1 && (IsPunctuation(tokens[at - 1], '{') || IsPunctuation(tokens[at - 1], ',')) &&
          enclosing_[at] != std::string::npos && IsPunctuation(tokens[enclosing_[at]], '{')) {
        at = enclosing_[at];
        if (at >= 1 && Is(tokens[at - 1], "=")) --at;
      } else if (at >= 1 && Is(tokens[at - 1], "=")) {
        --at;
      } else {
        continue;
      }
      while (at >= 1 && IsPunctuation(tokens[at - 1], ']') && opening_[at - 1] != std::string::npos) at = opening_[at - 1];
      // Where no name is reached, as from a brace list nested in another, nothing is marked.
      if (at >= 1 && tokens[at - 1].kind == CTokenKind::kName) names.insert(tokens[at - 1].spelling);
    }
  }

  void Read(const CTokenRun& run) {
    Start(run);
    const std::vector<CCToken>& tokens = run.tokens;
    // Goes on with the token after the keyword's name, not after the call, so a keyword call
    // inside an argument is read in its turn.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
      if (!IsCall(i)) continue;
      std::vector<CRange> arguments;
      size_t close = 0;
      if (!CallArguments(i + 1, arguments, close) || LooksLikeDeclaration(i, close, arguments)) continue;
      // Asked once per call, before the loop: the block is used up by the first request, and each
      // matching keyword entry should get the same notes.
      std::vector<std::string> notes = NotesFor(tokens[i]);
      for (const CKeyword& keyword : settings_.keywords) {
        if (keyword.name != tokens[i].spelling) continue;
        // A call with too few arguments is passed over without a warning, and so is "Tr()", whose
        // single range is empty.
        if (keyword.argument > arguments.size() || (arguments.size() == 1 && arguments[0].empty())) continue;
        // Keyword arguments count from 1; ParseKeyword refuses 0, which would wrap around here.
        Argument(arguments[keyword.argument - 1], keyword, notes);
      }
    }
  }

  // Only the address is kept, so the set must outlive the reading. Until this is called the names
  // from the settings apply.
  void MarkedNames(const std::set<std::string>& names) { marked_ = &names; }

  // In the order of the literals in the file.
  CFoundTexts Found() {
    // The #define runs are read after the code, so their literals come out of order. The sort is
    // stable, so that a literal found by two keyword entries keeps the order of the entries.
    std::stable_sort(found_.begin(), found_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    CFoundTexts texts;
    texts.reserve(found_.size());
    // The texts are moved out, which leaves found_ unfit for a second call.
    for (auto& [offset, text] : found_) texts.push_back(std::move(text));
    return texts;
  }

 private:
  const std::vector<CCToken>& Tokens() const { return run_->tokens; }

  // Has to come before any use of the tables below, which are sized and filled for this run.
  void Start(const CTokenRun& run) {
    run_ = &run;
    MatchBrackets();
    CountParameters();
  }

  // A keyword followed by '('.
  bool IsCall(size_t i) const {
    const std::vector<CCToken>& tokens = Tokens();
    return i + 1 < tokens.size() && tokens[i].kind == CTokenKind::kName && IsPunctuation(tokens[i + 1], '(') &&
           IsKeyword(tokens[i].spelling);
  }

  bool IsKeyword(const std::string& name) const {
    for (const CKeyword& keyword : settings_.keywords) {
      if (keyword.name == name) return true;
    }
    return false;
  }

  static bool Opens(const CCToken& t) {
    return t.kind == CTokenKind::kPunctuation && (t.spelling[0] == '(' || t.spelling[0] == '[' || t.spelling[0] == '{');
  }

  // For each bracket of the run, the index of its partner (a bracket closed
  // by the wrong kind counts as closed), else npos; for each token, the
  // bracket it stands in.
  void MatchBrackets() {
    // In the tokens of f(a[1]), numbered from 0, closing_[1] is 6, closing_[3] is 5 and
    // opening_[5] is 3, while token 4, the 1, has enclosing_ 3. A closing bracket with none open
    // is ignored.
    const std::vector<CCToken>& tokens = Tokens();
    closing_.assign(tokens.size(), std::string::npos);
    opening_.assign(tokens.size(), std::string::npos);
    enclosing_.assign(tokens.size(), std::string::npos);
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (!open.empty()) enclosing_[i] = open.back();
      if (Opens(tokens[i])) {
        open.push_back(i);
      } else if (tokens[i].kind == CTokenKind::kPunctuation && std::strchr(")]}", tokens[i].spelling[0]) != nullptr &&
                 !open.empty()) {
        closing_[open.back()] = i;
        opening_[i] = open.back();
        open.pop_back();
      }
    }
  }

  // How many of a macro's tokens before each one use its parameters.
  void CountParameters() {
    // Running totals, one more than there are tokens, so that a range uses a parameter exactly
    // when the totals at its two ends differ. For "#define M(x) Tr(x)" they are 0, 0, 0, 1, 1, and
    // the argument [2, 3) goes from 0 to 1. A '#' counts as a use, since it turns a parameter into
    // a string.
    const std::vector<CCToken>& tokens = Tokens();
    parameterUses_.assign(tokens.size() + 1, 0);
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::vector<std::string>& parameters = run_->parameters;
      bool use = run_->macro && (Is(tokens[i], "#") || (tokens[i].kind == CTokenKind::kName &&
                                                         std::find(parameters.begin(), parameters.end(),
                                                                   tokens[i].spelling) != parameters.end()));
      parameterUses_[i + 1] = parameterUses_[i] + (use ? 1 : 0);
    }
  }

  // The index of the bracket that closes the one at `open` within `end`, or npos.
  size_t Closing(size_t open, size_t end) const { return closing_[open] < end ? closing_[open] : std::string::npos; }

  // The arguments of the call whose '(' is at `open`; false when the call
  // is not closed.
  bool CallArguments(size_t open, std::vector<CRange>& arguments, size_t& close) const {
    const std::vector<CCToken>& tokens = Tokens();
    close = closing_[open];
    // An unclosed bracket, or one closed by the wrong kind, makes the call unreadable. close and
    // arguments mean something to the callers only when the result is true.
    if (close == std::string::npos || !IsPunctuation(tokens[close], ')')) return false;
    size_t first = open + 1;
    for (size_t i = open + 1; i < close; ++i) {
      if (Opens(tokens[i])) {
        // An inner bracket with no partner, or with one beyond the call's own ')', would make the
        // commas after it unreliable.
        if (closing_[i] == std::string::npos || closing_[i] > close) return false;
        // Jumps to the partner, so that commas inside do not split: Tr("a", f(1, 2)) has two
        // arguments.
        i = closing_[i];
      } else if (IsPunctuation(tokens[i], ',')) {
        arguments.push_back({first, i});
        first = i + 1;
      }
    }
    // The last argument has no comma after it. It is added even when empty, so there is at least
    // one range.
    arguments.push_back({first, close});
    return true;
  }

  // A keyword's own declaration or definition, not a call: a type before
  // the name ("const char* Tr(", "LPCWSTR WINAPI Tr("), a body or a
  // qualifier after it, or parameters in place of arguments.
  bool LooksLikeDeclaration(size_t name, size_t close, const std::vector<CRange>& arguments) const {
    const std::vector<CCToken>& tokens = Tokens();
    // What follows the ')' shows a function being defined or declared: its body, a qualifier or a
    // trailing return type.
    if (close + 1 < tokens.size()) {
      const CCToken& after = tokens[close + 1];
      if (IsPunctuation(after, '{') || Is(after, "const") || Is(after, "noexcept") || Is(after, "override") ||
          Is(after, "final") || Is(after, "->"))
        return true;
    }
    // First back over the qualifiers, then over pointer marks and cv-words. In "const char*
    // app::Tr(" the way goes from Tr to app, over the '*', and ends at char, a name that is no
    // expression word: a declaration.
    size_t at = name;
    while (at >= 2 && Is(tokens[at - 1], "::") && tokens[at - 2].kind == CTokenKind::kName) at -= 2;
    size_t before = at;
    while (before >= 1 && (Is(tokens[before - 1], "*") || Is(tokens[before - 1], "&") ||
                           Is(tokens[before - 1], "const") || Is(tokens[before - 1], "volatile")))
      --before;
    if (before >= 1) {
      const CCToken& type = tokens[before - 1];
      if (type.kind == CTokenKind::kName && !IsExpressionWord(type.spelling)) return true;
      // The end of a template type before the name, as in "std::vector<int> Tr(".
      if (Is(type, ">")) return true;
    }
    // Nothing before the name gave it away, as for a constructor or a macro that hides the type,
    // so the arguments are looked at for signs of parameters.
    for (const CRange& argument : arguments) {
      if (argument.last - argument.first == 1 && (Is(tokens[argument.first], "void"))) return true;
      if (!argument.empty() && (Is(tokens[argument.last - 1], "*") || Is(tokens[argument.last - 1], "&") ||
                                Is(tokens[argument.last - 1], ".")))
        return true;  // "const char*", "...", an unnamed parameter
      for (size_t k = argument.first; k + 1 < argument.last; ++k) {
        if (tokens[k].kind == CTokenKind::kName && tokens[k + 1].kind == CTokenKind::kName &&
            !IsExpressionWord(tokens[k].spelling))
          return true;  // "const char", "HANDLE module"
        // Only the argument's own level is looked at; what stands in nested brackets says nothing
        // about this call.
        if (Opens(tokens[k]) && closing_[k] != std::string::npos) k = closing_[k];
      }
    }
    return false;
  }

  std::vector<std::string> NotesFor(const CCToken& name) {
    // A block serves one call: of two keyword calls on the line under a comment, the first takes
    // the notes and the second gets none.
    if (name.comments < 0 || commentsUsed_[static_cast<size_t>(name.comments)]) return {};
    commentsUsed_[static_cast<size_t>(name.comments)] = true;
    const CCommentBlock& block = lexed_.comments[static_cast<size_t>(name.comments)];
    auto from = block.begin();
    if (!settings_.commentTag.empty()) {
      // The notes begin at the first line that starts with the tag and run to the end of the
      // block. When no line does, from is the end and the result is empty.
      from = std::find_if(block.begin(), block.end(), [&](const std::string& line) {
        return line.compare(0, settings_.commentTag.size(), settings_.commentTag) == 0;
      });
    }
    return std::vector<std::string>(from, block.end());
  }

  // Each literal the argument can give: the argument itself, or the
  // results of a conditional, in parentheses or not, nested or not (to a
  // depth that no program needs).
  void Argument(CRange range, const CKeyword& keyword, const std::vector<std::string>& notes, int depth = 0) {
    const std::vector<CCToken>& tokens = Tokens();
    // Strips a pair only if it encloses the whole range: ("a") becomes "a", while in ("a") + ("b")
    // the first bracket closes too early and both stay.
    while (range.last - range.first >= 2 && IsPunctuation(tokens[range.first], '(') &&
           Closing(range.first, range.last) == range.last - 1) {
      ++range.first;
      --range.last;
    }
    if (range.empty()) return NotALiteral(range, keyword);
    size_t question = std::string::npos;
    // Looks for a '?' at this level only; one inside brackets belongs to an inner expression. An
    // unclosed bracket ends the search.
    for (size_t i = range.first; i < range.last && question == std::string::npos; ++i) {
      if (tokens[i].kind == CTokenKind::kPunctuation && std::strchr("([{", tokens[i].spelling[0]) != nullptr) {
        size_t closing = Closing(i, range.last);
        if (closing == std::string::npos) break;
        i = closing;
      } else if (Is(tokens[i], "?")) {
        question = i;
      }
    }
    if (question != std::string::npos) {
      size_t colon = std::string::npos;
      // Counts the inner '?' that still wait for their ':'. In a ? b ? "x" : "y" : "z" the inner
      // '?' raises it to 1, the first ':' brings it back to 0, and the second one is the colon
      // sought.
      int nested = 0;
      for (size_t i = question + 1; i < range.last && colon == std::string::npos; ++i) {
        if (tokens[i].kind == CTokenKind::kPunctuation && std::strchr("([{", tokens[i].spelling[0]) != nullptr) {
          size_t closing = Closing(i, range.last);
          if (closing == std::string::npos) break;
          i = closing;
        } else if (Is(tokens[i], "?")) {
          ++nested;
        } else if (Is(tokens[i], ":") && nested-- == 0) {
          colon = i;
        }
      }
      if (colon == std::string::npos || depth >= 100) return NotALiteral(range, keyword);
      // The condition itself is dropped, as it gives no text. Both results are read with the same
      // notes, and each may be a conditional or parenthesised again.
      Argument({question + 1, colon}, keyword, notes, depth + 1);
      Argument({colon + 1, range.last}, keyword, notes, depth + 1);
      return;
    }
    // Several string tokens in a row are one literal in C, which Literal joins.
    bool literal = true;
    for (size_t k = range.first; k < range.last && literal; ++k) literal = tokens[k].kind == CTokenKind::kString;
    if (literal) return Literal(range, keyword, notes, false);
    // The shortest form is TEXT("a"), four tokens; its bracket must close at the very end, so that
    // nothing follows the macro.
    if (range.last - range.first >= 4 && tokens[range.first].kind == CTokenKind::kName &&
        IsTextMacro(tokens[range.first].spelling) && IsPunctuation(tokens[range.first + 1], '(') &&
        Closing(range.first + 1, range.last) == range.last - 1) {
      bool inner = true;
      for (size_t k = range.first + 2; k + 1 < range.last && inner; ++k) inner = tokens[k].kind == CTokenKind::kString;
      if (inner) return Literal({range.first + 2, range.last - 1}, keyword, notes, true);
    }
    if (!Excused(range)) NotALiteral(range, keyword);
  }

  // An argument that is no literal but needs no warning: a macro's
  // parameter (its callers pass the text), a keyword call or a name that
  // one initialises (the text is taken there), or no string at all.
  bool Excused(CRange range) const {
    const std::vector<CCToken>& tokens = Tokens();
    const CCToken& first = tokens[range.first];
    if (NamesMarked(range)) return true;
    if (range.last - range.first == 1 &&
        (Is(first, "0") || Is(first, "NULL") || Is(first, "nullptr")))
      return true;
    // Some parameter or '#' lies in the range; see CountParameters for the totals.
    if (parameterUses_[range.last] != parameterUses_[range.first]) return true;
    // The whole argument is one keyword call, as in Tr(N_("x")). Read comes to the inner call by
    // itself, so a warning here would be about a text that is extracted.
    return first.kind == CTokenKind::kName && IsKeyword(first.spelling) && range.last - range.first >= 3 &&
           IsPunctuation(tokens[range.first + 1], '(') && Closing(range.first + 1, range.last) == range.last - 1;
  }

  // A name, qualified or a member or indexed (texts::kTitle, kNames[i]),
  // one of whose names a keyword call initialises.
  bool NamesMarked(CRange range) const {
    const std::vector<CCToken>& tokens = Tokens();
    bool marked = false;
    // For kNames[i] the bracket is jumped over, so i is not looked up. Any token besides names,
    // indexes and the three joining operators ends it: neither f(kTitle) nor kTitle + 1 is
    // excused.
    for (size_t k = range.first; k < range.last; ++k) {
      const CCToken& t = tokens[k];
      if (t.kind == CTokenKind::kName) {
        marked = marked || marked_->count(t.spelling) != 0;
      } else if (IsPunctuation(t, '[') && closing_[k] != std::string::npos && closing_[k] < range.last) {
        k = closing_[k];
      } else if (!Is(t, "::") && !Is(t, ".") && !Is(t, "->")) {
        return false;
      }
    }
    return marked;
  }

  void NotALiteral(CRange range, const CKeyword& keyword) {
    const std::vector<CCToken>& tokens = Tokens();
    // An empty range points at the token behind it, the ',' or ')' that ends the argument; at the
    // end of the run the token before it serves instead.
    uint32_t at = range.first < tokens.size() ? tokens[range.first].offset : tokens[range.first - 1].offset;
    file_.Report(out_, at, settings_.encoding, Severity::kWarning,
                 "argument " + std::to_string(keyword.argument) + " of " + keyword.name +
                     " is not a string literal: no text can be extracted from it (mark the text with a keyword "
                     "where it is written)");
  }

  // `textMacro`: the literal stands in TEXT(...), wide when the keyword is.
  void Literal(CRange range, const CKeyword& keyword, const std::vector<std::string>& notes, bool textMacro) {
    const std::vector<CCToken>& tokens = Tokens();
    // A copy, because Join adds to it and the tokens may be read again for another keyword entry.
    CDecodedText text = tokens[range.first].text;
    bool broken = tokens[range.first].broken;
    for (size_t k = range.first + 1; k < range.last; ++k) {
      text.Join(tokens[k].text);
      broken = broken || tokens[k].broken;
    }
    // Silent, because the lexer has already reported each broken literal. One broken part spoils
    // the whole text.
    if (broken) return;
    // Set before the test below, so that TEXT("a") is not reported as wide for a keyword that
    // takes 8-bit strings.
    if (textMacro) text.wide = keyword.wide;
    if (text.wide && !keyword.wide) {
      file_.Report(out_, tokens[range.first].offset, settings_.encoding, Severity::kWarning,
                   "a wide string literal, but " + keyword.name +
                       " is not declared wide: the library's 8-bit calls look texts up by their 8-bit form (if " +
                       keyword.name + " takes wide strings, give --keyword " + keyword.name + ":" +
                       std::to_string(keyword.argument) + ",wide)");
    }
    // C code sees a string end at its first zero character, so "a\0b" is recorded as "a". An empty
    // text is not recorded.
    text.CutAtFirstZero();
    if (text.characters.empty()) return;
    text.encoding = settings_.encoding;
    // Only 8-bit texts depend on the host's code page; wide ones are not checked against it.
    if (!text.wide) CheckHostCodePage(file_, text, host_, out_);
    // The offset of the first literal is the key that Found sorts by.
    found_.push_back({tokens[range.first].offset, {text.Utf8(), file_.LineOf(tokens[range.first].offset), {}, notes}});
  }

  const CSourceFile& file_;
  const CSourceSettings& settings_;
  const CLexedSource& lexed_;
  const tktext::CCodePage& host_;
  tklang::CDiagnostics& out_;
  const CTokenRun* run_ = nullptr;
  // One flag per comment block. Mark does not touch them, so the notes are still there when Read
  // begins.
  std::vector<bool> commentsUsed_;
  const std::set<std::string>* marked_ = &settings_.markedNames;
  std::vector<size_t> closing_, opening_, enclosing_;  // of the run's brackets
  std::vector<size_t> parameterUses_;  // of the run's tokens
  std::vector<std::pair<uint32_t, CFoundText>> found_;
};

}  // namespace

// "N_:2,wide" gives the name N_, argument 2 and wide; "Tr" alone gives argument 1, not wide. On
// false, keyword is left as it was.
bool ParseKeyword(const std::string& written, CKeyword& keyword) {
  std::string call = written;
  bool wide = false;
  size_t comma = call.find(',');
  if (comma != std::string::npos) {
    if (call.substr(comma + 1) != "wide") return false;
    wide = true;
    call.resize(comma);
  }
  size_t colon = call.find(':');
  // Without a colon the length is npos and the whole of the call is the name.
  std::string name = call.substr(0, colon);
  if (name.empty() || !IsIdentifierStart(name[0])) return false;
  for (char c : name) {
    if (!IsIdentifierPart(c)) return false;
  }
  unsigned argument = 1;
  if (colon != std::string::npos) {
    std::string number = call.substr(colon + 1);
    // Three digits at most keep the sum below 1000, so it cannot overflow.
    if (number.empty() || number.size() > 3) return false;
    argument = 0;
    for (char c : number) {
      if (!IsDigit(c)) return false;
      argument = argument * 10 + static_cast<unsigned>(c - '0');
    }
    if (argument == 0) return false;
  }
  keyword = {name, argument, wide};
  return true;
}

CFoundTexts ReadCSource(const CSourceFile& file, const CSourceSettings& settings, tklang::CDiagnostics& out) {
  tktext::CCodePage host(settings.hostCodePage);
  CLexedSource lexed = LexCSource(file, settings, host, out);
  CCallReader reader(file, settings, lexed, host, out);
  std::set<std::string> marked = settings.markedNames;
  // All runs are marked before any is read, because a name may be used above its initialiser, or
  // set in a #define whose run comes after the code.
  for (const CTokenRun& run : lexed.runs) reader.Mark(run, marked);
  reader.MarkedNames(marked);
  for (const CTokenRun& run : lexed.runs) reader.Read(run);
  return reader.Found();
}

// Adds to names and removes nothing, so one set can gather the names of several sources.
void CollectMarkedNames(const CSourceFile& file, const CSourceSettings& settings, std::set<std::string>& names) {
  tktext::CCodePage host(settings.hostCodePage);
  std::ostringstream discarded;
  tklang::CDiagnostics quiet(discarded);  // the source's findings come when it is read
  CLexedSource lexed = LexCSource(file, settings, host, quiet);
  CCallReader reader(file, settings, lexed, host, quiet);
  for (const CTokenRun& run : lexed.runs) reader.Mark(run, names);
}

}  // namespace tkextract
