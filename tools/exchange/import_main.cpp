// tolka2-import: a PO or XLIFF file back as a language file.
#include "exchange.h"
#include "tool_main.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return tklang::ToolMain(argc, argv, tkexchange::RunImport); }
#else
int main(int argc, char** argv) { return tklang::ToolMain(argc, argv, tkexchange::RunImport); }
#endif
