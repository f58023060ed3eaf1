// The traits a value gets when it is stored: its % signs before the first
// zero, whether it has high bytes, whether it holds a line feed; and the
// widening of a hit, which must give the very units of MultiByteToWideChar(CP_UTF8, 0) or give up
// at an ill-formed sequence having written only units the conversion
// writes there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "dictionary/value_form.h"
#include "platform/kernel.h"

namespace {

using tk::ValueForm;
using namespace std::string_literals;

struct Case {
  std::string bytes;  // the value's bytes, its terminator included
  ValueForm form;
  uint32_t percentSigns;
  bool wellFormed = true;
};

const Case kCases[] = {
    {"Open\0"s, ValueForm::kAscii, 0},
    {"%d of %s files, 100%% done\0"s, ValueForm::kAscii, 4},
    {"a%\0b%%\0"s, ValueForm::kAscii, 1},  // % signs after a zero are not counted
    {"A long ASCII value that runs over several words\twith a tab\nand a line\0"s, ValueForm::kAscii, 0},
    {"\xC3\x96" "ffnen %s\0"s, ValueForm::kHighBytes, 1},
    {"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x8F\xE3\x80\x82\0"s,
     ValueForm::kHighBytes, 0},
    {"\xE1\x83\xA4\xE1\x83\x90\xE1\x83\x98\xE1\x83\x9A\xE1\x83\x98 %d\0"s, ValueForm::kHighBytes, 1},
    {"emoji \xF0\x9F\x98\x80 and U+10FFFF \xF4\x8F\xBF\xBF, U+FFFF \xEF\xBF\xBF\0"s, ValueForm::kHighBytes, 0},
    {"forty ASCII bytes before the first letter, \xE1\x83\xA4\xE1\x83\x90 then \xC3\xA9 and a run of "
     "twenty-four more: \xE3\x80\x82 and the end\0"s,
     ValueForm::kHighBytes, 0},
    {"en \xE2\x80\x93 dash, then a zero\0" "\xC3\xA9 after it\0"s, ValueForm::kHighBytes, 0},
    // Left to the conversion: every kind of ill-formed sequence.
    {"overlong \xC0\x80\0"s, ValueForm::kHighBytes, 0, false},
    {"overlong \xE0\x80\xAF\0"s, ValueForm::kHighBytes, 0, false},
    {"overlong \xF0\x80\x80\xAF\0"s, ValueForm::kHighBytes, 0, false},
    {"surrogate \xED\xA0\x80\0"s, ValueForm::kHighBytes, 0, false},
    {"above U+10FFFF \xF4\x90\x80\x80\0"s, ValueForm::kHighBytes, 0, false},
    {"lone trail \x80 %s\0"s, ValueForm::kHighBytes, 1, false},
    {"cut off before the zero \xE3\x81\0"s, ValueForm::kHighBytes, 0, false},
    {"cut off at the end \xE3\x81"s, ValueForm::kHighBytes, 0, false},
    {"byte FF \xFF\0"s, ValueForm::kHighBytes, 0, false},
    // Runs of three-byte sequences, each read as one word, and what stops them.
    {"\xE1\x83\xA4\xE1\x83\x90\xE3\x81\x8F\xEF\xBF\xBD\xE0\xA0\x80\xED\x9F\xBF\0"s, ValueForm::kHighBytes, 0},
    {"\xE1\x83\xA4\xE0\x9F\xBF\xE1\x83\x90\0"s, ValueForm::kHighBytes, 0, false},  // overlong
    {"\xE1\x83\xA4\xED\xA0\x80\xE1\x83\x90\0"s, ValueForm::kHighBytes, 0, false},  // a surrogate
    {"\xE1\x83\xA4\xED\xBF\xBF\xE1\x83\x90\0"s, ValueForm::kHighBytes, 0, false},
    {"\xE1\x83\xA4\xE1\x83\x30\xE1\x83\x90\0"s, ValueForm::kHighBytes, 0, false},  // no continuation
    {"\xE1\x83\xA4\xE1\xC3\x90\xE1\x83\x90\0"s, ValueForm::kHighBytes, 0, false},
    {"\xE1\x83\xA4\xE1\x83\0"s, ValueForm::kHighBytes, 0, false},                        // cut off by the zero
    {"\xE1\x83\xA4\xE1\x83\xA4"s, ValueForm::kHighBytes, 0},                               // no zero, last in the bytes
    // Runs of two-byte sequences and what stops them.
    {"\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB %s\0"s,
     ValueForm::kHighBytes, 1},
    {"\xC2\x80\xDF\xBF\xCE\xB1\xCE\xB2\xE2\x82\xAC\xCE\xB3\xF0\x9F\x98\x80\0"s, ValueForm::kHighBytes, 0},
    {"\xD0\x9E\xD1\x82\xC1\x80\xD0\xBA\xD1\x80\0"s, ValueForm::kHighBytes, 0, false},  // lead C1: overlong
    {"\xD0\x9E\xD1\x82\xC0\x80\xD0\xBA\xD1\x80\0"s, ValueForm::kHighBytes, 0, false},
    {"\xD0\x9E\xD1\x82\xD0\xBA\xD1\x20\xD1\x80\0"s, ValueForm::kHighBytes, 0, false},  // no continuation
    {"\xD0\x9E\xD1\x82\xD0\xBA\xD1\xC0\xD1\x80\0"s, ValueForm::kHighBytes, 0, false},
    {"\xD0\x9E\xD1\x82\xD0\xBA\x80\x80\xD1\x80\0"s, ValueForm::kHighBytes, 0, false},  // a lone continuation
    {"\xD0\x9E\xD1\x82\xD0\xBA\xD1\0"s, ValueForm::kHighBytes, 0, false},  // cut off by the zero
    {"1252 \xE9t\xE9\0"s, ValueForm::kHighBytes, 0, false},
    // Line feeds wherever the other traits are already known.
    {"\xC3\xA9 %d\0 and past the zero, sixteen bytes on and more, a line\nfeed\0"s, ValueForm::kHighBytes, 1},
    {"\xC3\xA9\0\n"s, ValueForm::kHighBytes, 0},
    {"\nfirst\0"s, ValueForm::kAscii, 0},
};

TEST(ValueForm, TraitsAndWideningMatchTheConversion) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    const int32_t count = static_cast<int32_t>(c.bytes.size());
    tk::CValueTraits traits = tk::TraitsOf(c.bytes.data(), count);
    EXPECT_EQ(traits.form, c.form);
    EXPECT_EQ(traits.percentSigns, c.percentSigns);
    EXPECT_EQ(traits.lineFeed, c.bytes.find('\n') != std::string::npos);

