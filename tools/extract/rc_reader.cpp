#include "rc_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>

#include "rc_builtin_names.h"
#include "rc_expression.h"
#include "rc_string.h"

namespace tkextract {

namespace {

using tklang::Severity;

bool SameWord(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
    if (x != y) return false;
  }
  return true;
}

bool OneOf(const std::string& word, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (SameWord(word, w)) return true;
  }
  return false;
}

// Control statements whose first argument is the control's text: static
// texts and buttons of every kind.
const std::initializer_list<const char*> kTextControls = {
    "LTEXT",    "RTEXT",       "CTEXT",           "GROUPBOX",        "PUSHBUTTON", "DEFPUSHBUTTON", "PUSHBOX",
    "CHECKBOX", "AUTOCHECKBOX", "RADIOBUTTON",    "AUTORADIOBUTTON", "STATE3",     "AUTO3STATE",    "USERBUTTON",
};

// Control statements without a text of their own.
const std::initializer_list<const char*> kTextlessControls = {
    "EDITTEXT", "BEDIT", "HEDIT", "IEDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR", "ICON",
};

// The window classes whose texts the library translates, by the names a
// script may give them.
enum class ControlClass { kTranslated, kEdit, kStatic, kOther };

ControlClass ClassOf(const std::string& name) {
  if (OneOf(name, {"Button", "WC_BUTTON", "WC_BUTTONA", "WC_BUTTONW", "0x80", "SysLink", "WC_LINK", "hyperlink"}))
    return ControlClass::kTranslated;
  if (OneOf(name, {"Static", "WC_STATIC", "WC_STATICA", "WC_STATICW", "0x82"})) return ControlClass::kStatic;
  if (OneOf(name, {"Edit", "WC_EDIT", "WC_EDITA", "WC_EDITW", "0x81"})) return ControlClass::kEdit;
  return ControlClass::kOther;
}

struct CArgument {
  size_t first = 0;
  size_t last = 0;  // one past
};

// Where a text comes from, as its statement puts it.
enum class TextUse { kWindow, kStringTable };

class CRcReader {
 public:
  CRcReader(CRcFiles& files, const CRcReadSettings& settings, tklang::CDiagnostics& out,
            const std::function<void(const CFoundText&)>& found)
      : files_(files), settings_(settings), out_(out), preprocessor_(files, settings.preprocess, out),
        decoder_(files, out), found_(found) {}

  void Run() {
    while (!AtEnd()) {
      Discard();
      TopLevelStatement();
    }
  }

 private:
  // Tokens, read from the preprocessor as they are needed and let go of
  // between statements.
  const CRcToken& Peek(size_t ahead = 0) {
    while (base_ + buffer_.size() <= at_ + ahead) {
      if (!buffer_.empty() && buffer_.back().kind == RcTokenKind::kEnd) return buffer_.back();
      buffer_.push_back(preprocessor_.Next());
    }
    return buffer_[at_ + ahead - base_];
  }
  const CRcToken& Take() {
    const CRcToken& token = Peek();
    if (token.kind != RcTokenKind::kEnd) ++at_;
    return token;
  }
  const CRcToken& Token(size_t i) const { return buffer_[i - base_]; }
  void Discard() {
    if (at_ - base_ < 1024) return;
    while (base_ < at_ && buffer_.size() > 1) {
      buffer_.pop_front();
      ++base_;
    }
  }
  bool AtEnd() { return Peek().kind == RcTokenKind::kEnd; }
  static bool IsWord(const CRcToken& t, const char* word) {
    return t.kind == RcTokenKind::kName && SameWord(t.spelling, word);
  }
  static bool IsPunctuation(const CRcToken& t, char c) {
    return t.kind == RcTokenKind::kPunctuation && t.spelling.size() == 1 && t.spelling[0] == c;
  }
  static bool IsBegin(const CRcToken& t) { return IsWord(t, "BEGIN") || IsPunctuation(t, '{'); }
  static bool IsEnd(const CRcToken& t) { return IsWord(t, "END") || IsPunctuation(t, '}'); }
  static bool IsStatementWord(const CRcToken& t) {
    return IsWord(t, "STRINGTABLE") || IsWord(t, "LANGUAGE") || IsWord(t, "VERSION") || IsWord(t, "CHARACTERISTICS");
  }
  static bool IsNamelike(const CRcToken& t) {
    return t.kind == RcTokenKind::kName || t.kind == RcTokenKind::kNumber || t.kind == RcTokenKind::kString;
  }
  static bool SameLine(const CRcToken& a, const CRcToken& b) {
    return a.site.file == b.site.file && a.siteLine == b.siteLine;
  }

