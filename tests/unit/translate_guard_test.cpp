// The placeholder guard on translations whose bytes are unusual: an embedded
// zero ends the count of the translation's % signs, and ill-formed UTF-8
// next to a % sign leaves the sign counted.
#include <gtest/gtest.h>

#include <string>

#include "language_file.h"

using tktest::LoadedLanguage;
using tktest::WString;

namespace {

struct GuardCase {
  const char* name;
  const char* key;
  WString expected;  // what tkTranslateStrW writes, terminator dropped
  bool translated;
};

class TranslationGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(TranslationGuard, CountsTheSignsTheConvertedTranslationShows) {
  static const char kFile[] =
      "\"no sign\" = \"a\\0%\"\n"          // the sign after the zero is not counted
      "\"one %\" = \"b\\0%\"\n"            // ... so this one has none
      "\"two %%\" = \"%c\\0%\"\n"          // one before the zero
      "\"lead %\" = \"\xE2%\"\n"           // a cut sequence, then a sign
      "\"high %\" = \"\xF0\x9F\x98\x80%\"\n";
  LoadedLanguage language(std::string(kFile, sizeof kFile - 1));
  const GuardCase& c = GetParam();
  tkWideChar out[64];
  int units = tkTryTranslateStrW(language.index(), out, 64, c.key, 0);
  EXPECT_EQ(units > 0, c.translated);
  EXPECT_EQ(tktest::TranslateW(language.index(), c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, TranslationGuard,
    testing::Values(GuardCase{"zero_hides_a_sign", "no sign", WString(TKW("a\0%"), 3), true},
                    GuardCase{"zero_hides_the_only_sign", "one %", WString(TKW("one %")), false},
                    GuardCase{"sign_before_the_zero", "two %%", WString(TKW("two %%")), false},
                    GuardCase{"sign_after_a_cut_sequence", "lead %", WString(TKW("\uFFFD%")), true},
                    GuardCase{"sign_after_a_surrogate_pair", "high %", WString(TKW("\U0001F600%")), true}),
    [](const testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

}  // namespace
