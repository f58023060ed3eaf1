#include "rc_reader.h"

#include <cstring>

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

class CRcReader {
 public:
  CRcReader(const CSourceFile& file, std::vector<CRcToken> tokens, const tktext::CCodePage& host, tklang::CDiagnostics& out)
      : file_(file), tokens_(std::move(tokens)), host_(host), out_(out) {}

  CFoundTexts Run() {
    while (!AtEnd()) TopLevelStatement();
    return std::move(found_);
  }

 private:
  // Tokens.
  const CRcToken& Peek(size_t ahead = 0) const {
    size_t i = at_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  const CRcToken& Take() {
    const CRcToken& token = Peek();
    if (at_ + 1 < tokens_.size()) ++at_;
    return token;
  }
  bool AtEnd() const { return Peek().kind == RcTokenKind::kEnd; }
  static bool IsWord(const CRcToken& t, const char* word) {
    return t.kind == RcTokenKind::kName && SameWord(t.spelling, word);
  }
  static bool IsPunctuation(const CRcToken& t, char c) {
    return t.kind == RcTokenKind::kPunctuation && t.spelling[0] == c;
  }
  static bool IsBegin(const CRcToken& t) { return IsWord(t, "BEGIN") || IsPunctuation(t, '{'); }
  static bool IsEnd(const CRcToken& t) { return IsWord(t, "END") || IsPunctuation(t, '}'); }
  static bool IsStatementWord(const CRcToken& t) {
    return IsWord(t, "STRINGTABLE") || IsWord(t, "LANGUAGE") || IsWord(t, "VERSION") || IsWord(t, "CHARACTERISTICS");
  }
  static bool IsNamelike(const CRcToken& t) {
    return t.kind == RcTokenKind::kName || t.kind == RcTokenKind::kNumber || t.kind == RcTokenKind::kString;
  }

  static std::string Describe(const CRcToken& t) {
    switch (t.kind) {
      case RcTokenKind::kString: return "a string";
      case RcTokenKind::kEnd: return "the end of the file";
      default: return "'" + t.spelling + "'";
    }
  }

  void Error(const CRcToken& at, const std::string& message) {
    file_.Report(out_, at.offset, at.encoding, Severity::kError, message);
  }

  // After an error at the current token: on at the first token of a later
  // line, or at an END or BEGIN on this one. A block that the offending
  // token begins is passed over whole.
  void SkipRestOfLine() {
    if (IsBegin(Peek())) {
      SkipBlock();
      return;
    }
    uint32_t line = Take().line;
    while (!AtEnd() && Peek().line == line && !IsEnd(Peek()) && !IsBegin(Peek())) Take();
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
      case RcTokenKind::kName:
        Take();
        if (SameWord(t.spelling, "NOT")) Operand();
        return true;
      case RcTokenKind::kPunctuation:
        if (IsPunctuation(t, '(')) {
          const CRcToken& open = Take();
          int depth = 1;
          while (!AtEnd() && depth > 0 && !IsBegin(Peek()) && !IsEnd(Peek())) {
            if (IsPunctuation(Peek(), '(')) ++depth;
            if (IsPunctuation(Peek(), ')')) --depth;
            Take();
          }
          if (depth > 0) Error(open, "this parenthesis is not closed");
          return true;
        }
        if (std::strchr("-~+!", t.spelling[0]) != nullptr) {
          Take();
          Operand();
          return true;
        }
        return false;
      case RcTokenKind::kEnd: return false;
    }
    return false;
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
      if (tokens_[i].kind != RcTokenKind::kString) return false;
    }
    return true;
  }

  bool HasWord(const CArgument& argument, const char* word) const {
    for (size_t i = argument.first; i < argument.last; ++i) {
      if (IsWord(tokens_[i], word) && !(i > argument.first && IsWord(tokens_[i - 1], "NOT"))) return true;
    }
    return false;
  }

  // The strings of `argument`, joined, as a text of the script.
  void TakeText(const CArgument& argument) {
    if (!IsStrings(argument)) return;
    CDecodedText text = tokens_[argument.first].text;
    bool broken = tokens_[argument.first].broken;
    for (size_t i = argument.first + 1; i < argument.last; ++i) {
      text.Join(tokens_[i].text);
      broken = broken || tokens_[i].broken;
    }
    if (broken) return;
    // The host sees a text up to its first zero.
    size_t zero = text.characters.find(U'\0');
    if (zero != std::u32string::npos) {
      text.characters.resize(zero);
      text.offsets.resize(zero);
    }
    if (text.characters.empty()) return;
    CheckHostCodePage(file_, text, host_, out_);
    found_.push_back({text.Utf8(), tokens_[argument.first].line});
  }

  // Skips a block from its BEGIN to the matching END.
  void SkipBlock() {
    const CRcToken& begin = Take();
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
    const CRcToken& begin = Take();
    while (!AtEnd()) {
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
      Take();
      StringTable();
      return;
    }
    const CRcToken& type = Peek(1);
    if (IsNamelike(first) && IsNamelike(type) && !IsBegin(type) && !IsEnd(type) && !IsStatementWord(type)) {
      Take();
      Take();
      if (IsWord(type, "DIALOG") || IsWord(type, "DIALOGEX")) {
        Dialog(type);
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
    uint32_t line = type.line;
    while (!AtEnd()) {
      const CRcToken& t = Peek();
      if (IsBegin(t)) {
        SkipBlock();
        return;
      }
      if (!versionInfo && t.line != line) return;
      Take();
      if (!versionInfo && t.kind == RcTokenKind::kString) return;
    }
  }

  // Before BEGIN: options and statements of the resource.
  bool Header(const CRcToken& type, const char* what, bool dialog) {
    while (!AtEnd()) {
      const CRcToken& t = Peek();
      if (IsBegin(t)) return true;
      if (dialog && IsWord(t, "CAPTION")) {
        Take();
        std::vector<CArgument> arguments = Arguments();
        if (!arguments.empty()) TakeText(arguments[0]);
        continue;
      }
      PassOver(what);
    }
    Error(type, std::string("this ") + type.spelling + " has no BEGIN");
    return false;
  }

  void Dialog(const CRcToken& type) {
    if (!Header(type, " in the dialog's statements", true)) return;
    Block([&](const CRcToken& t) {
      if (t.kind != RcTokenKind::kName) {
        Error(t, "unexpected " + Describe(t) + " where a control should begin");
        SkipRestOfLine();
        return;
      }
      const CRcToken& keyword = Take();
      std::vector<CArgument> arguments = Arguments();
      if (OneOf(keyword.spelling, kTextControls) && !arguments.empty()) {
        TakeText(arguments[0]);
      } else if (SameWord(keyword.spelling, "CONTROL")) {
        Control(arguments);
      }
      if (IsBegin(Peek())) SkipBlock();  // a control's creation data
    });
  }

  // CONTROL text, id, class, style, ...: the text counts for the classes the
  // library translates, an edit's only when it is read-only, a static's not
  // when it shows a picture.
  void Control(const std::vector<CArgument>& arguments) {
    if (arguments.size() < 3 || arguments[2].last != arguments[2].first + 1) return;
    const CRcToken& name = tokens_[arguments[2].first];
    std::string className = name.kind == RcTokenKind::kString ? name.text.Utf8() : name.spelling;
    CArgument noStyle{0, 0};
    const CArgument& style = arguments.size() > 3 ? arguments[3] : noStyle;
    switch (ClassOf(className)) {
      case ControlClass::kTranslated: break;
      case ControlClass::kEdit:
        if (!HasWord(style, "ES_READONLY")) return;
        break;
      case ControlClass::kStatic:
        for (const char* picture : {"SS_ICON", "SS_BITMAP", "SS_ENHMETAFILE", "SS_OWNERDRAW"}) {
          if (HasWord(style, picture)) return;
        }
        break;
      case ControlClass::kOther: return;
    }
    TakeText(arguments[0]);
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
      Take();
      if (item && IsWord(Peek(), "SEPARATOR")) {
        Take();
        return;
      }
      std::vector<CArgument> arguments = Arguments();
      // MENUEX: "text", id, type, ...; separators and pictures have no text.
      bool textless = extended && arguments.size() > 2 &&
                      (HasWord(arguments[2], "MFT_SEPARATOR") || HasWord(arguments[2], "MFT_OWNERDRAW") ||
                       HasWord(arguments[2], "MFT_BITMAP"));
      if (!arguments.empty() && !textless) TakeText(arguments[0]);
      if (!item) {
        if (IsBegin(Peek())) {
          MenuItems(extended);
        } else {
          Error(Peek(), "expected the BEGIN of the popup's items, found " + Describe(Peek()));
        }
      }
    });
  }

  // STRINGTABLE [options] BEGIN id [,] "text" ... END
  void StringTable() {
    const CRcToken& type = tokens_[at_ - 1];
    if (!Header(type, " in the string table's statements", false)) return;
    Block([&](const CRcToken& t) {
      if (t.kind == RcTokenKind::kString || !Expression()) {
        Error(t, t.kind == RcTokenKind::kString ? "a string-table string needs an identifier before it"
                                                : "unexpected " + Describe(t) + " in the string table");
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
      TakeText(strings);
    });
  }

  const CSourceFile& file_;
  std::vector<CRcToken> tokens_;
  const tktext::CCodePage& host_;
  tklang::CDiagnostics& out_;
  size_t at_ = 0;
  CFoundTexts found_;
};

}  // namespace

CFoundTexts ReadResourceScript(const CSourceFile& file, const CRcLexSettings& settings, const tktext::CCodePage& host,
                               tklang::CDiagnostics& out) {
  return CRcReader(file, LexResourceScript(file, settings, out), host, out).Run();
}

}  // namespace tkextract