  static std::string Describe(const CRcToken& t) {
    switch (t.kind) {
      case RcTokenKind::kString: return "a string";
      case RcTokenKind::kEnd: return "the end of the file";
      case RcTokenKind::kOther: {
        unsigned char c = static_cast<unsigned char>(t.spelling[0]);
        if (c >= 0x21 && c < 0x7F) return "'" + t.spelling + "'";
        char shown[32];
        std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
        return shown;
      }
      default: return "'" + t.spelling + "'";
    }
  }

  void Report(const CRcToken& at, Severity severity, const std::string& message) {
    const CRcFile& file = *files_[at.site.file];
    file.Report(out_, at.site.offset, ColumnEncodingOf(file), severity, message);
  }
  void Error(const CRcToken& at, const std::string& message) { Report(at, Severity::kError, message); }

  // After an error at the current token: on at the first token of a later
  // line, or at an END or BEGIN on this one. A block that the offending
  // token begins is passed over whole.
  void SkipRestOfLine() {
    if (IsBegin(Peek())) {
      SkipBlock();
      return;
    }
    CRcToken first = Take();
    while (!AtEnd() && SameLine(Peek(), first) && !IsEnd(Peek()) && !IsBegin(Peek())) Take();
  }

  // Expressions: operands joined by operators, as in styles and positions.
  bool Operand() {
    const CRcToken& t = Peek();
    if (IsBegin(t) || IsEnd(t)) return false;
    switch (t.kind) {
      case RcTokenKind::kString:
        while (Peek().kind == RcTokenKind::kString) Take();
        return true;
      case RcTokenKind::kNumber: Take(); return true;
      case RcTokenKind::kName: {
        bool isNot = SameWord(t.spelling, "NOT");
        Take();
        if (isNot) Operand();
        return true;
      }
      case RcTokenKind::kPunctuation:
        if (IsPunctuation(t, '(')) {
          CRcToken open = Take();
          int depth = 1;
          while (!AtEnd() && depth > 0 && !IsBegin(Peek()) && !IsEnd(Peek())) {
            if (IsPunctuation(Peek(), '(')) ++depth;
            if (IsPunctuation(Peek(), ')')) --depth;
            Take();
          }
          if (depth > 0) Error(open, "this parenthesis is not closed");
          return true;
        }
        if (t.spelling.size() == 1 && std::strchr("-~+!", t.spelling[0]) != nullptr) {
          Take();
          Operand();
          return true;
        }
        return false;
      default: return false;
    }
  }

  bool Expression() {
    if (!Operand()) return false;
    while ((Peek().kind == RcTokenKind::kPunctuation && std::strchr("|&+-*/^%<>", Peek().spelling[0]) != nullptr) ||
           IsWord(Peek(), "NOT")) {
      Take();
      Operand();
    }
    return true;
  }

  // Arguments separated by commas, up to the first token that continues
  // none; an empty list when the first token begins no expression.
  std::vector<CArgument> Arguments() {
    std::vector<CArgument> arguments;
    size_t first = at_;
    if (!Expression() && !IsPunctuation(Peek(), ',')) return arguments;
    arguments.push_back({first, at_});
    while (IsPunctuation(Peek(), ',')) {
      Take();
      first = at_;
      Expression();
      arguments.push_back({first, at_});
    }
    return arguments;
  }

