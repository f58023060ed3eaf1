// What the tools' command lines share: the program entry that hands a tool
// its arguments in UTF-8, and the options every tool takes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tklang {

// A tool: the UTF-8 arguments after the program name in, exit status back.
using ToolRun = int (*)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

#ifdef _WIN32
int ToolMain(int argc, wchar_t** argv, ToolRun run);
#else
int ToolMain(int argc, char** argv, ToolRun run);
#endif

// "tolka2-extract (tolka2) 0.2.0" and a line break.
std::string VersionText(const char* program);

// Walks the arguments, taking options from the front.
class CArguments {
 public:
  explicit CArguments(const std::vector<std::string>& args) : args_(args) {}

  bool Done() const { return at_ >= args_.size(); }
  const std::string& Current() const { return args_[at_]; }
  void Next() { ++at_; }
  // True for an argument that is not an option ("-" names the standard stream).
  bool AtOperand() const;

  // Takes the flag `name` when it is the current argument.
  bool TakeFlag(const char* name);
  // Takes the option `name` with its value, given as "NAME VALUE" or
  // "NAME=VALUE" (a one-letter option also as "-oVALUE"). When the value is
  // missing, returns true with `problem` set.
  bool TakeValue(const char* name, std::string& value, std::string& problem);

 private:
  const std::vector<std::string>& args_;
  size_t at_ = 0;
};

struct CCommonOptions {
  std::string output;  // empty: the standard output
  bool strict = false;
  bool help = false;
  bool version = false;

  // Writes the help or the version when asked for one; true then.
  bool Answer(const char* program, const char* helpText, std::ostream& out) const {
    if (help) out << helpText;
    if (!help && version) out << VersionText(program);
    return help || version;
  }
};

// Takes -o/--output, --strict, --help or --version when it is the current
// argument; false when it is none of them.
bool TakeCommonOption(CArguments& args, CCommonOptions& options, std::string& problem);

// The whole command line: operands (and every argument after "--") into
// `operands`, the common options, and the tool's own through
// `takeOwn(cursor, problem)`, true when it took the current argument. False,
// with the reason in `problem`, for a wrong command line.
template <class TakeOwn>
bool ParseCommandLine(const std::vector<std::string>& args, CCommonOptions& options,
                      std::vector<std::string>& operands, std::string& problem, TakeOwn&& takeOwn) {
  CArguments cursor(args);
  bool operandsOnly = false;
  while (!cursor.Done() && problem.empty()) {
    if (operandsOnly || cursor.AtOperand()) {
      operands.push_back(cursor.Current());
      cursor.Next();
    } else if (cursor.TakeFlag("--")) {
      operandsOnly = true;
    } else if (!TakeCommonOption(cursor, options, problem) && !takeOwn(cursor, problem)) {
      problem = "unknown option " + cursor.Current();
    }
  }
  return problem.empty();
}

}  // namespace tklang
