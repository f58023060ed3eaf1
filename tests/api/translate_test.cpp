// Translating one built-in string into the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "language_file.h"

using tktest::LoadedLanguage;
using tktest::Printable;
using tktest::TranslateW;
using tktest::WString;

namespace {

constexpr tkWideChar kUntouched = 0x7777;

struct Output {
  tkWideChar units[64];
  Output() {
    for (auto& unit : units) unit = kUntouched;
  }
  WString Text(int n) const { return WString(units, static_cast<size_t>(n)); }
};

const char kLanguage[] =
    "// German\n"
    "\"Open\" = \"Öffnen\"\n"
    "\"%d files\" = \"%d Dateien\"\n"
    "\"%s of %s\" = \"%s von %s\"\n"
    "\"%s to %s\" = \"%s nach\"\n"            // one placeholder lost
    "\"100%%\" = \"100 %%\"\n"
    "\"50%%\" = \"50 %\"\n"                   // a doubled percent counts two
    "\"Reorder %1 %2\" = \"%2 then %1\"\n"
    "\"a%\\0%%\" = \"cut%\"\n"               // key with an embedded zero
    "\"Empty\" = \"\"\n"
    "\"Empty%\" = \"\"\n"
    "\"Range \xE2\x80\x93 end\" = \"Bereich \xE2\x80\x93 Ende\"\n"
    "\"Smile\" = \"\xF0\x9F\x98\x80!\"\n"
    "\"Broken\" = \"a\xFF" "b\"\n"
    "\"Long\" = \"0123456789\"\n";

class TranslateString : public testing::Test {
 protected:
  LoadedLanguage language_{kLanguage};
  int index() const { return language_.index(); }
};

}  // namespace

TEST_F(TranslateString, TranslationIsWrittenWithItsTerminatorAndCounted) {
  Output out;
  EXPECT_EQ(tkTranslateStrW(index(), out.units, 64, "Open", 0), 7);
  EXPECT_EQ(out.Text(7), WString(TKW("Öffnen"), 7));
  Output tried;
  EXPECT_EQ(tkTryTranslateStrW(index(), tried.units, 64, "Open", 0), 7);
  EXPECT_EQ(tried.Text(8), WString(TKW("Öffnen\0\x7777"), 8));
}

TEST_F(TranslateString, BuiltInStringWithoutEntryIsConvertedFromTheAnsiCodePage) {
  Output out;
  EXPECT_EQ(tkTranslateStrW(index(), out.units, 64, "Caf\xE9 \x80", 0), 7);
  EXPECT_EQ(out.Text(7), WString(TKW("Café €"), 7));
  Output tried;
  EXPECT_EQ(tkTryTranslateStrW(index(), tried.units, 64, "Caf\xE9 \x80", 0), 0);
  EXPECT_EQ(tried.Text(7), out.Text(7)) << "the buffer is written all the same";
}

TEST_F(TranslateString, PlaceholderGuardComparesOnlyTheNumberOfPercentSigns) {
  struct Case {
    const char* source;
    const tkWideChar* expected;
    bool translated;
  };
  const Case cases[] = {
      {"%d files", TKW("%d Dateien"), true},
      {"%s of %s", TKW("%s von %s"), true},
      {"Reorder %1 %2", TKW("%2 then %1"), true},  // same count, another order
      {"%s to %s", TKW("%s to %s"), false},        // a sign lost: the built-in string
      {"100%%", TKW("100 %%"), true},
      {"50%%", TKW("50%%"), false},                // %% counts two, "50 %" has one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(TranslateW(index(), c.source), WString(c.expected));
    Output out;
    EXPECT_EQ(tkTryTranslateStrW(index(), out.units, 64, c.source, 0) > 0, c.translated);
  }
}

TEST_F(TranslateString, PercentSignsAfterAnEmbeddedZeroAreNotCounted) {
  // The key runs through the zero; the guard stops at it: one sign each.
  const char source[] = "a%\0%%";
  Output out;
  EXPECT_EQ(tkTryTranslateStrW(index(), out.units, 64, source, sizeof source), 5);
  EXPECT_EQ(out.Text(5), WString(TKW("cut%"), 5));
}

TEST_F(TranslateString, SourceBytesSelectTheKey) {
  Output whole, zero;
  EXPECT_EQ(tkTranslateStrW(index(), whole.units, 64, "Open", 5), 7);
  EXPECT_EQ(tkTranslateStrW(index(), zero.units, 64, "Open", 0), 7);
  EXPECT_EQ(whole.Text(7), zero.Text(7));
  // Without the terminator nothing matches; exactly those bytes are
  // converted, and no terminator is written.
  Output cut;
  EXPECT_EQ(tkTranslateStrW(index(), cut.units, 64, "Open", 4), 4);
  EXPECT_EQ(cut.Text(5), WString(TKW("Open\x7777"), 5));
  EXPECT_EQ(tkTryTranslateStrW(index(), cut.units, 64, "Open", 4), 0);
  // A negative count has no key copy: nothing is found and nothing converted.
  Output negative;
  EXPECT_EQ(tkTranslateStrW(index(), negative.units, 64, "Open", -3), 0);
  EXPECT_EQ(negative.units[0], kUntouched);
}