  // A statement's words or values that this reader has no use for.
  void PassOver(const char* where) {
    if (Arguments().empty()) {
      Error(Peek(), "unexpected " + Describe(Peek()) + where);
      SkipRestOfLine();
    }
  }

  bool IsStrings(const CArgument& argument) const {
    if (argument.first == argument.last) return false;
    for (size_t i = argument.first; i < argument.last; ++i) {
      if (Token(i).kind != RcTokenKind::kString) return false;
    }
    return true;
  }

  // The value of an argument (a style, a type), names taken from the
  // system's headers when no header defined them.
  bool Value(const CArgument& argument, int64_t& value, std::string& problem) {
    std::vector<CRcToken> tokens;
    for (size_t i = argument.first; i < argument.last; ++i) tokens.push_back(Token(i));
    if (tokens.empty()) {
      value = 0;
      return true;
    }
    size_t at = 0;
    CNameValue builtIn = [](const CRcToken& name, int64_t& v) { return BuiltInValue(name.spelling, v); };
    return EvaluateExpression(tokens, builtIn, value, problem, at);
  }

  // The strings of `argument`, joined, as a text of the script; a warning
  // when the argument is not a string.
  void TakeText(const CArgument& argument, TextUse use, const CRcToken& statement, const char* what) {
    if (argument.first == argument.last) return;
    if (!IsStrings(argument)) {
      const CRcToken& first = Token(argument.first);
      Report(first, Severity::kWarning,
             std::string("the text of this ") + what + " is not a string" +
                 (first.kind == RcTokenKind::kName ? " ('" + first.spelling + "' is no macro that gives one)" : "") +
                 ": nothing is extracted from it");
      return;
    }
    CDecodedText text;
    bool readable = decoder_.Decode(Token(argument.first), text);
    for (size_t i = argument.first + 1; i < argument.last; ++i) {
      CDecodedText next;
      readable = decoder_.Decode(Token(i), next) && readable;
      text.Join(next);
    }
    if (!readable) return;
    if (use == TextUse::kWindow) {
      // A window's text ends at its first zero, as the compiled resource holds it.
      text.CutAtFirstZero();
    }
    if (text.characters.empty()) return;
    const CRcToken& literal = Token(argument.first);
    // A text from the command line (-D) stands where it is used.
    CRcPlace place = files_[literal.origin.file]->path()[0] == '<' ? literal.site : literal.origin;
    const CRcFile& file = *files_[place.file];
    const std::string* renamed = nullptr;
    uint32_t line = file.NumberedLine(file.LineOf(place.offset), &renamed);
    CFoundText found;
    found.text = text.Utf8();
    found.line = line;
    found.path = renamed != nullptr ? *renamed : file.path();
    if (settings_.notes.wanted && !statement.note.empty()) {
      std::vector<std::string> lines;
      size_t from = 0;
      while (from <= statement.note.size()) {
        size_t to = statement.note.find('\n', from);
        if (to == std::string::npos) to = statement.note.size();
        lines.push_back(statement.note.substr(from, to - from));
        from = to + 1;
      }
      found.notes = settings_.notes.Select(lines);
    }
    found_(found);
  }

  // After a statement's arguments: anything more on its line is an error,
  // passed over up to the line's end.
  void RestOfStatement(const CRcToken& keyword, const char* what) {
    const CRcToken& next = Peek();
    if (AtEnd() || !SameLine(next, keyword) || IsBegin(next) || IsEnd(next)) return;
    Error(next, "unexpected " + Describe(next) + " after the " + what + "'s arguments");
    while (!AtEnd() && SameLine(Peek(), keyword) && !IsBegin(Peek()) && !IsEnd(Peek())) Take();
  }

  // Skips a block from its BEGIN to the matching END.
  void SkipBlock() {
    CRcToken begin = Take();
    int depth = 1;
    while (!AtEnd() && depth > 0) {
      if (IsBegin(Peek())) ++depth;
      if (IsEnd(Peek())) --depth;
      Take();
    }
    if (depth > 0) Error(begin, "this BEGIN has no END");
  }

