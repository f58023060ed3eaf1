// tolka2-export: a language file as PO or XLIFF.
#include "exchange.h"
#include "tool_main.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return tklang::ToolMain(argc, argv, tkexchange::RunExport); }
#else
int main(int argc, char** argv) { return tklang::ToolMain(argc, argv, tkexchange::RunExport); }
#endif
