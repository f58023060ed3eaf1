// The checker's dump is the dictionary the library holds: every dumped pair
// is what the library's lookups give for its key, and the loaded dictionary
// holds exactly the dumped pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "checker.h"
#include "dictionary/hit_form.h"
#include "language_file.h"
#include "platform/kernel.h"
#include "registry/dictionary_table.h"
#include "test_support.h"

namespace {

using Pair = std::pair<std::string, std::string>;

// Reads one text of the dump's escaped form, from just after its opening
// quotation mark; leaves `at` after the closing one.
std::string Unescape(const std::string& line, size_t& at) {
  std::string text;
  while (at < line.size() && line[at] != '"') {
    char c = line[at++];
    if (c != '\\') {
      text += c;
      continue;
    }
    char e = line.at(at++);
    switch (e) {
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case 'b': text += '\b'; break;
      case '0': text += '\0'; break;
      case 'x':
        text += static_cast<char>(std::stoi(line.substr(at, 2), nullptr, 16));
        at += 2;
        break;
      default: text += e; break;
    }
  }
  ++at;
  return text;
}

std::vector<Pair> ParseDump(const std::string& dump) {
  std::vector<Pair> pairs;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = 1;
    EXPECT_EQ(line[0], '"') << line;
    std::string key = Unescape(line, at);
    EXPECT_EQ(line.substr(at, 4), " = \"") << line;
    at += 4;
    std::string value = Unescape(line, at);
    EXPECT_EQ(at, line.size()) << line;
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

size_t PercentSigns(const std::string& text) {
  std::string shown = text.substr(0, text.find('\0'));
  return static_cast<size_t>(std::count(shown.begin(), shown.end(), '%'));
}

tktest::WString Utf16(const std::string& utf8WithTerminator) {
  tkWideChar units[512];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8WithTerminator.data(), static_cast<int>(utf8WithTerminator.size()),
                              units, 512);
  // The library ends a translation with a zero unit also where the
  // conversion drops the stored one after a cut-off sequence (Wine does).
  if (n > 0 && n < 512 && units[n - 1] != 0) units[n++] = 0;
  return tktest::WString(units, n > 0 ? static_cast<size_t>(n) : 0);
}

class DumpMatchesLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(DumpMatchesLibrary, InEveryPairAndInTheWholeDictionary) {
  std::string path = std::string(TOLKA2_CHECK_FIXTURES) + "/" + GetParam();
  std::ostringstream out, err;
  tkcheck::RunChecker({"--dump", path}, out, err);
  std::vector<Pair> dumped = ParseDump(out.str());
  ASSERT_FALSE(dumped.empty()) << err.str();

  int index = -1;
  tktest::WString widePath = tktest::WidePath(std::filesystem::u8path(path));
  ASSERT_EQ(tkLoadLang(widePath.c_str(), &index), 1);

  for (const auto& [key, value] : dumped) {
    if (key.empty()) continue;  // an empty key takes a failed key copy to find
    tkWideChar output[512] = {0};
    int count = tkTryTranslateStrW(index, output, 512, key.c_str(), static_cast<int>(key.size() + 1));
    if (value.empty() || PercentSigns(key) != PercentSigns(value)) {
      EXPECT_EQ(count, 0) << tktest::Printable(Utf16(key + '\0'));
    } else {
      tktest::WString expected = Utf16(value + '\0');
      ASSERT_EQ(count, static_cast<int>(expected.size())) << tktest::Printable(expected);
      EXPECT_EQ(tktest::WString(output, expected.size()), expected);
    }
  }

  std::vector<Pair> held;
  {
    tk::CDictionaryPin dictionary = tk::Registry().GetDictionary(index);
    ASSERT_TRUE(dictionary);
    tk::CLockGuard guard(*dictionary.get());
    for (const tk::CMapEntry* e = dictionary->FirstEntry(); e != nullptr; e = dictionary->NextEntry(e)) {
      const tk::CByteString value = tk::StoredValueUtf8(*e);  // a value kept as UTF-16 as its bytes
      held.emplace_back(std::string(e->key.bytes(), e->key.length()), std::string(value.bytes(), value.length()));
    }
  }
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, dumped);
  EXPECT_EQ(tkReset(index), 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DumpMatchesLibrary,
                         ::testing::Values("dump.lang", "clean.lang", "parse_errors.lang", "warnings.lang", "wide_scripts.lang",
                                           "cp1252.lang"));

}  // namespace
