// Translating a UTF-16 built-in string into the caller's buffer: found by its
// UTF-8 form, or by its ANSI bytes when it converts exactly, and never by a
// lossy ANSI form that belongs to another text.
#include <gtest/gtest.h>

#include <string>

#include "language_file.h"

using tktest::LoadedLanguage;
using tktest::Printable;
using tktest::WString;

namespace {

constexpr tkWideChar kUntouched = 0x7777;

const char kLanguage[] =
    "\"Open\" = \"\xC3\x96" "ffnen\"\n"
    "\"Caf\xC3\xA9\" = \"Kaffee\"\n"                      // a UTF-8 key in the code page
    "\"Raw \x92 quote\" = \"Roh\"\n"                      // a key of raw 1252 bytes
    "\"Range \xE2\x80\x93 end\" = \"Bereich \xE2\x80\x93 Ende\"\n"
    "\"\xE2\x89\xA5" "2 GB\" = \"ab 2 GB\"\n"            // outside the code page
    "\"\xE2\x9C\x95 Close\" = \"\xE2\x9C\x95 Schlie\xC3\x9F" "en\"\n"
    "\"\xE2\x89\xA5 \xE2\x80\x93 both\" = \"beide\"\n"    // outside, with an en dash
    "\"Smile \xF0\x9F\x98\x80\" = \"L\xC3\xA4" "cheln\"\n"
    "\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\" = \"Hallo\"\n"
    // What lossy forms of the texts below would find.
    "\"?\" = \"X\"\n"
    "\"+\" = \"Y\"\n"
    "\"-\" = \"Z\"\n"
    "\"? Close\" = \"wrong\"\n"
    "\"\xEF\xBF\xBD\" = \"replacement\"\n"
    "\"%d files\" = \"%d Dateien\"\n"
    "\"%s to %s\" = \"%s nach\"\n"                        // a placeholder lost
    "\"a%\\0%%\" = \"cut%\"\n"
    "\"Long\" = \"0123456789\"\n"
    "\"Empty\" = \"\"\n";

struct WideCase {
  const char* name;
  WString source;  // without the terminator
  int sourceUnits;
  WString expected;  // what tkTranslateWideStrW writes, terminator dropped
  bool translated;
  // The same text as an 8-bit built-in string, when it converts exactly:
  // tkTranslateStrW gives the same.
  const char* ansi;
};

void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }

#define UNITS(literal) WString(TKW(literal), sizeof(TKW(literal)) / sizeof(tkWideChar) - 1)

const WideCase kCases[] = {
    {"ascii", TKW("Open"), 0, TKW("\u00D6ffnen"), true, "Open"},
    {"utf8_key_in_the_code_page", TKW("Caf\u00E9"), 0, TKW("Kaffee"), true, "Caf\xE9"},
    {"ansi_bytes_key", TKW("Raw \u2019 quote"), 0, TKW("Roh"), true, "Raw \x92 quote"},
    {"en_dash", TKW("Range \u2013 end"), 0, TKW("Bereich \u2013 Ende"), true, "Range \x96 end"},
    {"greater_or_equal", TKW("\u22652 GB"), 0, TKW("ab 2 GB"), true, nullptr},
    {"multiplication_x", TKW("\u2715 Close"), 0, TKW("\u2715 Schlie\u00DFen"), true, nullptr},
    {"outside_with_en_dash", TKW("\u2265 \u2013 both"), 0, TKW("beide"), true, nullptr},
    {"surrogate_pair", TKW("Smile \U0001F600"), 0, TKW("L\u00E4cheln"), true, nullptr},
    {"cyrillic", TKW("\u041F\u0440\u0438\u0432\u0435\u0442"), 0, TKW("Hallo"), true, nullptr},
    // Lossy forms find nothing: the built-in string itself comes back.
    {"x_is_not_a_question_mark", TKW("\u2715"), 0, TKW("\u2715"), false, nullptr},
    {"triangle_is_not_a_question_mark", TKW("\u25BC Close"), 0, TKW("\u25BC Close"), false, nullptr},
    {"full_width_plus_is_not_plus", TKW("\uFF0B"), 0, TKW("\uFF0B"), false, nullptr},
    {"non_breaking_hyphen_is_not_hyphen", TKW("\u2011"), 0, TKW("\u2011"), false, nullptr},
    {"lone_surrogate_is_not_replacement", TKW("\xD800"), 0, TKW("\xD800"), false, nullptr},
    {"question_mark_itself", TKW("?"), 0, TKW("X"), true, "?"},
    // The placeholder guard and the count.
    {"guard_accepts", TKW("%d files"), 0, TKW("%d Dateien"), true, "%d files"},
    {"guard_rejects", TKW("%s to %s"), 0, TKW("%s to %s"), false, "%s to %s"},
    {"embedded_zero", UNITS("a%\0%%"), 6, TKW("cut%"), true, nullptr},
    {"count_through_terminator", TKW("Open"), 5, TKW("\u00D6ffnen"), true, "Open"},
    {"empty_translation", TKW("Empty"), 0, TKW("Empty"), false, "Empty"},
    {"no_entry", TKW("Close \u2715"), 0, TKW("Close \u2715"), false, nullptr},
};

