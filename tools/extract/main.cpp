// tolka2-extract: makes a template from a program's resource scripts and sources.
#include "extract.h"
#include "tool_main.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return tklang::ToolMain(argc, argv, tkextract::RunExtract); }
#else
int main(int argc, char** argv) { return tklang::ToolMain(argc, argv, tkextract::RunExtract); }
#endif
