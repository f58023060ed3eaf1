// The language file format, seen through the dictionary a parse leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary/parser.h"
#include "dictionary/value_form.h"
#include "dictionary_contents.h"
#include "map_order_model.h"
#include "test_support.h"

using tktest::Contents;

namespace {

// The bytes parsed in memory, each pair stored as it comes, then the
// aliases added by walking the iteration.
Contents ParseInMemory(const std::string& bytes) {
  tk::CDictionary dictionary;
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.push_back('\0');
  tk::CLockGuard guard(dictionary);
  EXPECT_TRUE(dictionary.LoadBytes(buffer.data(), static_cast<uint32_t>(bytes.size()), nullptr).ok());
  EXPECT_TRUE(dictionary.AddFirstLineAliases().ok());
  return tktest::ReadContents(dictionary);
}

// The bytes loaded from a file, as a host loads them: the pairs staged by
// the parse and filed at once, the aliases from the parse's notes.
Contents LoadThroughFile(const std::string& bytes) {
  tktest::TempDir dir;
  tktest::WString path = dir.WriteWide("format.lang", bytes);
  tk::CDictionary dictionary;
  tk::CResult<bool> loaded = dictionary.LoadFile(path.c_str());
  EXPECT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.ValueOr(false), !bytes.empty());
  tk::CLockGuard guard(dictionary);
  return tktest::ReadContents(dictionary);
}

// Both ways, which must agree.
Contents Parse(const std::string& bytes) {
  Contents inMemory = ParseInMemory(bytes);
  EXPECT_EQ(LoadThroughFile(bytes), inMemory) << "a load from the file differs from the parse in memory";
  return inMemory;
}

// A string literal with embedded zero bytes, all of it.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

struct FormatCase {
  const char* name;
  std::string file;
  Contents expected;
};

