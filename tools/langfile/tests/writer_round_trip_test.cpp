// The writer against the library's own parser: every text it writes reads
// back as the very same bytes, whatever they are.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary/parser.h"
#include "language_writer.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class CPairCollector final : public tk::CParseConsumer {
 public:
  void OnPair(const tk::CParsedPair& pair) override {
    pairs.emplace_back(std::string(pair.key.bytes(), pair.key.length()),
                       std::string(pair.value.bytes(), pair.value.length()));
  }
  void OnError(const tk::CParseError&) override { ++errors; }
  Pairs pairs;
  int errors = 0;
};

// The stored pairs of `file` as the library's parser reads them.
Pairs Parse(std::string file, int& errors) {
  CPairCollector collector;
  uint32_t size = static_cast<uint32_t>(file.size());
  file.push_back('\0');
  EXPECT_TRUE(tk::ParseLanguageBytes(&file[0], size, collector).ok());
  errors = collector.errors;
  return collector.pairs;
}

std::string WriteEntries(const Pairs& pairs) {
  tklang::CLanguageFile file;
  for (const auto& [key, value] : pairs) {
    tklang::CEntry entry;
    entry.pair = {key, value, {}};
    entry.comments = {" a comment with \"quotes\" and \\ in it"};
    file.entries.push_back(std::move(entry));
  }
  return tklang::WriteLanguageFile(file);
}

void ExpectRoundTrip(const Pairs& pairs) {
  int errors = 0;
  std::string written = WriteEntries(pairs);
  EXPECT_EQ(Parse(written, errors), pairs) << written;
  EXPECT_EQ(errors, 0) << written;
}

TEST(WriterRoundTrip, EveryByteValueInKeysAndValues) {
  Pairs pairs;
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    pairs.emplace_back(std::string("k") + c + "k", std::string("v") + c + "v");
    pairs.emplace_back(std::string(1, c), std::string(1, c));  // at both ends of a text
  }
  ExpectRoundTrip(pairs);
}

TEST(WriterRoundTrip, AllBytesInOneText) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string reversed(all.rbegin(), all.rend());
  ExpectRoundTrip({{all, reversed}, {reversed, all}});
}

TEST(WriterRoundTrip, EscapesAndWhatLooksLikeThem) {
  ExpectRoundTrip({
      {"\\n is not a line break", "\\t is not a tab"},
      {"ends in a backslash\\", "\\"},
      {"backslash, then quote: \\\"", "\"\\\"\\\\\""},
      {"backslash before a line break\\\nnext", "\\\r\\\r\n"},
      {"// not a comment", "\"// neither\" = \"\""},
      {"\t\r\n\b", std::string("zero\0inside", 11)},
      {"&Open archive...\tCtrl+O", "Archiv \xC3\xB6&ffnen...\tStrg+O"},
      {"100%% = \"%d\"", "%s\\%s"},
      {"", "an empty key"},
      {"an empty value", ""},
  });
}

TEST(WriterRoundTrip, EscapedFormIsTheOneDocumented) {
  EXPECT_EQ(tklang::QuoteLanguageText(std::string("\"\\\n\r\t\b\0x", 8)), "\"\\\"\\\\\\n\\r\\t\\b\\0x\"");
  EXPECT_EQ(tklang::EntryLine({"a", "b", {}}), "\"a\" = \"b\"");
}

TEST(WriterRoundTrip, EnDashInAKeyIsTheHostsByte) {
  // The loader's one conversion: the en dash of a key becomes the host's
  // 0x96, with other non-ASCII characters in the key too (the library's
  // second look-up makes the host's text UTF-8 with its en dash as 0x96).
  int errors = 0;
  Pairs read = Parse(WriteEntries({{"a \xE2\x80\x93 b", "c \xE2\x80\x93 d"},
                                   {"Caf\xC3\xA9 \xE2\x80\x93 open", "x"}}),
                     errors);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(read, (Pairs{{"a \x96 b", "c \xE2\x80\x93 d"}, {"Caf\xC3\xA9 \x96 open", "x"}}));
}

}  // namespace