  // From a BEGIN through its END: `statement` reads each statement, from
  // the token it is given.
  template <class Statement>
  void Block(Statement&& statement) {
    CRcToken begin = Take();
    while (!AtEnd()) {
      Discard();
      if (IsEnd(Peek())) {
        Take();
        return;
      }
      statement(Peek());
    }
    Error(begin, "this BEGIN has no END");
  }

  void TopLevelStatement() {
    const CRcToken& first = Peek();
    if (IsStatementWord(first) && !IsWord(first, "STRINGTABLE")) {
      Take();
      Arguments();
      return;
    }
    if (IsWord(first, "STRINGTABLE")) {
      CRcToken type = Take();
      StringTable(type);
      return;
    }
    const CRcToken& typeToken = Peek(1);
    if (IsNamelike(first) && IsNamelike(typeToken) && !IsBegin(typeToken) && !IsEnd(typeToken) &&
        !IsStatementWord(typeToken)) {
      CRcToken name = Take();
      CRcToken type = Take();
      if (IsWord(type, "DIALOG") || IsWord(type, "DIALOGEX")) {
        Dialog(name, type);
      } else if (IsWord(type, "MENU") || IsWord(type, "MENUEX")) {
        Menu(type, IsWord(type, "MENUEX"));
      } else {
        OtherResource(type);
      }
      return;
    }
    Error(first, "unexpected " + Describe(first) + " where a resource or statement should begin");
    SkipRestOfLine();
  }

  // A resource of no interest: up to a file name on its line or through
  // its block.
  void OtherResource(const CRcToken& type) {
    bool versionInfo = IsWord(type, "VERSIONINFO");
    while (!AtEnd()) {
      const CRcToken& t = Peek();
      if (IsBegin(t)) {
        SkipBlock();
        return;
      }
      if (!versionInfo && !SameLine(t, type)) return;
      bool isString = t.kind == RcTokenKind::kString;
      Take();
      if (!versionInfo && isString) return;
    }
  }

  // Before BEGIN: options and statements of the resource.
  bool Header(const CRcToken& type, const char* what, bool dialog) {
    while (!AtEnd()) {
      const CRcToken& t = Peek();
      if (IsBegin(t)) return true;
      if (dialog && IsWord(t, "CAPTION")) {
        CRcToken caption = Take();
        std::vector<CArgument> arguments = Arguments();
        if (!arguments.empty()) TakeText(arguments[0], TextUse::kWindow, caption, "caption");
        continue;
      }
      PassOver(what);
    }
    Error(type, std::string("this ") + type.spelling + " has no BEGIN");
    return false;
  }

  // A name or number as the script writes it where `t` is read (a macro's
  // name, not its value).
  std::string AsWritten(const CRcToken& t) const {
    if (t.hideSet.empty()) return t.spelling;
    std::string_view text = files_[t.site.file]->text();
    size_t end = t.site.offset;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    return end > t.site.offset ? std::string(text.substr(t.site.offset, end - t.site.offset)) : t.spelling;
  }

  // The control's place, id and dialog, to the reader that asked for them.
  void PlaceControl(const CRcToken& dialog, const CRcToken& keyword, const std::vector<CArgument>& arguments) {
    if (!settings_.control) return;
    size_t idAt = OneOf(keyword.spelling, {"EDITTEXT", "BEDIT", "HEDIT", "IEDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR"}) ? 0 : 1;
    if (arguments.size() <= idAt || arguments[idAt].first == arguments[idAt].last) return;
    CRcControlPlace place;
    place.dialog = AsWritten(dialog);
    std::string problem;
    if (dialog.kind == RcTokenKind::kNumber || !dialog.hideSet.empty()) {
      std::vector<CRcToken> tokens{dialog};
      size_t at = 0;
      CNameValue none = [](const CRcToken&, int64_t&) { return false; };
      if (!EvaluateExpression(tokens, none, place.dialogNumber, problem, at)) place.dialogNumber = -1;
    } else {
      place.dialogNumber = -1;
    }
    const CArgument& id = arguments[idAt];
    // One token, or the tokens of one macro where it is used ("-1" of IDC_STATIC).
    bool oneName = true;
    for (size_t i = id.first + 1; i < id.last; ++i) {
      const CRcToken& t = Token(i);
      oneName = oneName && !t.hideSet.empty() && t.site.file == Token(id.first).site.file &&
                t.site.offset == Token(id.first).site.offset;
    }
    place.idName = oneName ? AsWritten(Token(id.first)) : std::string();
    if (!Value(id, place.id, problem)) place.id = -1;
    const CRcFile& file = *files_[keyword.site.file];
    const std::string* renamed = nullptr;
    place.line = file.NumberedLine(file.LineOf(keyword.site.offset), &renamed);
    place.path = renamed != nullptr ? *renamed : file.path();
    settings_.control(place);
  }

