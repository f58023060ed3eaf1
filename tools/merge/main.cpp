// tolka2-merge: brings a translation up to date with a new template.
#include "merge.h"
#include "tool_main.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return tklang::ToolMain(argc, argv, tkmerge::RunMerge); }
#else
int main(int argc, char** argv) { return tklang::ToolMain(argc, argv, tkmerge::RunMerge); }
#endif
