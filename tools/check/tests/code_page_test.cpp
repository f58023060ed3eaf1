// The characters a host in a code page can pass, found with the conversion
// functions the library uses.
#include <gtest/gtest.h>

#include "code_page.h"

namespace {

using tktext::CCodePage;

TEST(CodePage, WesternPageHasItsCharactersAndNoLookAlikes) {
  ASSERT_TRUE(CCodePage::Supported(1252));
  CCodePage page(1252);
  for (const char* present : {"\xE2\x80\x99", "\xE2\x80\xA6", "\xC2\xA9", "\xC3\xA9", "\xC3\xBC", "\xE2\x80\x93",
                              "\xE2\x82\xAC", "\xC5\xB8", "\xC2\x81" /* U+0081, the byte 0x81 */}) {
    EXPECT_TRUE(page.Has(present)) << present;
  }
  // U+0100 and U+2212 convert to look-alikes ('A', '-') on Windows.
  for (const char* absent : {"\xC4\x80", "\xE2\x88\x92", "\xCE\xA9", "\xD0\x96", "\xF0\x9F\x98\x80", "?"}) {
    EXPECT_EQ(page.Has(absent), std::string(absent) == "?") << absent;
  }
  EXPECT_EQ(page.FirstMissing("Caf\xC3\xA9 \xCE\xA9 \xD0\x96"), 6u);
  EXPECT_EQ(page.FirstMissing("Don\xE2\x80\x99t"), std::string_view::npos);
  EXPECT_EQ(page.FirstMissing("ab\xE9"), 2u);  // no UTF-8 character
  EXPECT_EQ(page.Decode("\x96\x92\xE9"), "\xE2\x80\x93\xE2\x80\x99\xC3\xA9");
  EXPECT_EQ(page.Encode("Don\xE2\x80\x99t \xE2\x80\x93 caf\xC3\xA9"), "Don\x92t \x96 caf\xE9");
  EXPECT_EQ(page.Encode("Caf\xC3\xA9 \xCE\xA9"), "");
}

TEST(CodePage, OnlyRealPagesWithAsciiAreSupported) {
  EXPECT_FALSE(CCodePage::Supported(0));  // the machine's own page, not a page
  EXPECT_FALSE(CCodePage::Supported(1));
  EXPECT_FALSE(CCodePage::Supported(37));  // EBCDIC: no ANSI code page
  EXPECT_FALSE(CCodePage::Supported(12345));
#ifdef _WIN32
  ASSERT_TRUE(CCodePage::Supported(1251));
  CCodePage cyrillic(1251);
  EXPECT_TRUE(cyrillic.Has("\xD0\x96"));
  EXPECT_FALSE(cyrillic.Has("\xC3\xA9"));
  EXPECT_EQ(cyrillic.Decode("\x96"), "\xE2\x80\x93");
  ASSERT_TRUE(CCodePage::Supported(932));
  EXPECT_TRUE(CCodePage(932).Has("\xE3\x81\x82"));  // U+3042, two bytes in 932
  EXPECT_NE(CCodePage(932).Decode("\x96"), "\xE2\x80\x93");
#else
  EXPECT_FALSE(CCodePage::Supported(1251));  // the stand-in converts with 1252 only
#endif
}

}  // namespace
