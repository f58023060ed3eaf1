/* Keyword calls as programs write them: one case to a line or block. */
#include <windows.h>

/* The keywords' own declarations, definitions and macros are no calls. */
const char* Tr(const char* text);
extern LPCWSTR WINAPI TrW(LPCWSTR);
const char* Tr(const char* text) { return text; }
class CTexts {
  const char* Tr(const char*) const;
};
const char* CTexts::Tr(const char* builtIn) const { return builtIn; }
#define N_(context, text) text
#define TR_FORWARD(text) Tr(text)
#define TR_NAMED(text) Tr(#text)

/* Macro definitions. */
#define TITLE Tr("Title")
#define CONFIRM(name) Tr(name ? "Replace the file?" \
                              : "Replace the files?")

void Calls(int n, const char* name, const char* chosen) {
  /* Conditionals, nested and in parentheses. */
  Tr(n == 1 ? "%d file" : "%d files");
  Tr((n > 1) ? (n > 9 ? "Many" : "Some") : ("One"));
  Tr(n ? "Known" : name);
  Tr(strcmp(name, "not a text") == 0 ? "Same" : "Other");

  /* No literal: a warning, unless no text is meant. */
  Tr(chosen);
  Tr(name + 1);
  N_(n, chosen);
  Tr(NULL);
  Tr(Tr("Inner"));
  printf("%s", Tr(_T("Through the text macro")));
  /* Names that marked.h marks where they are written. */
  Tr(kGreeting);
  Tr(kDays[n]);
  Tr(APP_TITLE);
  Tr(texts::kBye);

#if 0
  Tr("Not compiled");
#elif 1
  Tr("Compiled instead");
#else
  Tr("Not compiled either");
#endif
#ifdef UNICODE
  Tr("Either branch");
#else
  Tr("Or the other");
#endif
#if 0
  puts("/* in a string: no comment");
  don't
#endif
#if 0
#ifdef UNICODE
#else
  Tr("Nested, not compiled");
#endif
#define SKIPPED Tr("Not compiled, in a macro")
#endif
#if 1
#else
  Tr("Not compiled, after #if 1");
#endif

  Tr(R"(Raw \
stays)");

  /* Wide keywords take wide literals as they stand. */
  TrW(L"Wide ≥ and ✕");
  TrW(TEXT("Wide through TEXT"));
  TrW("8-bit ≥ for a wide keyword");
  Tr(L"Wide for an 8-bit keyword");
}

void Notes(int n) {
  // TRANSLATORS: a verb, on a button.
  Tr("Open");
  /* Not for translators.
   * TRANSLATORS: this line and the rest
   * of the block go with the text. */
  N_(1, "Close");
  // TRANSLATORS: both texts of the conditional.
  Tr(n ? "Yes" : "No");
  // TRANSLATORS: lost, code comes between.
  n = 2;
  Tr("Save");
  Tr("Print");  // TRANSLATORS: for the next line.
  printf("%s", Tr("Quit"));
  // A plain comment.
  Tr("Help");
}
