/* The archive tool's run-time texts. Tr("not in a comment") is not a call. */
#include <windows.h>
#include "tolka2.h"

#define TR_LATER(text) Tr("not from a macro definition")
#define BUILT_IN(text) text

// Tr("nor in a line comment")
extern const WCHAR* Tr(const char* builtIn);

static const char* const kTitle = BUILT_IN("Archiver \x96 options");
static const char* const kNoKeyword = "Not marked, so not a text";

void ShowStatus(int index, WCHAR* out, int units, int done, int all) {
  Tr("Ready");
  Tr("Ready");  /* twice: one entry, both places */
  Tr("%d of %d archives are "
     "up to date.");
  tkTranslateStrW(index, out, units, "Saved \"%s\"\tCtrl+S", 0);
  tkTranslateStrW(index, out, units, kTitle, 0);  /* not a literal: passed over */
  Tr("Don’t save");
  Tr("Tab\there, line\nbreak, back\\slash, bell\a");
  Tr("Octal \101 and hex \x42, \u00e9 and \U0001F600");
  Tr(L"Wide text");
  Tr("Unknown \q escape");
  Tr("a // b /* c */ d");
  Tr(R"raw(Raw "text" \n stays)raw");
  Tr("Spliced \
line");
  char quote = '"';
  int million = 1'000'000;
  Tr(Tr("Nested"));
  Tr("");
  Tr("Cut\0here");
  Tr("Beyond \U00110000 the last character");
  (void)quote;
  (void)million;
  (void)done;
  (void)all;
}
