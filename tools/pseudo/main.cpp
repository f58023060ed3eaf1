// tolka2-pseudo: fills a template with pseudo-translations.
#include "pseudo.h"
#include "tool_main.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return tklang::ToolMain(argc, argv, tkpseudo::RunPseudo); }
#else
int main(int argc, char** argv) { return tklang::ToolMain(argc, argv, tkpseudo::RunPseudo); }
#endif
