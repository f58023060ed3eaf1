// tolka2-check: checks language files with the library's own parser.
#include "checker.h"
#include "tool_main.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return tklang::ToolMain(argc, argv, tkcheck::RunChecker); }
#else
int main(int argc, char** argv) { return tklang::ToolMain(argc, argv, tkcheck::RunChecker); }
#endif