    std::vector<WCHAR> expected(c.bytes.size() + 8, 0xBEEF);
    int units = MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), count, expected.data(), count);
    ASSERT_GT(units, 0);
    std::vector<WCHAR> widened(c.bytes.size() + 8, 0xBEEF);
    int32_t written = tk::WidenValue(c.bytes.data(), count, traits.form, widened.data());
    if (c.wellFormed) {
      ASSERT_EQ(written, units);
      EXPECT_EQ(expected, widened);  // the same units, and nothing written past them
    } else {
      EXPECT_EQ(written, -1);
      // What it wrote before it gave up, the conversion writes there too.
      size_t i = 0;
      while (i < widened.size() && widened[i] != 0xBEEF) ++i;
      EXPECT_LE(i, static_cast<size_t>(units));
      EXPECT_TRUE(std::equal(widened.begin(), widened.begin() + static_cast<std::ptrdiff_t>(i), expected.begin()));
    }
  }
}

TEST(ValueForm, NoBytesAreAscii) {
  tk::CValueTraits traits = tk::TraitsOf(nullptr, 0);
  EXPECT_EQ(traits.form, ValueForm::kAscii);
  EXPECT_EQ(traits.percentSigns, 0u);
  EXPECT_FALSE(traits.lineFeed);
}

}  // namespace

