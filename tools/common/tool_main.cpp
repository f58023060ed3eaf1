/*
 * Stands between the system's program entry and a tool. ToolMain gathers the arguments as strings,
 * calls the tool through RunGuarded and flushes the output before it returns the status.
 * CArguments is a cursor over those strings: its Take methods move on when they match and
 * otherwise leave it in place, so TakeCommonOption can try one option after another.
 */
#include "tool_main.h"

#include <tolka2.h>

#include "diagnostics.h"

#include <iostream>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace tklang {

namespace {
int RunGuarded(ToolRun run, const std::vector<std::string>& args) {
  try {
    return run(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "out of memory\n";
    return kExitCannotRun;
  }
}
}  // namespace

#ifdef _WIN32
namespace {
std::string Utf8(const wchar_t* text) {
  // A length of -1 makes the count include the closing zero, so the buffer has room for it and the
  // resize below drops it; a failed call leaves one byte and gives an empty string.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(bytes > 0 ? static_cast<size_t>(bytes) : 1, '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}
}  // namespace

int ToolMain(int argc, wchar_t** argv, ToolRun run) {
  // The same bytes on every system: UTF-8 with LF line ends. A console
  // shows the UTF-8 as such while the tool runs.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  bool console = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR ||
                 GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
  UINT consolePage = console ? GetConsoleOutputCP() : 0;
  if (console) SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  int status = RunGuarded(run, args);
  std::cout.flush();
  std::cerr.flush();
  // The page belongs to the console and outlives the tool, so it is put back, and after the
  // flushes, or buffered UTF-8 would appear under the old page.
  if (console) SetConsoleOutputCP(consolePage);
  return status;
}
#else
int ToolMain(int argc, char** argv, ToolRun run) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = RunGuarded(run, args);
  std::cout.flush();
  return status;
}
#endif

std::string VersionText(const char* program) { return std::string(program) + " (tolka2) " TOLKA2_VERSION_STRING "\n"; }

bool CArguments::AtOperand() const {
  const std::string& arg = Current();
  return arg == "-" || arg.empty() || arg[0] != '-';
}

bool CArguments::TakeFlag(const char* name) {
  if (Done() || Current() != name) return false;
  Next();
  return true;
}

bool CArguments::TakeValue(const char* name, std::string& value, std::string& problem) {
  if (Done()) return false;
  const std::string& arg = Current();
  const std::string option(name);
  if (arg == option) {
    if (at_ + 1 >= args_.size()) {
      // Counts as taken although the value is missing: true with problem set ends the loop in
      // ParseCommandLine, where false would get it reported as an unknown option.
      problem = option + " needs a value";
      Next();
      return true;
    }
    value = args_[at_ + 1];
    at_ += 2;
    return true;
  }
  bool shortOption = option.size() == 2;
  // For -o, "-ofile" gives "file"; for --output, "--output=file" gives "file", while "--outputs"
  // is left alone.
  if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
      (shortOption || arg[option.size()] == '=')) {
    value = arg.substr(option.size() + (shortOption ? 0 : 1));
    Next();
    return true;
  }
  return false;
}

bool TakeCommonOption(CArguments& args, CCommonOptions& options, std::string& problem) {
  if (args.TakeValue("-o", options.output, problem) || args.TakeValue("--output", options.output, problem))
    return true;
  if (args.TakeFlag("--strict")) return options.strict = true;
  if (args.TakeFlag("--help")) return options.help = true;
  if (args.TakeFlag("--version")) return options.version = true;
  return false;
}

}  // namespace tklang