  void Dialog(const CRcToken& name, const CRcToken& type) {
    if (!Header(type, " in the dialog's statements", true)) return;
    Block([&](const CRcToken& t) {
      if (t.kind != RcTokenKind::kName) {
        Error(t, "unexpected " + Describe(t) + " where a control should begin");
        SkipRestOfLine();
        return;
      }
      CRcToken keyword = Take();
      std::vector<CArgument> arguments = Arguments();
      PlaceControl(name, keyword, arguments);
      if (OneOf(keyword.spelling, kTextControls)) {
        if (!arguments.empty()) TakeText(arguments[0], TextUse::kWindow, keyword, "control");
      } else if (SameWord(keyword.spelling, "CONTROL")) {
        Control(keyword, arguments);
      } else if (!OneOf(keyword.spelling, kTextlessControls)) {
        Report(keyword, Severity::kWarning,
               "'" + keyword.spelling + "' is not a control statement (a macro that is not defined?): it is passed over");
      }
      if (IsBegin(Peek())) {
        SkipBlock();  // a control's creation data
      } else {
        RestOfStatement(keyword, "control");
      }
    });
  }

  // CONTROL text, id, class, style, ...: the text counts for the classes the
  // library translates, an edit's only when it is read-only, a static's not
  // when it shows a picture.
  void Control(const CRcToken& keyword, const std::vector<CArgument>& arguments) {
    if (arguments.size() < 4) {
      Report(keyword, Severity::kWarning,
             "this CONTROL has too few arguments (text, id, class, style, x, y, width, height): it is passed over");
      return;
    }
    const CArgument& classArgument = arguments[2];
    std::string className;
    int64_t classNumber = -1;
    if (classArgument.last == classArgument.first + 1) {
      const CRcToken& name = Token(classArgument.first);
      if (name.kind == RcTokenKind::kString) {
        CDecodedText decoded;
        if (decoder_.Decode(name, decoded, true)) className = decoded.Utf8();
      } else if (name.kind == RcTokenKind::kNumber) {
        ParseNumber(name.spelling, classNumber);
      } else {
        className = name.spelling;
      }
    }
    if (className.empty() && classNumber < 0) {
      Report(Token(classArgument.first), Severity::kWarning,
             "the class of this control is not a name or a string: its text is not extracted");
      return;
    }
    ControlClass kind = classNumber == 0x80   ? ControlClass::kTranslated
                        : classNumber == 0x81 ? ControlClass::kEdit
                        : classNumber == 0x82 ? ControlClass::kStatic
                        : classNumber >= 0    ? ControlClass::kOther
                                              : ClassOf(className);
    if (kind == ControlClass::kOther) return;
    int64_t style = 0;
    std::string problem;
    if (!Value(arguments[3], style, problem)) {
      Report(Token(arguments[3].first), Severity::kWarning,
             "the style of this control cannot be read (" + problem + ")" +
                 (kind == ControlClass::kEdit ? ": its text is not extracted, as for an edit that is not read-only"
                                              : ": its text is extracted"));
      if (kind == ControlClass::kEdit) return;
      style = 0;
    }
    if (kind == ControlClass::kEdit && (style & 0x0800) == 0) return;  // ES_READONLY
    if (kind == ControlClass::kStatic) {
      int64_t type = style & 0x1F;  // SS_TYPEMASK
      if (type == 0x03 || type == 0x0D || type == 0x0E || type == 0x0F) return;  // icon, owner-drawn, bitmap, metafile
    }
    TakeText(arguments[0], TextUse::kWindow, keyword, "control");
  }

