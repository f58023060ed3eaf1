// tolka2-check: checks language files with the library's own parser.
#include <iostream>
#include <string>
#include <vector>

#include "checker.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {
std::string Utf8(const wchar_t* text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(bytes > 0 ? static_cast<size_t>(bytes) : 1, '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The same bytes on every system: UTF-8 with LF line ends.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A console shows the UTF-8 as such while the checker runs.
  bool console = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
  UINT consolePage = console ? GetConsoleOutputCP() : 0;
  if (console) SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  int status = tkcheck::RunChecker(args, std::cout, std::cerr);
  std::cout.flush();
  std::cerr.flush();
  if (console) SetConsoleOutputCP(consolePage);
  return status;
}
#else
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = tkcheck::RunChecker(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
#endif
