/* Loads the language file named on the command line and checks one
 * translation and the release through the installed tolka2. Exit code 0 on
 * success, else the step that failed. */
#include <stdio.h>
#include <wchar.h>

#include <tolka2.h>

int wmain(int argc, wchar_t** argv) {
  int index = -1;
  WCHAR text[64];
  if (argc != 2) return 10;
  if (tkLoadLang(argv[1], &index) != 1) return 1;
  if (tkTryTranslateStrW(index, text, 64, "&Open\tCtrl+O", 0) != 15) return 2;
  if (wcscmp(text, L"\x00D6&ffnen\tStrg+O") != 0) return 3;
  /* No translation: the built-in text comes back, and the call says so. */
  if (tkTryTranslateStrW(index, text, 64, "Close", 0) != 0 || wcscmp(text, L"Close") != 0) return 4;
  if (tkReset(index) != 1 || tkReset(index) != 0) return 5;
  puts("installed package: translated and released");
  return 0;
}
