// Pseudo-translations keep what the program and the library rely on and
// pass every check the language-file checker makes of a translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placeholders.h"
#include "pseudo.h"
#include "quality.h"
#include "utf8.h"

namespace {

// Checks PseudoTranslate in three ways: rules that must hold for each of these texts in both
// directions, exact bytes for a few short cases, and a text with zero bytes inside. The helpers
// pull out of key and result the parts that must be equal, so the first test needs no expected
// strings. A text added here is put through all of those rules.
const char* const kTexts[] = {
    "&Open archive...\tCtrl+O",
    "E&xit\tAlt+F4",
    "%d of %d archives are up to date.",
    "%s",
    "100%",
    "Saving & loading: 100%% && \"%-8.3s\" done",
    "Archive &name:",
    "Read the <a>user guide</a> or <A HREF=\"https://example.org\">the site</a>!",
    "Archives older than one year\nare moved to the cold store.",
    "Windows line\r\nends\r\n",
    "  Indented, with a trailing space ",
    "\n\nafter blank lines",
    "Archive settings \xE2\x80\x93 tolka2 sample",
    "Why?!",
    "\xE2\x80\xA6",
    "OK",
    "&",
    "x&",
    "Tab at the end\t",
    "Tab\tin\tthe middle",
    "&%d %s",
    "&%%d done",
    "Read the &<a href=\"https://example.org/licence\">licence</a>",
    "&\xC3\x96" "ffnen",
    "& then a space",
};

// Collects each piece from '<' through the next '>', in order: "<a>user guide</a>" gives "<a>" and
// "</a>". It counts on each '<' being closed, as in the texts above.
std::vector<std::string> Tags(const std::string& text) {
  std::vector<std::string> tags;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
    tags.push_back(text.substr(at, text.find('>', at) - at + 1));
  return tags;
}

size_t Count(const std::string& text, char c) {
  size_t n = 0;
  for (char x : text) n += x == c ? 1 : 0;
  return n;
}

// Returns the first tab and what follows it on that line, such as "\tAlt+F4". With no line break
// after it, the count is larger than what is left and substr stops at the end.
std::string AfterTab(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab, text.find('\n', tab) - tab);
}

TEST(Pseudo, KeepsWhatTheProgramReliesOnAndPassesTheChecker) {
  for (bool rightToLeft : {false, true}) {
    for (const char* text : kTexts) {
      std::string key = text;
      std::string pseudo = tkpseudo::PseudoTranslate(key, {rightToLeft});
      SCOPED_TRACE(key + " -> " + pseudo);
      EXPECT_EQ(tkcheck::FirstIllFormed(pseudo), std::string::npos);
      EXPECT_EQ(Count(pseudo, '%'), Count(key, '%'));  // the library's guard
      EXPECT_TRUE(tklang::SamePlaceholders(key, pseudo));
      EXPECT_EQ(tkcheck::CountMnemonics(pseudo), tkcheck::CountMnemonics(key));
      EXPECT_EQ(Count(pseudo, '&'), Count(key, '&'));
      EXPECT_EQ(Count(pseudo, '\n'), Count(key, '\n'));
      EXPECT_EQ(Count(pseudo, '\r'), Count(key, '\r'));
      EXPECT_EQ(AfterTab(pseudo), AfterTab(key));
      EXPECT_EQ(Tags(pseudo), Tags(key));
      // With all four switches on, a single finding for any text fails the test.
      const bool all[4] = {true, true, true, true};
      for (const tkcheck::CQualityFinding& finding : tkcheck::CheckQuality(key, pseudo, all))
        ADD_FAILURE() << finding.message;
      // Holds even where no letter is accented, as the brackets alone add two bytes: the lone
      // ellipsis becomes "[]" and the ellipsis.
      EXPECT_GT(pseudo.size(), key.size());
      EXPECT_EQ(tkpseudo::PseudoTranslate(key, {rightToLeft}), pseudo);  // deterministic
    }
  }
}

TEST(Pseudo, WhatItLooksLike) {
  // The tildes are (letters + 2) / 3, where spaces count and placeholders don't: "%d of %d" has
  // four, so (4 + 2) / 3 = 2. A marker and its letter count as one, which makes twelve in "&Open
  // archive" and four tildes.
  struct {
    const char* key;
    bool rightToLeft;
    const char* pseudo;
  } const cases[] = {
      {"&Open archive...\tCtrl+O", false, "[&O\xC3\xBE\xC3\xA9\xC3\xB1 \xC3\xA5\xC5\x95\xC3\xA7\xC4\xA5\xC3\xAE\xE1\xB9\xBD\xC3\xA9~~~~]...\tCtrl+O"},
      {"%d of %d", false, "[%d \xC3\xB6\xC6\x92 %d~~]"},
      {"a\nb", false, "[\xC3\xA5~]\n[\xC6\x80~]"},
      {"Go!", true, "\xE2\x80\xAE[\xC4\x9C\xC3\xB6~]\xE2\x80\xAC!\xE2\x80\x8F"},
      {"%d left", true, "\xE2\x80\xAE[\xE2\x80\xAC%d\xE2\x80\xAE \xC4\xBA\xC3\xA9\xC6\x92\xC5\xA7~~]\xE2\x80\xAC"},
  };
  for (const auto& c : cases) EXPECT_EQ(tkpseudo::PseudoTranslate(c.key, {c.rightToLeft}), c.pseudo) << c.key;
}

// A file dialog's filter: the pieces after the first zero are patterns the
// dialog matches file names with.
TEST(Pseudo, LeavesThePiecesAfterTheFirstZeroAsTheyAre) {
  // The length is given because a plain C string would end at the first zero: 18 + 1 + 5 + 1 + 3 +
  // 1 + 3 + 2 = 34.
  const std::string filter("Text files (*.txt)\0*.txt\0All\0*.*\0\0", 34);
  const std::string pseudo = tkpseudo::PseudoTranslate(filter, {});
  const size_t zero = pseudo.find('\0');
  // Stops the test here, since substr would throw if the zero were not found.
  ASSERT_NE(zero, std::string::npos);
  EXPECT_EQ(pseudo.substr(zero), filter.substr(filter.find('\0')));
  EXPECT_EQ(pseudo.substr(0, zero), tkpseudo::PseudoTranslate("Text files (*.txt)", {}));
}

}  // namespace
