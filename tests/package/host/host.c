/* A MinGW host: loads the language file named on the command line and
 * translates a menu text, a C literal with an en dash (as 8-bit and as
 * UTF-16 text) and a string resource with one. The test's language file:
 *   "&Open\tCtrl+O" = "Ö&ffnen\tStrg+O"
 *   "Archive – test" = "Archiv – Test"
 *   "Resource – test" = "Ressource – Test"
 * Exit code 0 on success, else the step that failed (host_texts.h). */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "host_texts.h"
#include "host_strings.h"

/* Compiled with -fexec-charset=cp1252: the en dash is the byte 0x96. */
static const char kArchiveTitle[] = "Archive – test";

int wmain(int argc, wchar_t** argv) {
  int index = -1;
  WCHAR text[64];
  char resource[64];
  if (argc != 2) return kHostUsage;
  if (strcmp(TOLKA2_VERSION_STRING, EXPECTED_VERSION) != 0) return kHostVersion;
  if (sizeof(kArchiveTitle) != 15 || (unsigned char)kArchiveTitle[8] != 0x96) return kHostCharset;
  if (tkLoadLang(argv[1], &index) != 1) return kHostLoad;

  if (tkTryTranslateStrW(index, text, 64, "&Open\tCtrl+O", 0) != 15 ||
      wcscmp(text, L"\x00D6&ffnen\tStrg+O") != 0)
    return kHostMenuText;
  if (tkTryTranslateStrW(index, text, 64, kArchiveTitle, 0) != 14 || wcscmp(text, L"Archiv \x2013 Test") != 0)
    return kHostLiteral;
  /* The same text as a Unicode program holds it. */
  if (tkTryTranslateWideStrW(index, text, 64, L"Archive \x2013 test", 0) != 14 ||
      wcscmp(text, L"Archiv \x2013 Test") != 0)
    return kHostWideString;
  /* The system gives the resource's UTF-16 text in the ANSI code page. */
  if (LoadStringA(GetModuleHandleW(NULL), IDS_RESOURCE_TITLE, resource, 64) != 15 ||
      tkTryTranslateStrW(index, text, 64, resource, 0) != 17 || wcscmp(text, L"Ressource \x2013 Test") != 0)
    return kHostResource;
  /* No translation: the built-in text comes back, and the call says so. */
  if (tkTryTranslateStrW(index, text, 64, "Close", 0) != 0 || wcscmp(text, L"Close") != 0) return kHostMiss;
  if (tkReset(index) != 1 || tkReset(index) != 0) return kHostReset;
  puts("MinGW host: translated a menu text, a literal and a resource string, and released");
  return 0;
}
