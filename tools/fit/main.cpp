// tolka2-fit: measures every dialog of a program in every language.
#include "run_fit.h"
#include "tool_main.h"

int wmain(int argc, wchar_t** argv) { return tklang::ToolMain(argc, argv, tkfit::RunFit); }
