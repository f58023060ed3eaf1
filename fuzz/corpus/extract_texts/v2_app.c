// Version 2 of the archive tool's run-time texts.
#include <windows.h>
#include "tolka2.h"

#define BUILT_IN(text) text  /* marks a text that is translated later */

static const char* const kCaption = BUILT_IN("Archive settings \x96 tolka2 sample");

const WCHAR* Tr(const char* builtIn);

void ShowSummary(HWND dialog, int current, int all) {
  WCHAR text[256];
  wsprintfW(text, Tr("%d of %d archives are up to date."), current, all);
  SetDlgItemTextW(dialog, 1013, text);
  wsprintfW(text, Tr("Version %s (%d languages)"), L"1.0", 3);
  SetDlgItemTextW(dialog, 1030, text);
  SetWindowTextW(dialog, Tr(kCaption));
}
