// A language taken for right to left from its translations: most of their
// letters in a right-to-left script, with the reason in words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit_language.h"

namespace {

struct CCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> translations;
  bool rightToLeft;
  std::string reason;
};

// In "hebrew", 9 of 11 letters are Hebrew, the others being OK: 82%. In "a_hebrew_minority" it is
// 1 of 16, or 6%. The 2 Thaana and 3 N'Ko letters count together for 100%, but the reason names
// the script with more of them. The d of %d must not count as a letter, or
// "arabic_with_digits_and_marks" would fall below 100%. The literals in "german" are split because
// an f straight after a hex escape would be read as part of it.
const CCase kCases[] = {
    {"hebrew", {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "&\xD7\x90\xD7\x99\xD7\xA9\xD7\x95\xD7\xA8 (OK)"}, true,
     "right to left: 82% of the letters of its translations are Hebrew"},
    {"arabic_with_digits_and_marks", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 123 %d", "\xD8\xAD\xD9\x90\xD9\x81\xD8\xB8"}, true,
     "right to left: 100% of the letters of its translations are Arabic"},
    {"thaana_and_nko", {"\xDE\x80\xDE\x81", "\xDF\x8A\xDF\x8B\xDF\x8C"}, true,
     "right to left: 100% of the letters of its translations are N'Ko"},
    {"syriac", {"\xDC\x90\xDC\x91"}, true, "right to left: 100% of the letters of its translations are Syriac"},
    {"german", {"Zuletzt gepr\xC3\xBC" "ft:", "&\xC3\x96" "ffnen"}, false,
     "left to right: 0% of the letters of its translations are in right-to-left scripts"},
    {"a_hebrew_minority", {"Archive \xD7\xA9", "Settings"}, false,
     "left to right: 6% of the letters of its translations are in right-to-left scripts"},
    {"no_letters", {"", "123 %d", "\xE2\x80\x94 ..."}, false, "left to right: its translations have no letters"},
};

class Direction : public ::testing::TestWithParam<CCase> {};

TEST_P(Direction, IsTakenFromTheTranslations) {
  const CCase& c = GetParam();
  tklang::CLanguageFile file;
  for (const std::string& value : c.translations) {
    tklang::CEntry entry;
    // One key serves for all entries, as the cases differ only in their values.
    entry.pair.key = "key";
    entry.pair.value = value;
    file.entries.push_back(entry);
  }
  tkfit::CFitLanguage language;
  tkfit::DetectDirection(file, language);
  EXPECT_EQ(language.rightToLeft, c.rightToLeft);
  // Compares the whole sentence, so a change to its wording or rounding must be made in the cases
  // too.
  EXPECT_EQ(language.rtlReason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Languages, Direction, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CCase>& info) { return std::string(info.param.name); });

}  // namespace