TEST_F(TranslateString, RefusedArgumentsLeaveTheOutputUntouched) {
  Output out;
  EXPECT_EQ(tkTranslateStrW(index(), out.units, 0, "Open", 0), 0);
  EXPECT_EQ(tkTranslateStrW(index(), out.units, -1, "Open", 0), 0);
  EXPECT_EQ(tkTranslateStrW(index(), nullptr, 64, "Open", 0), 0);
  EXPECT_EQ(tkTranslateStrW(index(), out.units, 64, nullptr, 0), 0);
  EXPECT_EQ(tkTryTranslateStrW(index(), out.units, 0, "Open", 0), 0);
  for (int bad : {-1, index() + 1, 0x7FFFFFFF}) {
    EXPECT_EQ(tkTranslateStrW(bad, out.units, 64, "Open", 0), 0);
    EXPECT_EQ(tkTryTranslateStrW(bad, out.units, 64, "Open", 0), 0);
  }
  EXPECT_EQ(out.units[0], kUntouched);
}

TEST_F(TranslateString, ReleasedLanguageTranslatesNothing) {
  LoadedLanguage other("\"Open\"=\"Ouvrir\"", "fr.lang");
  int released;
  {
    LoadedLanguage gone("\"Open\"=\"Abrir\"", "es.lang");
    released = gone.index();
    EXPECT_EQ(TranslateW(released, "Open"), TKW("Abrir"));
  }
  Output out;
  EXPECT_EQ(tkTranslateStrW(released, out.units, 64, "Open", 0), 0);
  EXPECT_EQ(out.units[0], kUntouched);
  EXPECT_EQ(TranslateW(other.index(), "Open"), TKW("Ouvrir"));
}

TEST_F(TranslateString, TranslationThatDoesNotFitGivesNoPositiveCount) {
  Output out;
  // "0123456789" needs 11 units.
  EXPECT_EQ(tkTryTranslateStrW(index(), out.units, 10, "Long", 0), 0);
  EXPECT_EQ(tkTranslateStrW(index(), out.units, 10, "Long", 0), 0);
  EXPECT_EQ(tkTryTranslateStrW(index(), out.units, 11, "Long", 0), 11);
  // The built-in string does not fit either.
  EXPECT_EQ(tkTranslateStrW(index(), out.units, 3, "Nothing here", 0), 0);
}

// An empty translation is no translation: both calls give what a text
// without an entry gives, whatever the buffer held before.
TEST_F(TranslateString, EmptyTranslationGivesTheBuiltInStringAsAMissingEntryDoes) {
  for (tkWideChar stale : {tkWideChar(0), tkWideChar('%'), kUntouched}) {
    for (const char* source : {"Empty", "Empty%"}) {
      SCOPED_TRACE(source);
      const int expected = static_cast<int>(std::strlen(source)) + 1;
      Output out;
      for (auto& unit : out.units) unit = stale;
      EXPECT_EQ(tkTranslateStrW(index(), out.units, 64, source, 0), expected);
      EXPECT_EQ(tktest::Printable(out.units, static_cast<size_t>(expected)),
                tktest::Printable(WString(source, source + expected)));
      for (auto& unit : out.units) unit = stale;
      EXPECT_EQ(tkTryTranslateStrW(index(), out.units, 64, source, 0), 0);
      EXPECT_EQ(tktest::Printable(out.units, static_cast<size_t>(expected)),
                tktest::Printable(WString(source, source + expected)));
    }
  }
}

TEST_F(TranslateString, TextsAreConvertedFromUtf8) {
  EXPECT_EQ(TranslateW(index(), "Range \x96 end"), TKW("Bereich \x2013 Ende"));
  EXPECT_EQ(TranslateW(index(), "Range \xE2\x80\x93 end"), TKW("Range \x00E2\x20AC\x201C end"))
      << "a key's en dash is the host's single byte 0x96";
  EXPECT_EQ(TranslateW(index(), "Smile"), WString(TKW("\xD83D\xDE00!")));
  EXPECT_EQ(TranslateW(index(), "Broken"), TKW("a\xFFFD" "b"));
}

// A value that ends in a cut-off sequence converts without its stored zero
// under Wine (and on the stand-in, which converts as Wine does); what the
// caller gets still ends with a zero unit, and the guard counts the percent
// signs that the conversion left.
TEST(TranslateStringTerminator, ATranslationEndsWithAZeroUnitInsideTheCount) {
  LoadedLanguage language("\"k\" = \"ab\xE0\"\n\"p%\" = \"\xF0%\"\n");
  Output out;
  EXPECT_EQ(tkTranslateStrW(language.index(), out.units, 64, "k", 0), 4);
  EXPECT_EQ(out.Text(5), WString(TKW("ab\xFFFD\0\x7777"), 5));
  Output exact;
  EXPECT_EQ(tkTryTranslateStrW(language.index(), exact.units, 4, "k", 0), 4);
  EXPECT_EQ(exact.Text(4), WString(TKW("ab\xFFFD\0"), 4));
  // Without room for the zero the translation does not fit.
  Output small;
  EXPECT_EQ(tkTryTranslateStrW(language.index(), small.units, 3, "k", 0), 0);
  EXPECT_EQ(tkTranslateStrW(language.index(), small.units, 3, "k", 0), 0);
  // The cut-off sequence took the percent sign with it.
  Output guarded;
  EXPECT_EQ(tkTranslateStrW(language.index(), guarded.units, 64, "p%", 0), 3);
  EXPECT_EQ(guarded.Text(3), WString(TKW("p%\0"), 3));
  EXPECT_EQ(tkTryTranslateStrW(language.index(), guarded.units, 64, "p%", 0), 0);
}