class WideString : public testing::TestWithParam<WideCase> {
 protected:
  static void SetUpTestSuite() { language_ = new LoadedLanguage(kLanguage); }
  static void TearDownTestSuite() {
    delete language_;
    language_ = nullptr;
  }
  static LoadedLanguage* language_;
};

LoadedLanguage* WideString::language_ = nullptr;

TEST_P(WideString, IsTranslatedOnlyByItsOwnKey) {
  const WideCase& c = GetParam();
  const int index = language_->index();
  const WString source = c.source + tkWideChar(0);
  const int written = static_cast<int>(c.expected.size()) + 1;
  tkWideChar out[64];
  for (auto& unit : out) unit = kUntouched;
  EXPECT_EQ(tkTranslateWideStrW(index, out, 64, source.c_str(), c.sourceUnits), written);
  EXPECT_EQ(Printable(out, static_cast<size_t>(written)), Printable(c.expected + tkWideChar(0)));
  EXPECT_EQ(out[written], kUntouched);
  tkWideChar tried[64];
  EXPECT_EQ(tkTryTranslateWideStrW(index, tried, 64, source.c_str(), c.sourceUnits), c.translated ? written : 0);
  EXPECT_EQ(Printable(tried, static_cast<size_t>(written)), Printable(out, static_cast<size_t>(written)))
      << "the buffer is written all the same";
  if (c.ansi != nullptr) {
    tkWideChar narrow[64];
    EXPECT_EQ(tkTranslateStrW(index, narrow, 64, c.ansi, c.sourceUnits), written);
    EXPECT_EQ(Printable(narrow, static_cast<size_t>(written)), Printable(out, static_cast<size_t>(written)));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, WideString, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

class WideStringCalls : public testing::Test {
 protected:
  LoadedLanguage language_{kLanguage};
  int index() const { return language_.index(); }
};

TEST_F(WideStringCalls, ACountWithoutTheTerminatorMatchesNothingAndCopiesExactlyThoseUnits) {
  tkWideChar out[16];
  for (auto& unit : out) unit = kUntouched;
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 16, TKW("Open"), 4), 4);
  EXPECT_EQ(Printable(out, 5), Printable(WString(TKW("Open\x7777"))));
  EXPECT_EQ(tkTryTranslateWideStrW(index(), out, 16, TKW("\u22652 GB"), 5), 0);
}

TEST_F(WideStringCalls, ResultsThatDoNotFitGiveZero) {
  tkWideChar out[16];
  // "0123456789" needs 11 units.
  EXPECT_EQ(tkTryTranslateWideStrW(index(), out, 10, TKW("Long"), 0), 0);
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 10, TKW("Long"), 0), 0);
  EXPECT_EQ(tkTryTranslateWideStrW(index(), out, 11, TKW("Long"), 0), 11);
  // The built-in string does not fit either: nothing of it is written.
  for (auto& unit : out) unit = kUntouched;
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 3, TKW("Nothing \u2715"), 0), 0);
  EXPECT_EQ(out[0], kUntouched);
  // Exactly room for it.
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 3, TKW("\u2715\u2715"), 0), 3);
  EXPECT_EQ(Printable(out, 3), Printable(WString(TKW("\u2715\u2715"), 3)));
}

TEST_F(WideStringCalls, RefusedArgumentsLeaveTheOutputUntouched) {
  tkWideChar out[16];
  for (auto& unit : out) unit = kUntouched;
  const tkWideChar* open = TKW("Open");
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 0, open, 0), 0);
  EXPECT_EQ(tkTranslateWideStrW(index(), out, -1, open, 0), 0);
  EXPECT_EQ(tkTranslateWideStrW(index(), nullptr, 16, open, 0), 0);
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 16, nullptr, 0), 0);
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 16, open, -3), 0);
  EXPECT_EQ(tkTryTranslateWideStrW(index(), out, 16, open, -3), 0);
  int released;
  {
    LoadedLanguage gone("\"Open\"=\"Abrir\"", "es.lang");
    released = gone.index();
  }
  for (int bad : {-1, index() + 5, 0x7FFFFFFF, released}) {
    EXPECT_EQ(tkTranslateWideStrW(bad, out, 16, open, 0), 0);
    EXPECT_EQ(tkTryTranslateWideStrW(bad, out, 16, open, 0), 0);
  }
  EXPECT_EQ(out[0], kUntouched);
}

}  // namespace