namespace {

// Whether `bytes` are well-formed UTF-8: they come back from their UTF-16
// form as they were.
bool WellFormed(const std::string& bytes) {
  const int count = static_cast<int>(bytes.size());
  std::vector<WCHAR> wide(bytes.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), count, wide.data(), count);
  std::string back(bytes.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, back.data(), static_cast<int>(back.size()),
                                    nullptr, nullptr);
  return units > 0 && back.substr(0, static_cast<size_t>(n)) == bytes;
}

// The units of `bytes` widened into a buffer of `room` units that holds
// 0xBEEF beforehand, checked against the conversion into the same kind of
// buffer: the same units, or -1 having written only units the conversion
// writes there too; every unit after them left as it was.
void ExpectWidenedAsConverted(const char* value, int32_t count, int32_t room) {
  const std::string bytes(value, static_cast<size_t>(count));
  std::vector<WCHAR> expected(static_cast<size_t>(room), 0xBEEF);
  const int units = MultiByteToWideChar(CP_UTF8, 0, value, count, expected.data(), room);
  std::vector<WCHAR> widened(static_cast<size_t>(room), 0xBEEF);
  const int32_t written = tk::WidenValue(value, count, tk::TraitsOf(value, count).form, widened.data());
  if (WellFormed(bytes)) {
    ASSERT_EQ(written, units);
    EXPECT_EQ(expected, widened);
  } else {
    ASSERT_EQ(written, -1);
    size_t i = 0;
    while (i < widened.size() && widened[i] != 0xBEEF) ++i;
    EXPECT_LE(i, static_cast<size_t>(units));
    EXPECT_TRUE(std::equal(widened.begin(), widened.begin() + static_cast<std::ptrdiff_t>(i), expected.begin()));
    EXPECT_TRUE(std::all_of(widened.begin() + static_cast<std::ptrdiff_t>(i), widened.end(),
                            [](WCHAR unit) { return unit == 0xBEEF; }));
  }
}

}  // namespace

TEST(ValueForm, EveryByteOfLongMixedTextsChangedWidensAsTheConversionDoes) {
  // Blocks of ASCII and two-byte sequences, and runs of three-byte ones,
  // each byte in turn replaced by bytes of every kind.
  const std::string texts[] = {
      "\xD0\x9D\xD0\xB5 \xD1\x83\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xBE\xD1\x81\xD1\x8C \xD0\xBE\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B"
      "\xD1\x82\xD1\x8C \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB \"%s\": %m"s,
      "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8\xCE\xB9\xCE\xBA\xCE\xBB\xCE\xBC\xCE\xBD"s,
      "\xE1\x83\xA4\xE1\x83\x90\xE1\x83\x98\xE1\x83\x9A\xE1\x83\x98 \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"s,
  };
  const char replacements[] = {'\x00', 'A', '\x80', '\xBF', '\xC0', '\xC1', '\xC2', '\xDF', '\xE0', '\xED', '\xF0', '\xFF'};
  for (const std::string& text : texts) {
    for (size_t at = 0; at <= text.size(); ++at) {
      for (char replacement : replacements) {
        std::string bytes = text;
        if (at < text.size()) bytes[at] = replacement;
        bytes += '\0';
        SCOPED_TRACE(testing::Message() << "byte " << at << " as " << static_cast<int>(static_cast<unsigned char>(replacement)));
        const int32_t count = static_cast<int32_t>(bytes.size());
        ExpectWidenedAsConverted(bytes.data(), count, count + 8);
      }
    }
  }
}

