// Built-in strings with non-ASCII characters against the keys of a UTF-8
// language file: the host's Windows-1252 bytes, the same texts as UTF-8
// bytes, and keys that hold raw 1252 bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "language_file.h"
#include "non_ascii_language.h"

using tktest::kNonAsciiLanguage;
using tktest::LoadedLanguage;
using tktest::Printable;
using tktest::WString;

namespace {

struct KeyCase {
  const char* name;
  std::string source;  // the host's bytes, without the terminator
  int sourceBytes;
  WString expected;  // what tkTranslateStrW writes, terminator dropped
  bool translated;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class NonAsciiKey : public testing::TestWithParam<KeyCase> {
 protected:
  static void SetUpTestSuite() { language_ = new LoadedLanguage(kNonAsciiLanguage); }
  static void TearDownTestSuite() {
    delete language_;
    language_ = nullptr;
  }
  static LoadedLanguage* language_;
};

LoadedLanguage* NonAsciiKey::language_ = nullptr;

TEST_P(NonAsciiKey, IsFoundInEitherFormOfTheText) {
  const KeyCase& c = GetParam();
  const int index = language_->index();
  std::string source = c.source + '\0';
  EXPECT_EQ(Printable(tktest::TranslateW(index, source.c_str(), c.sourceBytes)), Printable(c.expected));
  tkWideChar out[128];
  int units = tkTryTranslateStrW(index, out, 128, source.c_str(), c.sourceBytes);
  EXPECT_EQ(units > 0, c.translated);
  if (c.translated) {
    EXPECT_EQ(units, static_cast<int>(c.expected.size()) + 1) << "the terminator is written and counted";
  }
}

#define HOST(literal) std::string(literal, sizeof(literal) - 1)

const KeyCase kCases[] = {
    // Windows-1252 bytes against UTF-8 keys: found by the second look-up.
    {"apostrophe_1252", "Don\x92t save", 0, TKW("Nicht speichern"), true},
    {"ellipsis_1252", "Loading\x85", 0, TKW("Wird geladen\x2026"), true},
    {"copyright_1252", "Copyright \xA9 2026", 0, TKW("Urheberrecht \xA9 2026"), true},
    {"e_acute_1252", "Caf\xE9 mode", 0, TKW("Caf\xE9-Modus"), true},
    {"u_umlaut_and_sharp_s_1252", "Gr\xFC\xDF" "e", 0, TKW("Greetings"), true},
    {"en_dash_1252", "Range \x96 end", 0, TKW("Bereich \x2013 Ende"), true},
    {"en_dash_and_e_acute_1252", "Caf\xE9 \x96 menu", 0, TKW("Caf\xE9 \x2013 Men\xFC"), true},
    {"length_plus_one_given", "Don\x92t save", 11, TKW("Nicht speichern"), true},
    {"embedded_zero_1252", HOST("Caf\xE9\0x"), 7, TKW("zero inside"), true},
    // The same texts as UTF-8 bytes: found by the first look-up, as before.
    {"apostrophe_utf8", "Don\xE2\x80\x99t save", 0, TKW("Nicht speichern"), true},
    {"ellipsis_utf8", "Loading\xE2\x80\xA6", 0, TKW("Wird geladen\x2026"), true},
    {"copyright_utf8", "Copyright \xC2\xA9 2026", 0, TKW("Urheberrecht \xA9 2026"), true},
    {"e_acute_utf8", "Caf\xC3\xA9 mode", 0, TKW("Caf\xE9-Modus"), true},
    {"u_umlaut_and_sharp_s_utf8", "Gr\xC3\xBC\xC3\x9F" "e", 0, TKW("Greetings"), true},
    {"en_dash_as_stored", "Caf\xC3\xA9 \x96 menu", 0, TKW("Caf\xE9 \x2013 Men\xFC"), true},
    // Keys of raw 1252 bytes match those bytes, and win over a UTF-8 key
    // for the same text.
    {"raw_key", "Raw \x92 quote", 0, TKW("Roh"), true},
    {"raw_key_first", "Both \x92", 0, TKW("raw key"), true},
    {"utf8_key_for_utf8_bytes", "Both \xE2\x80\x99", 0, TKW("UTF-8 key"), true},
    // Misses and the placeholder guard: the built-in string, converted.
    {"miss_with_high_bytes", "Caf\xE9 closed", 0, TKW("Caf\xE9 closed"), false},
    {"guard_rejects", "\xA9 %d files", 0, TKW("\xA9 %d files"), false},
    {"guard_accepts", "\xA9 %d left", 0, TKW("noch %d \xA9"), true},
    {"terminator_left_out", "Caf\xE9 mode", 9, TKW("Caf\xE9 mode"), false},
    // An en dash that reaches the library as UTF-8 bytes meets keys that
    // hold it as 0x96, and is read as three 1252 characters.
    {"en_dash_utf8", "Range \xE2\x80\x93 end", 0, TKW("Range \xE2\x20AC\x201C end"), false},
};

INSTANTIATE_TEST_SUITE_P(Keys, NonAsciiKey, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The compatibility calls take the same second look-up: the 8-bit call for
// its 1252 bytes, the UTF-16 call for the ANSI form of its text.
TEST(NonAsciiKeyCompat, BothCallsFindUtf8Keys) {
  LoadedLanguage language(kNonAsciiLanguage);
  struct Case {
    const char* ansi;
    const tkWideChar* wide;
    const char* utf8;  // the 8-bit call's result; null: none
    const tkWideChar* expected;
  };
  const Case cases[] = {
      {"Don\x92t save", TKW("Don\x2019t save"), "Nicht speichern", TKW("Nicht speichern")},
      {"Caf\xE9 \x96 menu", TKW("Caf\xE9 \x2013 menu"), "Caf\xC3\xA9 \xE2\x80\x93 Men\xC3\xBC",
       TKW("Caf\xE9 \x2013 Men\xFC")},
      {"Raw \x92 quote", TKW("Raw \x2019 quote"), "Roh", TKW("Roh")},
      {"Caf\xE9 closed", TKW("Caf\xE9 closed"), nullptr, nullptr},
      // The guard gives the built-in string back, unconverted.
      {"\xA9 %d files", TKW("\xA9 %d files"), "\xA9 %d files", TKW("\xA9 %d files")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    char* result = nullptr;
    char* text = tkTranslateStrCompat(language.index(), c.ansi, &result);
    EXPECT_EQ(text != nullptr, c.utf8 != nullptr);
    if (text != nullptr && c.utf8 != nullptr) {
      EXPECT_EQ(std::string(text), c.utf8);
      EXPECT_EQ(result, text);
    }
    EXPECT_EQ(FreeBuffer(text), 1);
    tkWideChar* wideResult = nullptr;
    tkWideChar* wide = tkTranslateStrCompatW(language.index(), c.wide, &wideResult);
    EXPECT_EQ(wide != nullptr, c.expected != nullptr);
    if (wide != nullptr && c.expected != nullptr) {
      EXPECT_EQ(Printable(WString(wide)), Printable(WString(c.expected)));
    }
    EXPECT_EQ(FreeBuffer(wide), 1);
  }
}

// The lock is let go while the UTF-8 form is made: threads that look up
// every case of the table in one language at once each get its result.
TEST(NonAsciiKeyThreads, SecondLookUpsRunBesideFirstOnes) {
  LoadedLanguage language(kNonAsciiLanguage);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 500; ++round) {
        const KeyCase& c = kCases[static_cast<size_t>(round + t) % (sizeof kCases / sizeof kCases[0])];
        if (tktest::TranslateW(language.index(), c.source.c_str(), c.sourceBytes) != c.expected) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