  void Menu(const CRcToken& type, bool extended) {
    if (!Header(type, " in the menu's statements", false)) return;
    MenuItems(extended);
  }

  // From BEGIN through END: items and popups, popups with items of their own.
  void MenuItems(bool extended) {
    Block([&](const CRcToken& t) {
      bool item = IsWord(t, "MENUITEM");
      if (!item && !IsWord(t, "POPUP")) {
        Error(t, "unexpected " + Describe(t) + " where a MENUITEM or POPUP should begin");
        SkipRestOfLine();
        return;
      }
      CRcToken keyword = Take();
      if (item && IsWord(Peek(), "SEPARATOR")) {
        Take();
        return;
      }
      std::vector<CArgument> arguments = Arguments();
      // MENUEX: "text", id, type, ...; separators and pictures have no text.
      bool textless = false;
      if (extended && arguments.size() > 2) {
        int64_t type = 0;
        std::string problem;
        if (!Value(arguments[2], type, problem)) {
          Report(Token(arguments[2].first), Severity::kWarning,
                 "the type of this menu item cannot be read (" + problem + "): its text is extracted");
        } else {
          textless = (type & (0x800 | 0x100 | 0x4)) != 0;  // MFT_SEPARATOR, MFT_OWNERDRAW, MFT_BITMAP
        }
      }
      if (arguments.empty()) {
        Error(Peek(), "expected the text of the menu item, found " + Describe(Peek()));
      } else if (!textless) {
        TakeText(arguments[0], TextUse::kWindow, keyword, "menu item");
      }
      if (!item) {
        if (!IsBegin(Peek())) {
          Error(Peek(), "expected the BEGIN of the popup's items, found " + Describe(Peek()));
          // What the line holds besides is passed over; the items after it are read.
          while (!AtEnd() && SameLine(Peek(), keyword) && !IsBegin(Peek()) && !IsEnd(Peek())) Take();
        }
        if (IsBegin(Peek())) MenuItems(extended);
      } else {
        RestOfStatement(keyword, "menu item");
      }
    });
  }

  // STRINGTABLE [options] BEGIN id [,] "text" ... END
  void StringTable(const CRcToken& type) {
    if (!Header(type, " in the string table's statements", false)) return;
    Block([&](const CRcToken& t) {
      CRcToken id = t;
      if (t.kind == RcTokenKind::kString || !Expression()) {
        Error(id, id.kind == RcTokenKind::kString ? "a string-table string needs an identifier before it"
                                                  : "unexpected " + Describe(id) + " in the string table");
        SkipRestOfLine();
        return;
      }
      if (IsPunctuation(Peek(), ',')) Take();
      CArgument strings{at_, at_};
      while (Peek().kind == RcTokenKind::kString) {
        Take();
        strings.last = at_;
      }
      if (strings.first == strings.last) {
        Error(Peek(), "expected the string of the string-table entry, found " + Describe(Peek()));
        SkipRestOfLine();
        return;
      }
      TakeText(strings, TextUse::kStringTable, id, "string-table entry");
    });
  }

  CRcFiles& files_;
  const CRcReadSettings& settings_;
  tklang::CDiagnostics& out_;
  CRcPreprocessor preprocessor_;
  CRcStringDecoder decoder_;
  std::deque<CRcToken> buffer_;
  size_t base_ = 0;  // the index of buffer_[0]
  size_t at_ = 0;
  const std::function<void(const CFoundText&)>& found_;
};

}  // namespace

void ReadResourceScript(CRcFiles& files, const CRcReadSettings& settings, tklang::CDiagnostics& out,
                        const std::function<void(const CFoundText&)>& found) {
  CRcReader(files, settings, out, found).Run();
}

}  // namespace tkextract