namespace {

// Random text of the kinds a block is taken in or stopped by: ASCII,
// accented Latin, Cyrillic, a three- or four-byte sequence now and then,
// and, in one text of several, a byte that makes it ill-formed.
std::string MixedText(std::mt19937& random, size_t length, int kind) {
  static const char* const kPieces[] = {"a",  "b",  " ",  "%",  "\n", "\xC3\xA9", "\xC3\x9F", "\xD0\x96", "\xD1\x8F",
                                        "\xDF\xBF", "\xC2\x80", "\xE2\x80\x93", "\xE3\x81\x8B", "\xF0\x9F\x98\x80",
                                        "\x80", "\xC0", "\xE3\x81", "\xED\xA0\x80"};
  // How often each kind of text takes each piece: mostly ASCII, mostly
  // Cyrillic, anything.
  static const int kWeights[3][18] = {{40, 40, 12, 2, 1, 6, 3, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0},
                                      {2, 2, 10, 1, 0, 1, 0, 30, 30, 2, 1, 1, 0, 0, 0, 0, 0, 0},
                                      {10, 10, 5, 1, 1, 5, 5, 5, 5, 2, 2, 3, 3, 2, 1, 1, 1, 1}};
  std::discrete_distribution<int> piece(std::begin(kWeights[kind]), std::end(kWeights[kind]));
  std::string text;
  while (text.size() < length) text += kPieces[piece(random)];
  text.resize(length);  // may cut a sequence: ill-formed at the end
  return text;
}

}  // namespace

// Every length about one, two and three blocks, at every start within a
// block, with and without a terminator, into a buffer of just the value's
// bytes and into a roomy one: the widening gives the conversion's units and
// leaves the rest of the buffer as it was.
TEST(ValueForm, MixedTextsOfEveryLengthAndStartWidenAsTheConversionDoes) {
  std::mt19937 random(27);
  for (int kind = 0; kind < 3; ++kind) {
    for (size_t length = 0; length <= 52; ++length) {
      for (size_t start = 0; start < 16; ++start) {
        const std::string text = MixedText(random, start + length, kind).substr(start);
        for (bool terminated : {false, true}) {
          const std::string bytes = terminated ? text + '\0' : text;
          if (bytes.empty()) continue;
          SCOPED_TRACE(testing::Message() << "kind " << kind << ", length " << length << ", start " << start
                                          << (terminated ? ", terminated" : ""));
          // The value at the given start within a block.
          std::string placed(start, 'x');
          placed += bytes;
          const char* const value = placed.data() + start;
          const int32_t count = static_cast<int32_t>(bytes.size());
          ExpectWidenedAsConverted(value, count, count);
          ExpectWidenedAsConverted(value, count, count + 24);
        }
      }
    }
  }
}

#ifndef _WIN32
// The last bytes of a value are read as a whole block where it lies within
// one page: a value that ends right before a page that cannot be read is
// read no further, at every length.
TEST(ValueForm, AValueEndingBeforeAnUnreadablePageIsReadNoFurther) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* memory = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  char* const guard = static_cast<char*>(memory) + page;
  ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
  const std::string texts[] = {"Datei \xC3\xB6" "ffnen, sp\xC3\xA4ter speichern und schlie\xC3\x9F" "en",
                               "ASCII alone, a little longer than two blocks of bytes"};
  for (const std::string& text : texts) {
    for (size_t length = 1; length <= text.size(); ++length) {
      std::string bytes = text.substr(text.size() - length);
      char* const value = guard - length;
      std::memcpy(value, bytes.data(), length);
      const int32_t count = static_cast<int32_t>(length);
      std::vector<WCHAR> expected(length + 16, 0xBEEF);
      std::vector<WCHAR> widened(length + 16, 0xBEEF);
      const int units = MultiByteToWideChar(CP_UTF8, 0, value, count, expected.data(), count + 16);
      const int32_t written =
          tk::WidenValue(value, count, tk::TraitsOf(value, count).form, widened.data());
      SCOPED_TRACE(bytes);
      if (WellFormed(bytes)) {
        EXPECT_EQ(written, units);
        EXPECT_EQ(widened, expected);
      } else {
        EXPECT_EQ(written, -1);
      }
    }
  }
  munmap(memory, 2 * page);
}
#endif
