// The C preprocessor as a resource compiler runs it before reading a
// script: #include (the including file's folder, then the -I folders; the
// system headers scripts include are built in when no folder has them),
// object- and function-like macros with # and ##, #if/#ifdef/#ifndef/
// #elif/#else/#endif with defined and integer expressions, #undef, #error,
// #line, and #pragma code_page where it stands. RC_INVOKED is defined.
//
// Each token keeps the place it is written (in a header, for a macro's
// text) and the place it is read (where the macro is used). The tokens of
// files of C declarations (.h, .c) are dropped, as the resource compiler
// drops them; their directives count.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diagnostics.h"
#include "rc_file.h"
#include "rc_lexer.h"

namespace tkextract {

struct CRcDefine {
  std::string name;
  std::string value = "1";
  bool undefine = false;  // -U NAME
};

// NAME or NAME=VALUE, as -D takes it; false when NAME is not a name.
bool ParseDefine(const std::string& written, CRcDefine& define);

struct CRcPreprocessSettings {
  bool preprocess = true;  // false: only #pragma code_page is read; no macros, includes or conditions
  bool includes = true;    // false: every #include is passed over
  std::vector<std::string> includeFolders;
  std::vector<CRcDefine> defines;  // in the order given
};

class CRcPreprocessor {
 public:
  // `files` holds the script at index 0; included files are added to it.
  CRcPreprocessor(CRcFiles& files, const CRcPreprocessSettings& settings, tklang::CDiagnostics& out);
  ~CRcPreprocessor();

  // The next token of the script; kEnd (at the script's end) from then on.
  CRcToken Next();

 private:
  struct CMacro {
    uint32_t id = 0;
    bool function = false;
    bool variadic = false;
    std::vector<std::string> parameters;
    std::vector<CRcToken> body;
  };
  struct CCondition {
    bool outerSkipping = false;
    bool taken = false;  // a branch has been taken
    bool skipping = false;
    bool sawElse = false;
    CRcPlace at;
  };
  struct CFrame {
    uint32_t file = 0;
    std::unique_ptr<CRcLexer> lexer;
    size_t conditions = 0;  // conditions open when the file began
  };

  bool Skipping() const { return !conditions_.empty() && conditions_.back().skipping; }
  const CRcFile& FileOf(const CRcToken& t) const { return *files_[t.origin.file]; }
  void Report(const CRcToken& at, tklang::Severity severity, const std::string& message);

  bool ReadLine(std::vector<CRcToken>& line);
  void EndOfFile();
  void Directive(std::vector<CRcToken>& line);
  void Define(const std::vector<CRcToken>& line);
  void Include(std::vector<CRcToken>& line);
  bool OpenInclude(const CRcToken& at, const std::string& name, bool quoted);
  void DefineBuiltInNames();
  void LineDirective(const std::vector<CRcToken>& line, size_t first);
  void Pragma(const std::vector<CRcToken>& line);
  bool Condition(std::vector<CRcToken> tokens, const CRcToken& at);

  void Expand(std::deque<CRcToken>& input, bool fetch, std::vector<CRcToken>& output);
  bool CollectArguments(std::deque<CRcToken>& input, bool fetch, const CRcToken& name,
                        std::vector<std::vector<CRcToken>>& arguments, CRcToken& close);
  std::vector<CRcToken> Substitute(const CMacro& macro, const std::vector<std::vector<CRcToken>>& arguments);
  CRcToken Stringized(const std::vector<CRcToken>& argument, const CRcToken& at) const;
  static void Paste(CRcToken& left, const CRcToken& right);
  uint32_t MacroId(const std::string& name);

  CRcFiles& files_;
  const CRcPreprocessSettings& settings_;
  tklang::CDiagnostics& out_;
  std::vector<CFrame> frames_;
  std::vector<CCondition> conditions_;
  std::unordered_map<std::string, CMacro> macros_;
  std::unordered_map<std::string, uint32_t> macroIds_;
  std::unordered_set<std::string> onceOnly_;
  std::unordered_map<std::string, uint32_t> loaded_;  // path to index in files_
  std::deque<CRcToken> input_;
  std::deque<CRcToken> output_;
  uint32_t codePage_ = 0;
  uint32_t builtInFile_ = UINT32_MAX;
  bool ended_ = false;
  CRcToken end_;
};

}  // namespace tkextract
