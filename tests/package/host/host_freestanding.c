/* An MSVC-style host, linked by lld-link against tolka2.lib with no C
 * runtime: loads host.lang from the current folder (the language file of
 * host.c) and translates a menu text and a literal with an en dash, as an
 * 8-bit and as a UTF-16 built-in string. Returns
 * 0 from its entry point on success, else the step that failed. */
#include <windows.h>

#include "host_texts.h"

static int Same(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

int HostMain(void) {
  static const WCHAR kPath[] = {'h', 'o', 's', 't', '.', 'l', 'a', 'n', 'g', 0};
  static const WCHAR kOpen[] = {0xD6, '&', 'f', 'f', 'n', 'e', 'n', '\t', 'S', 't', 'r', 'g', '+', 'O', 0};
  static const WCHAR kArchive[] = {'A', 'r', 'c', 'h', 'i', 'v', ' ', 0x2013, ' ', 'T', 'e', 's', 't', 0};
  /* clang takes no other execution character set than UTF-8: the en dash
   * is written as its byte. */
  static const char kArchiveTitle[] = "Archive \x96 test";
  static const WCHAR kWideTitle[] = {'A', 'r', 'c', 'h', 'i', 'v', 'e', ' ', 0x2013, ' ', 't', 'e', 's', 't', 0};
  WCHAR text[64];
  int index = -1;
  if (tkLoadLang(kPath, &index) != 1) return kHostLoad;
  if (tkTryTranslateStrW(index, text, 64, "&Open\tCtrl+O", 0) != 15 || !Same(text, kOpen)) return kHostMenuText;
  if (tkTryTranslateStrW(index, text, 64, kArchiveTitle, 0) != 14 || !Same(text, kArchive)) return kHostLiteral;
  if (tkTryTranslateWideStrW(index, text, 64, kWideTitle, 0) != 14 || !Same(text, kArchive)) return kHostWideString;
  if (tkTryTranslateStrW(index, text, 64, "Close", 0) != 0) return kHostMiss;
  if (tkReset(index) != 1 || tkReset(index) != 0) return kHostReset;
  return 0;
}