const FormatCase kCases[] = {
    {"plain_pair", "\"Open\" = \"Öffnen\"\n", {{"Open", "Öffnen"}}},
    {"byte_order_mark_skipped", "\xEF\xBB\xBF\"a\"=\"b\"", {{"a", "b"}}},
    {"byte_order_mark_alone_is_an_error", "\xEF\xBB\xBF", {}},
    {"broken_byte_order_mark_costs_the_first_line", "\xEF\xBBx\"a\"=\"b\"\n\"c\"=\"d\"", {{"c", "d"}}},
    {"later_value_wins", "\"k\"=\"1\"\n\"k\"=\"2\"\n", {{"k", "2"}}},
    {"entries_on_one_line", "\"a\"=\"1\"\"b\"=\"2\" \"c\"=\"3\"", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
    {"comment_after_entry", "\"a\"=\"1\" // note\n\"b\"=\"2\"", {{"a", "1"}, {"b", "2"}}},
    {"text_after_entry_skips_the_rest_of_the_line", "\"a\"=\"1\" junk \"x\"=\"y\"\n\"b\"=\"2\"",
     {{"a", "1"}, {"b", "2"}}},
    {"equals_on_the_next_line", "\"a\"\n= \"1\"", {{"a", "1"}}},
    {"value_on_the_next_line", "\"a\" =\r\n \"1\"", {{"a", "1"}}},
    {"key_alone_costs_the_next_entry", "\"lonely\"\n\"a\"=\"1\"\n\"b\"=\"2\"", {{"b", "2"}}},
    {"missing_quote_with_lf_costs_the_next_line", "\"a\"=\"1\n\"b\"=\"2\"\n\"c\"=\"3\"", {{"c", "3"}}},
    {"missing_quote_with_crlf_costs_only_the_entry", "\"a\"=\"1\r\n\"b\"=\"2\"\r\n", {{"b", "2"}}},
    {"line_break_in_key_costs_the_rest_of_the_next_line", "\"a\nb\"=\"1\"\n\"c\"=\"2\"", {{"c", "2"}}},
    {"quote_after_key_is_an_error", "\"a\" \"b\"\n\"c\"=\"d\"", {{"c", "d"}}},
    {"other_byte_after_equals_is_an_error", "\"a\"= x\n\"c\"=\"d\"", {{"c", "d"}}},
    {"lone_solidus_skips_its_line", "/ \"a\"=\"1\"\n\"b\"=\"2\"", {{"b", "2"}}},
    {"only_whitespace_and_comments", " \t\r\n// c \"a\"=\"b\"\n//", {}},
    {"escaped_quote_and_backslash", "\"q\\\"t\"=\"back\\\\slash\\x\"", {{"q\"t", "back\\slashx"}}},
    {"escape_table", "\"k\"=\"a\\nb\\rc\\td\\be\\0f\"", {{"k", BYTES("a\nb\rc\td\be\0f")}}},
    {"comment_marks_inside_texts_are_text", "\"//a\"=\"b//\"", {{"//a", "b//"}}},
    {"continuation_lf", "\"k\"=\"ab\\\ncd\"", {{"k", "abcd"}}},
    {"continuation_crlf", "\"k\"=\"ab\\\r\ncd\"", {{"k", "abcd"}}},
    {"continuation_cr", "\"k\"=\"ab\\\rcd\"", {{"k", "abcd"}}},
    {"continuation_lfcr", "\"k\"=\"ab\\\n\rcd\"", {{"k", "abcd"}}},
    {"continuation_takes_a_quote_unexamined", "\"k\"=\"ab\\\n\"cd\"", {{"k", "ab\"cd"}}},
    {"continuation_takes_a_backslash_unexamined", "\"k\"=\"ab\\\n\\n\"", {{"k", "ab\\n"}}},
    {"continuation_takes_a_line_break_unexamined", "\"k\"=\"ab\\\n\r\ncd\"", {{"k", "ab\ncd"}}},
    {"en_dash_in_key_is_one_byte", "\"a\xE2\x80\x93" "b\"=\"x\xE2\x80\x93y\"",
     {{"a\x96" "b", "x\xE2\x80\x93y"}}},
    {"en_dash_after_backslash_stays", "\"a\\\xE2\x80\x93\"=\"v\"", {{"a\xE2\x80\x93", "v"}}},
    {"en_dash_after_continuation_stays", "\"a\\\n\xE2\x80\x93\"=\"v\"", {{"a\xE2\x80\x93", "v"}}},
    {"cut_en_dash_is_ordinary", "\"a\xE2\x80\"=\"v\"", {{"a\xE2\x80", "v"}}},
    {"empty_key_and_value", "\"\"=\"v\"\n\"k\"=\"\"", {{"", "v"}, {"k", ""}}},
    {"raw_zero_byte_is_text", BYTES("\"a\0b\"=\"c\""), {{BYTES("a\0b"), "c"}}},
    {"end_inside_value_drops_the_entry", "\"a\"=\"1\"\n\"b\"=\"unfinished", {{"a", "1"}}},
    {"end_after_equals_drops_the_entry", "\"a\"=\"1\"\n\"b\" =", {{"a", "1"}}},
    {"backslash_at_the_end", "\"a\"=\"1\"\n\"b\"=\"x\\", {{"a", "1"}}},
    {"utf16_with_mark", BYTES("\xFF\xFE\"\0a\0\"\0=\0\"\0b\0\"\0\n\0\"\0c\0\"\0=\0\"\0d\0\"\0"), {}},
    {"utf16_without_mark", BYTES("\"\0a\0\"\0=\0\"\0b\0\"\0\n\0\"\0c\0\"\0=\0\"\0d\0\"\0"), {}},
    {"first_line_alias", "\"one\\ntwo\"=\"eins\\nzwei\"", {{"one\ntwo", "eins\nzwei"}, {"one", "eins"}}},
    {"alias_never_replaces_an_entry", "\"one\"=\"own\"\n\"one\\ntwo\"=\"eins\\nzwei\"",
     {{"one\ntwo", "eins\nzwei"}, {"one", "own"}}},
    {"no_alias_without_a_line_in_the_value", "\"one\\ntwo\"=\"eins zwei\"", {{"one\ntwo", "eins zwei"}}},
    {"alias_keeps_the_cr_of_crlf", "\"one\\r\\ntwo\"=\"eins\\r\\nzwei\"",
     {{"one\r\ntwo", "eins\r\nzwei"}, {"one\r", "eins\r"}}},
    // Keys of 7 and 8 bytes: the shorter one's bin comes first.
    {"shared_first_line_takes_the_first_in_order", "\"same\\nbb\"=\"v2\\nx\"\n\"same\\na\"=\"v1\\nx\"",
     {{"same\nbb", "v2\nx"}, {"same\na", "v1\nx"}, {"same", "v1"}}},
    {"alias_of_an_empty_first_line", "\"\\nabc\"=\"\\nxyz\"", {{"\nabc", "\nxyz"}, {"", ""}}},
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class FileFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(FileFormat, StoresExactlyTheExpectedPairs) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Parse(c.file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFormat, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace

TEST(FileFormatOrder, AliasesFollowTheIterationOrderOfTheEntriesPresentAtTheStart) {
  // Enough multi-line entries that the aliases make the map grow while they
  // are added; every one of them still gets its alias.
  std::string file;
  for (int i = 0; i < 60; ++i) {
    std::string n = std::to_string(i);
    file += "\"k" + n + "\\nrest\" = \"v" + n + "\\nrest\"\n";
  }
  Contents contents = Parse(file);
  EXPECT_EQ(contents.size(), 120u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(contents["k" + std::to_string(i)], "v" + std::to_string(i));
}

namespace {

struct AliasOrderCase {
  const char* name;
  int entries;      // multi-line entries in the file
  int firstLines;   // distinct first lines among their keys
  int tailLengths;  // the keys' second lines vary over this many lengths
};

void PrintTo(const AliasOrderCase& c, std::ostream* out) { *out << c.name; }

// Multi-line entries whose keys share first lines, so that which entry gives
// an alias its value depends on the iteration order.
const AliasOrderCase kAliasOrderCases[] = {
    // 30 entries in 17 bins; the 10 aliases take the map to 53 bins while
    // the pass adds them.
    {"aliases_grow_the_map", 30, 10, 30},
    // The file itself grows the map twice, so chains were rebuilt (and
    // turned over) before the pass; few lengths put group members in one
    // chain.
    {"file_grew_the_map", 130, 40, 4},
    // The aliases take the map over its second growth point.
    {"aliases_cross_the_second_growth", 110, 30, 12},
};

class AliasOrder : public testing::TestWithParam<AliasOrderCase> {};

TEST_P(AliasOrder, TheFirstEntryInIterationOrderWhenThePassBeginsGivesTheValue) {
  const AliasOrderCase& c = GetParam();
  std::string file;
  std::vector<std::pair<std::string, std::string>> pairs;
  uint32_t seed = 77;
  for (int i = 0; i < c.entries; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::string n = std::to_string(i);
    const std::string key = "line " + std::to_string(i % c.firstLines) + "\n" +
                            std::string((seed >> 16) % static_cast<uint32_t>(c.tailLengths), '.') + n;
    const std::string value = "value " + n + "\nrest";
    pairs.emplace_back(key, value);
    std::string escapedKey = key;
    escapedKey.replace(escapedKey.find('\n'), 1, "\\n");
    file += "\"" + escapedKey + "\" = \"value " + n + "\\nrest\"\n";
  }

  // The order the pass meets the entries in, and from it each alias.
  tktest::MapOrderModel model;
  Contents expected;
  for (const auto& [key, value] : pairs) {
    model.Insert(key);
    expected[key] = value;
  }
  Contents firstInFile;
  for (const auto& [key, value] : pairs) firstInFile.emplace(key.substr(0, key.find('\n')), value.substr(0, value.find('\n')));
  const size_t fileEntries = expected.size();
  for (const std::string& key : model.Order()) {
    const std::string& value = expected[key];
    expected.emplace(key.substr(0, key.find('\n')), value.substr(0, value.find('\n')));
  }
  ASSERT_EQ(expected.size(), fileEntries + static_cast<size_t>(c.firstLines));
  size_t differFromFileOrder = 0;
  for (const auto& [line, value] : firstInFile) differFromFileOrder += expected[line] != value ? 1 : 0;
  ASSERT_GT(differFromFileOrder, 0u) << "the case must be one where the order decides";

  EXPECT_EQ(Parse(file), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AliasOrder, testing::ValuesIn(kAliasOrderCases),
                         [](const testing::TestParamInfo<AliasOrderCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Checks what the parse reports of each value's bytes against TraitsOf,
// and whether it saw an LF in the key against the key's bytes.
class CScanChecker final : public tk::CParseConsumer {
 public:
  void OnPair(const tk::CParsedPair& pair) override {
    const tk::CValueTraits traits = tk::TraitsOf(pair.value.bytes(), pair.value.count());
    const bool narrower = pair.scan.highBytes && tk::NarrowerAsUtf16(pair.value.count(), pair.scan.continuationBytes,
                                                                     pair.scan.fourByteLeads);
    const bool keyLineFeed =
        pair.key.count() > 0 && std::memchr(pair.key.bytes(), '\n', static_cast<size_t>(pair.key.count())) != nullptr;
    ++pairs;
    narrowerPairs += narrower;
    if (pair.scan.percentSigns != traits.percentSigns || pair.scan.lineFeed != traits.lineFeed ||
        pair.scan.highBytes != (traits.form == tk::ValueForm::kHighBytes) || narrower != traits.narrowerAsUtf16 ||
        pair.keyLineFeed != keyLineFeed)
      ++mismatches;
  }
  void OnError(const tk::CParseError&) override {}
  int pairs = 0;
  int narrowerPairs = 0;
  int mismatches = 0;
};

}  // namespace

// Files of the bytes that the parse acts upon, at random: escapes, line
// continuations, raw zero bytes, high bytes (sequences of two, three and
// four bytes, stray ones) and % signs in every order and on both sides of
// the SIMD blocks.
TEST(FileFormatScan, WhatTheParseSeesOfAValueIsWhatTraitsOfGives) {
  const std::vector<std::string> pieces = {
      "\\\\", "\\n", "\\0", "\\%", "\\\n", "\\\r\n", "\\\n\"", "\\\n\n", "%", "%%", std::string(1, '\0'), "\xC3\xA9",
      "\xE2\x80\x93", "\xFF", "\x80", "\xE3\x81\x82", "\xF0\x9F\x98\x80",
      "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D", "abcdefghijklmnop",
      "0123456789", "//", "a", "=", " ", "\"", "\n", "\r"};
  uint32_t seed = 2024;
  auto text = [&] {
    std::string bytes;
    seed = seed * 1103515245u + 12345u;
    for (uint32_t n = (seed >> 16) % 24; n > 0; --n) {
      seed = seed * 1103515245u + 12345u;
      // The last three (a quote, a raw line break) end or break the entry.
      uint32_t kinds = (seed >> 28) == 0 ? static_cast<uint32_t>(pieces.size()) : static_cast<uint32_t>(pieces.size()) - 3;
      bytes += pieces[(seed >> 12) % kinds];
    }
    return bytes;
  };
  CScanChecker checker;
  for (int file = 0; file < 500; ++file) {
    std::string bytes;
    for (int entry = 0; entry < 12; ++entry) bytes += "\"" + text() + "\" = \"" + text() + "\"\n";
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.push_back('\0');
    ASSERT_TRUE(tk::ParseLanguageBytes(buffer.data(), static_cast<uint32_t>(bytes.size()), checker).ok());
  }
  EXPECT_GT(checker.pairs, 2000);
  EXPECT_GT(checker.narrowerPairs, 100);
  EXPECT_EQ(checker.mismatches, 0);
}
