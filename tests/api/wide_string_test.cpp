// Translating a UTF-16 built-in string into the caller's buffer: found by its
// UTF-8 form, or by its ANSI bytes when it converts exactly, and never by a
// lossy ANSI form that belongs to another text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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
    "\"Empty\" = \"\"\n"
    // Texts about the edges of the blocks that the calls read a text in.
    "\"abcdefghijklmno\" = \"fifteen\"\n"
    "\"abcdefghijklmnop\" = \"sixteen\"\n"
    "\"abcdefghijklmnopq\" = \"seventeen\"\n"
    "\"abcdefghijklmnop\xF0\x9F\x98\x80\" = \"pair after a block\"\n"
    "\"abcdefghijklmno\xF0\x9F\x98\x80\" = \"pair across blocks\"\n"
    "\"abcdefghijklmno\xEF\xBF\xBD\" = \"wrong\"\n"
    "\"abcdefghijklmnop\xEF\xBF\xBD\" = \"wrong\"\n"
    "\"abcdefghijklmno\xE8\x80\x80\" = \"eight thousand\"\n"
    "\"abcdefghijklmnop\xC3\xBF\" = \"y\"\n"
    "\"abcdefghijklmnop\xE2\x80\x93\" = \"dash\"\n"
    "\"abcdefghijklmno%\\0%x\" = \"cut%\"\n";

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
    // About the edges of the blocks a text is read in.
    {"block_less_one", TKW("abcdefghijklmno"), 0, TKW("fifteen"), true, "abcdefghijklmno"},
    {"one_block", TKW("abcdefghijklmnop"), 0, TKW("sixteen"), true, "abcdefghijklmnop"},
    {"block_and_one", TKW("abcdefghijklmnopq"), 0, TKW("seventeen"), true, "abcdefghijklmnopq"},
    {"block_counted", TKW("abcdefghijklmnop"), 17, TKW("sixteen"), true, "abcdefghijklmnop"},
    {"pair_after_a_block", TKW("abcdefghijklmnop\U0001F600"), 0, TKW("pair after a block"), true, nullptr},
    {"pair_across_blocks", TKW("abcdefghijklmno\U0001F600"), 0, TKW("pair across blocks"), true, nullptr},
    {"lone_high_at_a_block_end", TKW("abcdefghijklmno\xD800"), 0, TKW("abcdefghijklmno\xD800"), false, nullptr},
    {"lone_low_after_a_block", TKW("abcdefghijklmnop\xDC00"), 0, TKW("abcdefghijklmnop\xDC00"), false, nullptr},
    {"sign_bit_at_a_block_end", TKW("abcdefghijklmno\u8000"), 0, TKW("eight thousand"), true, nullptr},
    {"latin1_after_a_block", TKW("abcdefghijklmnop\u00FF"), 0, TKW("y"), true, "abcdefghijklmnop\xFF"},
    {"en_dash_after_a_block", TKW("abcdefghijklmnop\u2013"), 0, TKW("dash"), true, "abcdefghijklmnop\x96"},
    {"zero_after_a_block", UNITS("abcdefghijklmno%\0%x"), 20, TKW("cut%"), true, nullptr},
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

// A % sign at each place of the first blocks: the guard counts it wherever
// it stands, and a % after an embedded zero is not counted.
TEST(WideStringGuard, CountsAPercentSignAtEachPlace) {
  std::string file;
  std::vector<WString> sources;
  for (size_t at = 0; at < 34; ++at) {
    std::string key(36, 'k');
    key[at] = '%';
    key[34] = static_cast<char>('A' + at / 26);  // each key its own
    key[35] = static_cast<char>('A' + at % 26);
    file += "\"" + key + "\" = \"" + std::to_string(at) + "%\"\n";
    sources.emplace_back(key.begin(), key.end());
  }
  file += "\"kkkkkkkkkkkkkkkkkkkk\" = \"no sign%\"\n";
  LoadedLanguage language(file);
  for (size_t at = 0; at < sources.size(); ++at) {
    SCOPED_TRACE("% at " + std::to_string(at));
    tkWideChar out[64];
    const std::string translation = std::to_string(at) + "%";
    EXPECT_EQ(tkTryTranslateWideStrW(language.index(), out, 64, sources[at].c_str(), 0),
              static_cast<int>(translation.size()) + 1);
    EXPECT_EQ(Printable(out, translation.size()), translation);
  }
  // The translation has a % that the text has only after its zero.
  WString cut(TKW("kkkkkkkkkkkkkkkkkkkk"));
  cut += tkWideChar(0);
  cut += TKW("%");
  tkWideChar out[64];
  EXPECT_EQ(tkTryTranslateWideStrW(language.index(), out, 64, cut.c_str(), 21), 0);
  EXPECT_EQ(tkTranslateWideStrW(language.index(), out, 64, cut.c_str(), 21), 21);
}

// Texts longer than those whose forms are made on the stack are found the
// same ways: by their ANSI bytes, by their UTF-8 form, not by a lossy form.
TEST(WideStringLong, IsFoundAsAShortTextIs) {
  const std::string filler(600, 'x');
  LoadedLanguage language("\"" + filler + "\" = \"ascii\"\n"
                          "\"Caf\xC3\xA9 " + filler + "\" = \"utf-8\"\n"
                          "\"\xE2\x89\xA5 " + filler + "\" = \"outside\"\n"
                          "\"? " + filler + "\" = \"lossy\"\n"
                          "\"% " + filler + "\" = \"no sign\"\n");
  const WString wideFiller(filler.begin(), filler.end());
  const struct {
    WString source;
    const char* translation;  // null: the built-in string comes back
  } cases[] = {
      {wideFiller, "ascii"},
      {TKW("Caf\u00E9 ") + wideFiller, "utf-8"},
      {TKW("\u2265 ") + wideFiller, "outside"},
      {TKW("\u2715 ") + wideFiller, nullptr},
      {TKW("% ") + wideFiller, nullptr},
      {TKW("\xD800 ") + wideFiller, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Printable(c.source.substr(0, 4)));
    std::vector<tkWideChar> out(1024, kUntouched);
    const int n = tkTranslateWideStrW(language.index(), out.data(), 1024, c.source.c_str(), 0);
    const WString expected = c.translation != nullptr ? WString(c.translation, c.translation + std::strlen(c.translation))
                                                      : c.source;
    EXPECT_EQ(n, static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(Printable(out.data(), expected.size() + 1), Printable(expected + tkWideChar(0)));
    EXPECT_EQ(tkTryTranslateWideStrW(language.index(), out.data(), 1024, c.source.c_str(), 0),
              c.translation != nullptr ? n : 0);
  }
}

TEST_F(WideStringCalls, ACountWithoutTheTerminatorMatchesNothingAndCopiesExactlyThoseUnits) {
  tkWideChar out[16];
  for (auto& unit : out) unit = kUntouched;
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 16, TKW("Open"), 4), 4);
  EXPECT_EQ(Printable(out, 5), Printable(WString(TKW("Open\x7777"))));
  EXPECT_EQ(tkTryTranslateWideStrW(index(), out, 16, TKW("\u22652 GB"), 5), 0);
  // A count that ends on a high surrogate, the last unit of a block.
  for (auto& unit : out) unit = kUntouched;
  EXPECT_EQ(tkTranslateWideStrW(index(), out, 16, TKW("abcdefghijklmno\xD800\xDE00"), 16), 16);
  EXPECT_EQ(Printable(out, 16), Printable(WString(TKW("abcdefghijklmno\xD800"))));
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
