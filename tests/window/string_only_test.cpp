// A process that only loads languages and translates strings never has the
// window manager loaded; the first window call loads it.
#include <windows.h>

#include <gtest/gtest.h>

#include "language_file.h"

using tktest::LoadedLanguage;
using tktest::TranslateW;

// Checks at three points whether user32.dll is in the process: before any call, after the string
// calls, and after a window call. It needs a process in which nothing else has loaded that
// library. The window call is refused for its null window, yet still loads it.
TEST(StringCallsOnly, LeaveTheWindowManagerUnloadedUntilAWindowCall) {
  ASSERT_EQ(GetModuleHandleW(L"user32.dll"), nullptr) << "loaded before any call";
  {
    LoadedLanguage language("\"Open\" = \"\xC3\x96" "ffnen\"\n");
    EXPECT_EQ(TranslateW(language.index(), "Open"), L"\u00d6ffnen");
    wchar_t out[16];
    // The result counts the terminator: six letters and one make 7, and the single untranslated
    // character below gives 2.
    EXPECT_EQ(tkTryTranslateStrW(language.index(), out, 16, "Open", 0), 7);
    EXPECT_EQ(tkTryTranslateWideStrW(language.index(), out, 16, L"Open", 0), 7);
    EXPECT_EQ(tkTranslateWideStrW(language.index(), out, 16, L"\u2715", 0), 2);
    char* compat = nullptr;
    ASSERT_NE(tkTranslateStrCompat(language.index(), "Open", &compat), nullptr);
    EXPECT_EQ(FreeBuffer(compat), 1);
    wchar_t* compatW = nullptr;
    ASSERT_NE(tkTranslateStrCompatW(language.index(), L"Open", &compatW), nullptr);
    EXPECT_EQ(FreeBuffer(compatW), 1);
  }
  EXPECT_EQ(GetModuleHandleW(L"user32.dll"), nullptr) << "loaded by the string calls";

  EXPECT_EQ(tkSetTextDirection(nullptr, 0), 0);
  EXPECT_NE(GetModuleHandleW(L"user32.dll"), nullptr) << "not loaded by the first window call";
}
