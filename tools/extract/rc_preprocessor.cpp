/*
 * Turns a resource script and the files it includes into one stream of tokens, handed out by
 * Next(), with directives obeyed and macros expanded. The open files form a stack with the one
 * being read on top: an #include pushes a frame, the end of a file pops it. Next() gets a line
 * from ReadLine(), which runs the directives it meets on the way, and gives it to Expand(), which
 * calls ReadLine() itself when a macro call runs past its line. Macros, open conditions and the
 * code page are shared by all the files, so the order of reading decides what a line yields.
 */
#include "rc_preprocessor.h"

#include <algorithm>
#include <cstdio>

#include "rc_builtin_names.h"
#include "rc_expression.h"
#include "text_encoding.h"
#include "tool_files.h"

namespace tkextract {

namespace {

using tklang::Severity;

// Counts all open frames, the script's own among them. Reaching it is what stops a file that
// includes itself with no guard.
constexpr size_t kDeepestInclude = 200;
constexpr size_t kLongestExpansion = 1u << 16;  // tokens a single line may expand to

bool IsPunctuation(const CRcToken& t, const char* spelling) {
  return t.kind == RcTokenKind::kPunctuation && t.spelling == spelling;
}

// Only A to Z change, whatever the locale, so bytes above ASCII stay as they are.
std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Keeps the closing slash: "res/app.rc" gives "res/". A bare "app.rc" gives an empty folder, which
// Joined() takes to mean the name as it stands.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

// A second character ':' is enough, so "C:x.h" is also used as written and not joined to a folder.
bool IsAbsolute(const std::string& name) {
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
}

bool Contains(const std::vector<uint32_t>& set, uint32_t id) {
  return std::find(set.begin(), set.end(), id) != set.end();
}

}  // namespace

// files[0] must already hold the script: its frame goes to the bottom of the stack, and the end
// token is placed at the end of its text, so a report made at the end of input points there.
CRcPreprocessor::CRcPreprocessor(CRcFiles& files, const CRcPreprocessSettings& settings, tklang::CDiagnostics& out)
    : files_(files), settings_(settings), out_(out) {
  CFrame frame;
  frame.file = 0;
  frame.lexer = std::make_unique<CRcLexer>(*files_[0], 0, out_);
  frames_.push_back(std::move(frame));
  end_.kind = RcTokenKind::kEnd;
  end_.origin = {0, static_cast<uint32_t>(files_[0]->text().size())};
  end_.site = end_.origin;
  end_.siteLine = files_[0]->LineOf(end_.origin.offset);
  if (!settings_.preprocess) return;
  // What the command line defines, read as a file of directives before the script.
  std::string definitions = "#define RC_INVOKED 1\n#define _WIN32 1\n";
  // Kept in the order given, since the lines are obeyed one after another: a later undefine
  // cancels an earlier define of the same name.
  for (const CRcDefine& d : settings_.defines) {
    definitions += d.undefine ? "#undef " + d.name + "\n" : "#define " + d.name + " " + d.value + "\n";
  }
  uint32_t index = static_cast<uint32_t>(files_.size());
  files_.push_back(std::make_unique<CRcFile>("<command line>", std::move(definitions), false));
  CFrame commandLine;
  commandLine.file = index;
  commandLine.lexer = std::make_unique<CRcLexer>(*files_[index], index, out_);
  // Pushed last and so read first; when it ends, EndOfFile() pops it and the script beneath it
  // begins with these macros in place.
  frames_.push_back(std::move(commandLine));
}

CRcPreprocessor::~CRcPreprocessor() = default;

// A name keeps its number for the whole reading, even through #undef and a new #define, so the
// hide sets of tokens already made stay meaningful. emplace leaves a known name alone; the first
// new one gets 0.
uint32_t CRcPreprocessor::MacroId(const std::string& name) {
  auto [it, added] = macroIds_.emplace(name, static_cast<uint32_t>(macroIds_.size()));
  return it->second;
}

// Reports at the site, not the origin: trouble in a macro's body is shown where the macro is used.
// Expand() must therefore have set the site of the tokens it made.
void CRcPreprocessor::Report(const CRcToken& at, Severity severity, const std::string& message) {
  const CRcFile& file = *files_[at.site.file];
  file.Report(out_, at.site.offset, ColumnEncodingOf(file), severity, message);
}

// Loops because a line can come to nothing, through an empty macro or a file read for its
// declarations only. Once the input has ended, each further call gives the end token again.
CRcToken CRcPreprocessor::Next() {
  while (output_.empty()) {
    if (ended_) return end_;
    std::vector<CRcToken> line;
    if (!ReadLine(line)) {
      ended_ = true;
      return end_;
    }
    for (CRcToken& t : line) input_.push_back(std::move(t));
    std::vector<CRcToken> expanded;
    if (settings_.preprocess) {
      Expand(input_, true, expanded);
    } else {
      expanded.assign(std::make_move_iterator(input_.begin()), std::make_move_iterator(input_.end()));
      input_.clear();
    }
    for (CRcToken& t : expanded) {
      // The tokens are dropped only here, after ReadLine() has obeyed the file's directives, so
      // its macros remain. The test is on the site: a macro defined in such a file and used in the
      // script still yields its tokens.
      if (files_[t.site.file]->declarationsOnly()) continue;
      // The origin decides whether the text came from UTF-16, as a macro's characters are those of
      // the file that defines it. Otherwise the page is the one in force at the use, not at the
      // #define.
      t.codePage = files_[t.origin.file]->fromUtf16() ? 1200 : codePage_;  // a UTF-16 file is UTF-8 by now
      output_.push_back(std::move(t));
    }
  }
  CRcToken next = std::move(output_.front());
  output_.pop_front();
  return next;
}

// The next line of tokens to read, after the directives before it.
bool CRcPreprocessor::ReadLine(std::vector<CRcToken>& line) {
  // A directive can push a frame, and the end of a file pops one, so the top frame is looked up
  // anew on each turn. After an included file ends, reading goes on in the includer at the line
  // after the #include.
  while (!frames_.empty()) {
    bool directive = false;
    if (!frames_.back().lexer->NextLine(line, settings_.preprocess && Skipping(), directive)) {
      EndOfFile();
      continue;
    }
    if (!directive) return true;
    Directive(line);
  }
  return false;
}

void CRcPreprocessor::EndOfFile() {
  CFrame& frame = frames_.back();
  // frame.conditions is the number of conditions open when the file was entered; those above it
  // were opened in this file and must not leak into the includer. The innermost is reported first.
  while (conditions_.size() > frame.conditions) {
    const CCondition& open = conditions_.back();
    const CRcFile& file = *files_[open.at.file];
    file.Report(out_, open.at.offset, ColumnEncodingOf(file), Severity::kError,
                open.skipping ? "this #if has no #endif: the lines after it, to the end of the file, are left out"
                              : "this #if has no #endif");
    conditions_.pop_back();
  }
  frames_.pop_back();
}

void CRcPreprocessor::Directive(std::vector<CRcToken>& line) {
  const CRcToken& hash = line[0];
  if (line.size() == 1) return;  // a null directive
  const CRcToken& word = line[1];
  // Left empty when the word is no name, so that "# 12" matches none of the names below and
  // reaches the test for a number.
  std::string name = word.kind == RcTokenKind::kName ? word.spelling : std::string();
  if (!settings_.preprocess) {
    if (name == "pragma") Pragma(line);
    return;
  }
  // Conditions are tracked even in text being skipped; otherwise the #endif of a nested #if would
  // close the outer one.
  bool skipping = Skipping();
  if (name == "if" || name == "ifdef" || name == "ifndef") {
    CCondition condition;
    // An #if inside skipped text is never evaluated, and outerSkipping keeps its #elif and #else
    // from turning reading back on.
    condition.outerSkipping = skipping;
    condition.at = hash.origin;
    if (!skipping) {
      bool value = false;
      if (name == "if") {
        value = Condition(std::vector<CRcToken>(line.begin() + 2, line.end()), hash);
      } else if (line.size() < 3 || line[2].kind != RcTokenKind::kName) {
        Report(word, Severity::kError, "#" + name + " needs the name of a macro");
      } else {
        // True when "is defined" agrees with "asks for defined": for #ifndef of a defined name
        // this is true == false, so the branch is skipped.
        value = (macros_.count(line[2].spelling) != 0) == (name == "ifdef");
      }
      condition.taken = value;
      condition.skipping = !value;
    } else {
      condition.skipping = true;
    }
    conditions_.push_back(condition);
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    // Only conditions opened in the current file count, so an included file cannot close or switch
    // an #if of its includer.
    if (conditions_.size() <= frames_.back().conditions) {
      Report(hash, Severity::kError, "#" + name + " without #if");
      return;
    }
    CCondition& condition = conditions_.back();
    if (name == "endif") {
      conditions_.pop_back();
      return;
    }
    if (condition.sawElse) {
      Report(hash, Severity::kError, "#" + name + " after #else");
      return;
    }
    // taken stays true once a branch has been read. In #if 1, #elif X, #else, the #elif is skipped
    // without evaluating X, and the #else is skipped too.
    if (condition.outerSkipping || condition.taken) {
      condition.skipping = true;
    } else if (name == "else") {
      condition.taken = true;
      condition.skipping = false;
    } else {
      // Condition() expands without fetching lines, so no directive runs meanwhile and the
      // reference into conditions_ stays good.
      condition.taken = Condition(std::vector<CRcToken>(line.begin() + 2, line.end()), hash);
      condition.skipping = !condition.taken;
    }
    if (name == "else") condition.sawElse = true;
    return;
  }
  if (skipping) return;  // what a branch not taken holds
  if (name == "define") {
    Define(line);
  } else if (name == "undef") {
    if (line.size() < 3 || line[2].kind != RcTokenKind::kName) {
      Report(word, Severity::kError, "#undef needs the name of a macro");
    } else {
      macros_.erase(line[2].spelling);
    }
  } else if (name == "include" || name == "include_next") {
    // With includes turned off the line is passed over without a report.
    if (settings_.includes) Include(line);
  } else if (name == "pragma") {
    Pragma(line);
  } else if (name == "line") {
    LineDirective(line, 2);
  } else if (word.kind == RcTokenKind::kNumber) {
    // The form "# 12 "file"" that preprocessors write into their output: the number stands right
    // after the '#', one token earlier than in #line.
    LineDirective(line, 1);
  } else if (name == "error" || name == "warning") {
    const CRcFile& file = FileOf(hash);
    // The message is cut from the file's own text, not put together from tokens, so its spacing
    // survives. With nothing after the word, from equals to and the message is empty.
    size_t from = word.origin.offset + word.spelling.size();
    size_t to = line.back().origin.offset + line.back().spelling.size();
    std::string message = from < to ? std::string(file.text().substr(from, to - from)) : std::string();
    size_t first = message.find_first_not_of(" \t");
    message = first == std::string::npos ? std::string() : message.substr(first);
    Report(hash, name == "error" ? Severity::kError : Severity::kWarning, "#" + name + " " + message);
  } else if (name == "ident" || name == "sccs") {
    // a version string for object files: nothing for resources
  } else {
    Report(word, Severity::kError, "unknown directive '#" + word.spelling + "'");
  }
}

// A new definition replaces an earlier one without a report. Nothing is stored until the
// parameters have been read, so a faulty line leaves the earlier definition in force.
void CRcPreprocessor::Define(const std::vector<CRcToken>& line) {
  if (line.size() < 3 || line[2].kind != RcTokenKind::kName) {
    Report(line[1], Severity::kError, "#define needs the name of a macro");
    return;
  }
  const std::string& name = line[2].spelling;
  if (name == "defined") {
    Report(line[2], Severity::kError, "'defined' cannot be a macro");
    return;
  }
  CMacro macro;
  macro.id = MacroId(name);
  size_t i = 3;
  // The space decides: "#define A(x) x" takes a parameter, while "#define A (x)" is a plain macro
  // whose body is "(x)".
  if (i < line.size() && IsPunctuation(line[i], "(") && !line[i].spaceBefore) {
    macro.function = true;
    ++i;
    bool closed = false;
    while (i < line.size()) {
      const CRcToken& t = line[i++];
      if (IsPunctuation(t, ")")) {
        closed = true;
        break;
      }
      if (IsPunctuation(t, ",")) continue;
      if (IsPunctuation(t, "...")) {
        macro.variadic = true;
        // The arguments gathered by "..." are an ordinary last parameter under this name, so
        // Substitute() needs no special case for them.
        macro.parameters.push_back("__VA_ARGS__");
      } else if (t.kind == RcTokenKind::kName && !macro.variadic) {
        macro.parameters.push_back(t.spelling);
        if (i < line.size() && IsPunctuation(line[i], "...")) {  // NAME... names the variable arguments
          macro.variadic = true;
          ++i;
        }
      } else {
        Report(t, Severity::kError, "unexpected '" + t.spelling + "' in the parameters of the macro " + name);
        return;
      }
    }
    if (!closed) {
      Report(line[2], Severity::kError, "the parameters of the macro " + name + " have no ')'");
      return;
    }
  }
  macro.body.assign(line.begin() + static_cast<std::ptrdiff_t>(i), line.end());
  // A comment beside the #define is not a note on the place where the macro is used; Expand() puts
  // the note of the macro's name there on the first token instead.
  for (CRcToken& t : macro.body) t.note.clear();
  macros_[name] = std::move(macro);
}

void CRcPreprocessor::Include(std::vector<CRcToken>& line) {
  std::vector<CRcToken> rest(line.begin() + 2, line.end());
  // Only a line that starts with a name is expanded. Names within <...> are parts of a path and
  // must stay as written, even if a macro has the same name.
  if (!rest.empty() && rest[0].kind == RcTokenKind::kName) {
    std::deque<CRcToken> input(rest.begin(), rest.end());
    rest.clear();
    Expand(input, false, rest);
  }
  const CRcToken& at = line[0];
  if (!rest.empty() && rest[0].kind == RcTokenKind::kString && rest[0].spelling.size() >= 2 &&
      rest[0].spelling[0] == '"' && !rest[0].broken) {
    // Only the quotation marks come off. Escapes are not decoded, so the backslash in "res\new.h"
    // remains a folder separator.
    OpenInclude(at, rest[0].spelling.substr(1, rest[0].spelling.size() - 2), true);
    return;
  }
  if (!rest.empty() && IsPunctuation(rest[0], "<")) {
    std::string name;
    for (size_t i = 1; i < rest.size(); ++i) {
      if (IsPunctuation(rest[i], ">")) {
        OpenInclude(at, name, false);
        return;
      }
      // The lexer has split the path into tokens; their spellings are joined again without the
      // spaces between them.
      name += rest[i].spelling;
    }
  }
  Report(at, Severity::kError, "#include needs a file name, \"FILE\" or <FILE>");
}

bool CRcPreprocessor::OpenInclude(const CRcToken& at, const std::string& name, bool quoted) {
  if (frames_.size() >= kDeepestInclude) {
    Report(at, Severity::kError, "#include nests too deep (an include that includes itself?)");
    return false;
  }
  std::vector<std::string> candidates;
  if (IsAbsolute(name)) {
    candidates.push_back(name);
  } else {
    // A quoted name is looked for beside the file now being read, which may itself be an included
    // one, before the -I folders in their order.
    if (quoted) candidates.push_back(Joined(FolderOf(files_[frames_.back().file]->path()), name));
    for (const std::string& folder : settings_.includeFolders) candidates.push_back(Joined(folder, name));
  }
  const auto enter = [&](uint32_t index) {
    CFrame frame;
    frame.file = index;
    frame.lexer = std::make_unique<CRcLexer>(*files_[index], index, out_);
    // EndOfFile() compares against this count to find the conditions the file leaves open.
    frame.conditions = conditions_.size();
    frames_.push_back(std::move(frame));
  };
  for (const std::string& path : candidates) {
    if (onceOnly_.count(path) != 0) return true;
    auto loaded = loaded_.find(path);  // a file included again is read again, not copied again
    if (loaded != loaded_.end()) {
      enter(loaded->second);
      return true;
    }
    std::string bytes, problem;
    // A candidate that cannot be read is no error by itself; the next folder is tried, and only
    // when none is left is the name reported.
    if (!tklang::ReadWholeFile(path, bytes, problem)) continue;
    bool fromUtf16 = ConvertUtf16(bytes);
    // This stops the search instead of trying the next folder: the file was found, but its bytes
    // cannot be lexed as text.
    if (!fromUtf16 && LooksLikeUtf16WithoutMark(bytes)) {
      Report(at, Severity::kError,
             path + " looks like UTF-16 without a byte-order mark: save it with a mark, or as UTF-8; it is not read");
      return false;
    }
    uint32_t index = static_cast<uint32_t>(files_.size());
    files_.push_back(std::make_unique<CRcFile>(path, std::move(bytes), fromUtf16));
    loaded_.emplace(path, index);
    enter(index);
    return true;
  }
  // Comes after the search, so a real header in one of the folders goes before the built-in names.
  if (IsBuiltInHeader(name)) {
    DefineBuiltInNames();
    return true;
  }
  Report(at, Severity::kError,
         "cannot find the file " + name + " to include (" +
             (quoted ? std::string("looked in the including file's folder and every -I folder")
                     : std::string("looked in every -I folder")) +
             "); the names it defines are unknown");
  return false;
}

void CRcPreprocessor::DefineBuiltInNames() {
  // UINT32_MAX means not made yet. The empty file exists so that the origin of these tokens has a
  // valid file index.
  if (builtInFile_ == UINT32_MAX) {
    builtInFile_ = static_cast<uint32_t>(files_.size());
    files_.push_back(std::make_unique<CRcFile>("<built-in names>", std::string(), false));
  }
  for (const CBuiltInName* n = BuiltInNames(); n->name != nullptr; ++n) {
    // A name already defined, by the script or on the command line, keeps its value.
    if (macros_.count(n->name) != 0) continue;
    CMacro macro;
    macro.id = MacroId(n->name);
    if (n->value < 0) {
      CRcToken minus;
      minus.kind = RcTokenKind::kPunctuation;
      minus.spelling = "-";
      minus.origin = {builtInFile_, 0};
      macro.body.push_back(minus);
    }
    CRcToken value;
    value.kind = RcTokenKind::kNumber;
    // A number token carries no sign, so a negative value becomes '-' and its magnitude: -1 gives
    // '-' and 0x1. Subtracting in unsigned arithmetic avoids the overflow that negating the lowest
    // value would bring.
    uint64_t magnitude = n->value < 0 ? 0 - static_cast<uint64_t>(n->value) : static_cast<uint64_t>(n->value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(magnitude));
    value.spelling = buffer;
    value.origin = {builtInFile_, 0};
    macro.body.push_back(value);
    macros_[n->name] = std::move(macro);
  }
}

// first is the index of the number: 2 after "#line", 1 after a bare '#'. The file name after it is
// optional, and an empty one is passed on when it is absent.
void CRcPreprocessor::LineDirective(const std::vector<CRcToken>& line, size_t first) {
  int64_t number = 0;
  if (first >= line.size() || line[first].kind != RcTokenKind::kNumber || !ParseNumber(line[first].spelling, number) ||
      number <= 0 || number > UINT32_MAX) {
    Report(line[0], Severity::kError, "#line needs a line number");
    return;
  }
  std::string name;
  if (first + 1 < line.size() && line[first + 1].kind == RcTokenKind::kString && line[first + 1].spelling.size() >= 2)
    name = line[first + 1].spelling.substr(1, line[first + 1].spelling.size() - 2);
  CRcFile& file = *files_[line[0].origin.file];
  file.Renumber(line[0].siteLine, static_cast<uint32_t>(number), name);
}

void CRcPreprocessor::Pragma(const std::vector<CRcToken>& line) {
  if (line.size() < 3 || line[2].kind != RcTokenKind::kName) return;
  std::string what = Lowered(line[2].spelling);
  if (what == "once") {
    // Stored as the path the file was opened by, which OpenInclude() compares with its candidates.
    // The reading under way goes on; only later includes are affected.
    onceOnly_.insert(files_[line[0].origin.file]->path());
    return;
  }
  if (what != "code_page") return;
  if (files_[line[0].origin.file]->fromUtf16()) return;  // a UTF-16 file says what it is
  if (line.size() < 5 || !IsPunctuation(line[3], "(")) return;
  const CRcToken& argument = line[4];
  if (argument.kind == RcTokenKind::kName && Lowered(argument.spelling) == "default") {
    codePage_ = 1252;
    return;
  }
  int64_t page = 0;
  if (argument.kind != RcTokenKind::kNumber || !ParseNumber(argument.spelling, page) || page <= 0 || page > 100000) {
    Report(argument, Severity::kError, "#pragma code_page needs a code page number");
    return;
  }
  codePage_ = static_cast<uint32_t>(page);
  tklang::Encoding encoding;
  if (!tklang::EncodingOfCodePage(codePage_, encoding)) {
    Report(argument, Severity::kError,
           "code page " + argument.spelling +
               " is not supported (1252 and 65001 are); strings in it with other than ASCII characters are left out");
  }
}

// Answers each "defined" before expanding, as expansion would replace the very name asked about.
// With FOO defined and BAR as 3, "defined(FOO) && BAR > 2" becomes "1 && 3 > 2". Bad input is
// reported and counts as false. The tokens are taken by value because they are moved from.
bool CRcPreprocessor::Condition(std::vector<CRcToken> tokens, const CRcToken& at) {
  std::deque<CRcToken> input;
  for (size_t i = 0; i < tokens.size(); ++i) {
    CRcToken& t = tokens[i];
    if (t.kind == RcTokenKind::kName && t.spelling == "defined") {
      size_t j = i + 1;
      bool parenthesis = j < tokens.size() && IsPunctuation(tokens[j], "(");
      if (parenthesis) ++j;
      if (j >= tokens.size() || tokens[j].kind != RcTokenKind::kName ||
          (parenthesis && (j + 1 >= tokens.size() || !IsPunctuation(tokens[j + 1], ")")))) {
        Report(t, Severity::kError, "'defined' needs the name of a macro");
        return false;
      }
      // Copied from "defined" so that the number keeps its place for reports.
      CRcToken value = t;
      value.kind = RcTokenKind::kNumber;
      value.spelling = macros_.count(tokens[j].spelling) != 0 ? "1" : "0";
      input.push_back(std::move(value));
      // Stops on the last token used, the ')' or the name; the loop's own step moves past it.
      i = parenthesis ? j + 1 : j;
      continue;
    }
    input.push_back(std::move(t));
  }
  std::vector<CRcToken> expanded;
  Expand(input, false, expanded);
  if (expanded.empty()) {
    Report(at, Severity::kError, "#if needs a condition");
    return false;
  }
  int64_t value = 0;
  std::string problem;
  size_t problemAt = 0;
  CNameValue zero = [](const CRcToken&, int64_t& v) {
    v = 0;  // a name that is no macro
    return true;
  };
  if (!EvaluateExpression(expanded, zero, value, problem, problemAt)) {
    Report(expanded[problemAt], Severity::kError, "in this condition: " + problem);
    return false;
  }
  return value != 0;
}

// Works on input as a queue: a macro's result goes back to the front and is scanned again with
// what follows, so it can end in the name of a macro whose '(' comes after it. Hide sets end
// recursion: with A defined as B and B as A, A gives B, then an A that hides both and stays. fetch
// allows reading further lines for a call; directives and arguments pass false, as they must not
// reach past their own end.
void CRcPreprocessor::Expand(std::deque<CRcToken>& input, bool fetch, std::vector<CRcToken>& output) {
  size_t produced = 0;
  while (!input.empty()) {
    CRcToken t = std::move(input.front());
    input.pop_front();
    if (t.kind != RcTokenKind::kName || t.noExpand) {
      output.push_back(std::move(t));
      continue;
    }
    if (t.spelling == "__LINE__" || t.spelling == "__FILE__") {
      bool lineNumber = t.spelling == "__LINE__";
      t.kind = lineNumber ? RcTokenKind::kNumber : RcTokenKind::kString;
      // Both use the site, so inside a macro they tell the line and file of its use.
      t.spelling = lineNumber ? std::to_string(t.siteLine) : "\"" + files_[t.site.file]->path() + "\"";
      t.synthetic = !lineNumber;
      output.push_back(std::move(t));
      continue;
    }
    auto found = macros_.find(t.spelling);
    if (found == macros_.end()) {
      output.push_back(std::move(t));
      continue;
    }
    const CMacro& macro = found->second;
    if (Contains(t.hideSet, macro.id)) {
      t.noExpand = true;
      output.push_back(std::move(t));
      continue;
    }
    std::vector<CRcToken> result;
    std::vector<uint32_t> hideSet = t.hideSet;
    hideSet.push_back(macro.id);
    if (macro.function) {
      // The '(' may stand on the next line. If that line starts otherwise, the name is put out as
      // it is and the fetched tokens stay in input, to be expanded after it.
      if (input.empty() && fetch) {
        std::vector<CRcToken> more;
        if (ReadLine(more)) {
          for (CRcToken& m : more) input.push_back(std::move(m));
        }
      }
      if (input.empty() || !IsPunctuation(input.front(), "(")) {
        output.push_back(std::move(t));
        continue;
      }
      std::vector<std::vector<CRcToken>> arguments;
      CRcToken close;
      // On failure the name and the tokens gathered so far are dropped; the error is already
      // reported.
      if (!CollectArguments(input, fetch, t, arguments, close)) continue;
      size_t wanted = macro.parameters.size();
      // "F()" is read as one empty argument, which for a macro without parameters means none.
      if (wanted == 0 && arguments.size() == 1 && arguments[0].empty()) arguments.clear();
      if (macro.variadic && arguments.size() + 1 == wanted) arguments.emplace_back();
      // Puts the surplus arguments back together with the commas CollectArguments() removed. With
      // parameters (a, ...), F(1, 2, 3) has three arguments for two places, so the last becomes "2
      // , 3".
      if (macro.variadic && arguments.size() > wanted) {
        std::vector<CRcToken>& last = arguments[wanted - 1];
        for (size_t k = wanted; k < arguments.size(); ++k) {
          CRcToken comma;
          comma.kind = RcTokenKind::kPunctuation;
          comma.spelling = ",";
          comma.origin = arguments[k].empty() ? t.origin : arguments[k][0].origin;
          last.push_back(comma);
          last.insert(last.end(), arguments[k].begin(), arguments[k].end());
        }
        arguments.resize(wanted);
      }
      if (arguments.size() != wanted) {
        Report(t, Severity::kError,
               "the macro " + t.spelling + " takes " + std::to_string(wanted) + " argument" +
                   (wanted == 1 ? "" : "s") + ", and " + std::to_string(arguments.size()) + " are given");
        continue;
      }
      result = Substitute(macro, arguments);
    } else {
      result = macro.body;
      for (size_t k = 0; k + 1 < result.size(); ++k) {
        if (IsPunctuation(result[k + 1], "##")) {
          // a ## in an object-like macro pastes its neighbours
          if (k + 2 < result.size()) {
            Paste(result[k], result[k + 2]);
            result.erase(result.begin() + static_cast<std::ptrdiff_t>(k + 1),
                         result.begin() + static_cast<std::ptrdiff_t>(k + 3));
            // Stays on the same token, as another ## may follow: a ## b ## c becomes ab ## c, then
            // abc. At 0 the unsigned k wraps round, and the loop's ++k brings it back to 0.
            --k;
          }
        }
      }
    }
    // Counts what macros gave in this call of Expand(), not tokens that merely pass through. Hide
    // sets stop recursion, but macros that each double the next still grow beyond measure.
    produced += result.size();
    if (produced > kLongestExpansion) {
      Report(t, Severity::kError, "the macro " + t.spelling + " expands without end; it is left out");
      input.clear();
      return;
    }
    bool first = true;
    for (CRcToken& r : result) {
      r.site = t.site;
      r.siteLine = t.siteLine;
      // A token keeps what it already hid, which matters for arguments that come from other
      // macros, and adds this macro and those hidden by its name.
      std::vector<uint32_t> merged = hideSet;
      for (uint32_t id : r.hideSet) {
        if (!Contains(merged, id)) merged.push_back(id);
      }
      r.hideSet = std::move(merged);
      if (first) {
        r.note = t.note;
        r.spaceBefore = t.spaceBefore;
        first = false;
      }
    }
    // Goes backwards because each push_front puts a token before the last one; the result ends up
    // in its own order.
    for (auto it = result.rbegin(); it != result.rend(); ++it) input.push_front(std::move(*it));
  }
}

// The front of input must be the '('. Commas split only at depth 0, so F((a, b), c) has two
// arguments. Fetching goes through ReadLine(), so directives between the lines of a call are
// obeyed. At least one argument results, possibly empty.
bool CRcPreprocessor::CollectArguments(std::deque<CRcToken>& input, bool fetch, const CRcToken& name,
                                       std::vector<std::vector<CRcToken>>& arguments, CRcToken& close) {
  input.pop_front();  // (
  arguments.emplace_back();
  int depth = 0;
  while (true) {
    if (input.empty()) {
      std::vector<CRcToken> more;
      if (!fetch || !ReadLine(more)) {
        Report(name, Severity::kError, "the call of the macro " + name.spelling + " has no ')'");
        return false;
      }
      for (CRcToken& m : more) input.push_back(std::move(m));
      continue;
    }
    CRcToken t = std::move(input.front());
    input.pop_front();
    if (IsPunctuation(t, "(")) ++depth;
    if (IsPunctuation(t, ")")) {
      if (depth == 0) {
        close = std::move(t);
        return true;
      }
      --depth;
    }
    if (IsPunctuation(t, ",") && depth == 0) {
      arguments.emplace_back();
      continue;
    }
    arguments.back().push_back(std::move(t));
  }
}

// arguments must match the parameters in number, which Expand() has seen to. The result is not yet
// scanned for further macros; Expand() does that after putting it back into its input.
std::vector<CRcToken> CRcPreprocessor::Substitute(const CMacro& macro,
                                                  const std::vector<std::vector<CRcToken>>& arguments) {
  const auto parameter = [&](const CRcToken& t) -> int {
    if (t.kind != RcTokenKind::kName) return -1;
    for (size_t p = 0; p < macro.parameters.size(); ++p) {
      if (macro.parameters[p] == t.spelling) return static_cast<int>(p);
    }
    return -1;
  };
  std::vector<CRcToken> result;
  bool paste = false;
  // Only the first token of a piece is joined to the token before it; the rest follow unchanged.
  // The paste request is used up by this piece.
  const auto append = [&](std::vector<CRcToken> piece) {
    size_t from = 0;
    if (paste && !result.empty() && !piece.empty()) {
      Paste(result.back(), piece[0]);
      from = 1;
    }
    paste = false;
    for (size_t k = from; k < piece.size(); ++k) result.push_back(std::move(piece[k]));
  };
  const std::vector<CRcToken>& body = macro.body;
  for (size_t i = 0; i < body.size(); ++i) {
    const CRcToken& b = body[i];
    if (IsPunctuation(b, "##")) {
      paste = !result.empty();
      continue;
    }
    if (IsPunctuation(b, "#") && i + 1 < body.size() && parameter(body[i + 1]) >= 0) {
      append({Stringized(arguments[static_cast<size_t>(parameter(body[i + 1]))], b)});
      ++i;
      continue;
    }
    int p = parameter(b);
    if (p < 0) {
      append({b});
      continue;
    }
    const std::vector<CRcToken>& argument = arguments[static_cast<size_t>(p)];
    // Next to ## an argument is used as written. With CAT(a, b) as a##b, CAT(ID_, N) gives ID_N
    // even if N is a macro; anywhere else N would be expanded first.
    bool raw = paste || (i + 1 < body.size() && IsPunctuation(body[i + 1], "##"));
    if (raw) {
      if (argument.empty()) {
        // An empty right side ends the paste. Otherwise, in "x ## b y" with b empty, y would be
        // glued to x.
        paste = false;
        continue;
      }
      append(argument);
      continue;
    }
    // Expanded alone and from a copy: a macro in the argument cannot take tokens from beyond it,
    // and the parameter may occur again in the body.
    std::deque<CRcToken> input(argument.begin(), argument.end());
    std::vector<CRcToken> expanded;
    Expand(input, false, expanded);
    if (!expanded.empty()) expanded[0].spaceBefore = b.spaceBefore;
    append(std::move(expanded));
  }
  return result;
}

// Spaces between tokens shrink to one, and the one before the first is dropped. Strings and
// character constants have their quotation marks and backslashes escaped, so the argument "a\n"
// becomes "\"a\\n\"". An empty argument gives "" placed at the '#'.
CRcToken CRcPreprocessor::Stringized(const std::vector<CRcToken>& argument, const CRcToken& at) const {
  CRcToken s;
  s.kind = RcTokenKind::kString;
  s.synthetic = true;
  s.origin = argument.empty() ? at.origin : argument[0].origin;
  s.spelling = "\"";
  for (size_t i = 0; i < argument.size(); ++i) {
    const CRcToken& t = argument[i];
    if (i > 0 && t.spaceBefore) s.spelling += ' ';
    if (t.kind == RcTokenKind::kString || (t.kind == RcTokenKind::kNumber && !t.spelling.empty() && t.spelling[0] == '\'')) {
      for (char c : t.spelling) {
        if (c == '"' || c == '\\') s.spelling += '\\';
        s.spelling += c;
      }
    } else {
      s.spelling += t.spelling;
    }
  }
  s.spelling += '"';
  return s;
}

// The joined text is not lexed again: left's kind stays unless it is punctuation, so ID_ and 5
// make the name ID_5, and '-' and 1 make the number -1. noExpand is cleared because the new name
// may be a macro of its own.
void CRcPreprocessor::Paste(CRcToken& left, const CRcToken& right) {
  left.spelling += right.spelling;
  if (left.kind == RcTokenKind::kPunctuation && right.kind != RcTokenKind::kPunctuation) left.kind = right.kind;
  if (left.kind == RcTokenKind::kString || right.kind == RcTokenKind::kString) left.synthetic = true;
  left.noExpand = false;
}

// Splits at the first '=': "A" gives the value 1, "A=" an empty one, and "A=b=c" the value "b=c".
// The name must be a plain identifier, as it is written into a #define line later; "F(x)=x" is
// refused. define is filled in even when the answer is false.
bool ParseDefine(const std::string& written, CRcDefine& define) {
  size_t equals = written.find('=');
  define.name = written.substr(0, equals);
  define.value = equals == std::string::npos ? "1" : written.substr(equals + 1);
  if (define.name.empty()) return false;
  for (size_t i = 0; i < define.name.size(); ++i) {
    char c = define.name[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace tkextract
