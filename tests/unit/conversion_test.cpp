// The code-page conversions the library relies on. The same table runs on
// the native stand-in and on Windows (under Wine): both must agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "test_support.h"

namespace {

// Taking the length from sizeof keeps zeros inside the literal, and the - 1 drops the one the
// compiler adds: BYTES("Ab\0") is three bytes. The argument must be a literal, since sizeof on a
// pointer would give the pointer's size.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

std::vector<unsigned> ToUnits(const WCHAR* text, int n) {
  std::vector<unsigned> units;
  for (int i = 0; i < n; ++i) units.push_back(static_cast<unsigned>(text[i]) & 0xFFFF);
  return units;
}

// The output holds 64 units, so a case must fit in that. A failed call returns 0 and gives an
// empty vector, which then differs from the expected units.
std::vector<unsigned> FromUtf8(const std::string& bytes) {
  WCHAR out[64];
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out, 64);
  return ToUnits(out, n);
}

struct Utf8Case {
  // The name also becomes part of the test's name, so it has to be unique in its table and made of
  // letters, digits and underscores.
  const char* name;
  std::string bytes;
  std::vector<unsigned> units;
};

// As a worked case, F0 9F 98 80 is U+1F600. Taking off 0x10000 leaves 0xF600, whose upper ten bits
// give 0xD800 + 0x3D = 0xD83D and lower ten 0xDC00 + 0x200 = 0xDE00. Literals such as "a\x80" "b"
// are split so that the b isn't read as another hex digit of the escape.
const Utf8Case kUtf8Cases[] = {
    {"ascii_with_terminator", BYTES("Ab\0"), {0x41, 0x62, 0}},
    {"two_byte", "\xC3\xA9", {0xE9}},
    {"three_byte", "\xE2\x82\xAC", {0x20AC}},
    {"four_byte_is_a_surrogate_pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    {"highest_code_point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"lone_continuation", "a\x80" "b", {0x61, 0xFFFD, 0x62}},
    {"truncated_three_byte", "a\xE2\x82" "b", {0x61, 0xFFFD, 0x62}},
    {"truncated_at_the_end", "a\xE2\x82", {0x61, 0xFFFD}},
    {"truncated_four_byte", "\xF0\x90\x28\xBC", {0xFFFD, 0x28, 0xFFFD}},
    {"lead_without_continuation", "\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}},
    {"overlong_two_byte", "\xC0\xAF", {0xFFFD, 0xFFFD}},
    // A continuation byte out of the lead's range: one U+FFFD for the two.
    {"overlong_three_byte", "\xE0\x80\x80", {0xFFFD, 0xFFFD}},
    {"overlong_four_byte", "\xF0\x8F\xBF\xBF", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"encoded_surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD}},
    {"beyond_the_last_code_point", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"last_before_surrogates", "\xED\x9F\xBF", {0xD7FF}},
    {"noncharacter_is_kept", "\xEF\xBF\xBF", {0xFFFF}},
    {"invalid_leads", "\xFF" "a\xF5\x80\xC1", {0xFFFD, 0x61, 0xFFFD, 0xFFFD, 0xFFFD}},
    // As Wine converts: a 3- or 4-byte lead with fewer bytes after it than
    // its sequence needs takes them all into one U+FFFD, a final zero byte
    // included (Windows converts them on their own). A 2-byte lead, or a
    // lead with enough bytes after it, leaves them to convert.
    {"cut_off_lead_takes_the_final_zero", BYTES("ab\xE0\0"), {0x61, 0x62, 0xFFFD}},
    {"cut_off_four_byte_lead_takes_the_rest", BYTES("\xF0\x90\0"), {0xFFFD}},
    {"cut_off_lead_takes_a_final_letter", "\xEF" "a", {0xFFFD}},
    {"lead_with_room_keeps_the_zero", BYTES("\xE0\0a"), {0xFFFD, 0, 0x61}},
    {"four_byte_lead_with_room_keeps_the_zero", BYTES("\xF0\x90\x80\0"), {0xFFFD, 0}},
    {"two_byte_lead_keeps_the_final_zero", BYTES("\xC3\0"), {0xFFFD, 0}},
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside the
// type. Failure messages then show the case's name.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8ToUtf16 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, ConvertsAsThePlatformDoes) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(FromUtf8(c.bytes), c.units);
  // Measuring gives the same count.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0),
            static_cast<int>(c.units.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16, testing::ValuesIn(kUtf8Cases),
                         [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(Conversion, RefusesAnEmptySourceAndAnOutputThatDoesNotFit) {
  // The fill value shows that the refused empty conversions wrote nothing. It is checked before
  // the calls with too little room, after which the contents of out aren't relied on.
  WCHAR out[4] = {0x1111, 0x1111, 0x1111, 0x1111};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, out, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, out, 4), 0);
  EXPECT_EQ(out[0], 0x1111);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcde", 5, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcde", 5, out, 4), 0);
  // Four units fill the output exactly: with an explicit source length no terminator is added, so
  // none needs room.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", 4, out, 4), 4);
}

TEST(Conversion, AnsiCodePageIs1252BothWays) {
  // Units for the bytes 0x80 to 0x9F, indexed by byte - 0x80. The bytes 0x81, 0x8D, 0x8F, 0x90 and
  // 0x9D map to the unit of the same value, so they survive the round trip too.
  const unsigned kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (unsigned byte = 1; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    WCHAR unit = 0;
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, &in, 1, &unit, 1), 1) << byte;
    // Outside the table's range a byte equals its unit: 0xE9 stays 0xE9, while 0x80 becomes
    // kHigh[0], 0x20AC.
    unsigned expected = byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : byte;
    EXPECT_EQ(static_cast<unsigned>(unit), expected) << "byte " << byte;
    char back = 0;
    // Getting the same byte back for each value also proves that no two of these bytes share a
    // unit.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, &unit, 1, &back, 1, nullptr, nullptr), 1);
    EXPECT_EQ(static_cast<unsigned char>(back), byte) << "unit " << expected;
  }
}

TEST(Conversion, UnitsOutside1252BecomeQuestionMarks) {
  // One for each unit of a surrogate pair.
  const WCHAR text[] = {0x4E2D, 0x0041, 0xD83D, 0xDE00, 0};
  char out[8] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 5, out, 8, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(out, 5), BYTES("?A??\0"));
  // Three units need three bytes here, one for each, so an output of two makes the call return 0.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, out, 2, nullptr, nullptr), 0);
}

// The exact ANSI form of a UTF-16 text: WC_NO_BEST_FIT_CHARS puts the
// default character, never a look-alike, for a character 1252 lacks, and the
// used-default flag says so.
struct ExactCase {
  const char* name;
  std::vector<unsigned> units;
  bool exact;
  std::string bytes;  // with the default character where it was used
};

// The unit 0x0081 counts as exact because the code page maps it to byte 0x81. Several of the lossy
// cases resemble a plain character, such as the full-width plus and the minus sign, and would not
// be told apart from it if a best-fit byte were accepted.
const ExactCase kExactCases[] = {
    {"ascii_and_latin1", {0x43, 0x61, 0x66, 0xE9, 0}, true, BYTES("Caf\xE9\0")},
    {"windows_1252_punctuation", {0x2013, 0x2019, 0x20AC, 0x0081}, true, BYTES("\x96\x92\x80\x81")},
    {"full_width_plus", {0xFF0B}, false, "?"},
    {"non_breaking_hyphen", {0x2011}, false, "?"},
    {"minus_sign", {0x2212}, false, "?"},
    {"a_with_macron", {0x0100}, false, "?"},
    {"multiplication_x", {0x2715, 0x20}, false, "? "},
    {"lone_surrogate", {0xD800}, false, "?"},
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }

class ExactAnsi : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactAnsi, TellsAnExactConversionFromALossyOne) {
  const ExactCase& c = GetParam();
  std::vector<WCHAR> units(c.units.begin(), c.units.end());
  const int n = static_cast<int>(units.size());
  // Starting from TRUE, an exact case passes only if the call clears the flag. This first call has
  // no output and just measures, so it shows that the flag is reported even then.
  BOOL lossy = TRUE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units.data(), n, nullptr, 0, nullptr, &lossy),
            static_cast<int>(c.bytes.size()));
  EXPECT_EQ(lossy == FALSE, c.exact);
  char out[16] = {};
  lossy = !c.exact;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units.data(), n, out, 16, nullptr, &lossy),
            static_cast<int>(c.bytes.size()));
  EXPECT_EQ(lossy == FALSE, c.exact);
  // The comparison covers the counted bytes, including a converted final zero where the case has
  // one.
  EXPECT_EQ(std::string(out, c.bytes.size()), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactAnsi, testing::ValuesIn(kExactCases),
                         [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

TEST(Conversion, StrictUtf8RefusesASurrogateWithoutItsPartner) {
  const WCHAR pair[] = {0x61, 0xD83D, 0xDE00};
  char out[8] = {};
  // The letter takes one byte and the surrogate pair four, which makes 5.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, pair, 3, out, 8, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(out, 5), BYTES("a\xF0\x9F\x98\x80"));
  // One text ends in a high surrogate and the other begins with a low one, so neither has a pair.
  // Without the strict flag the same texts give 4 bytes: one for the letter and three for U+FFFD.
  for (const std::vector<WCHAR>& lone : {std::vector<WCHAR>{0x61, 0xD83D}, std::vector<WCHAR>{0xDE00, 0x61}}) {
    // Clearing the error first means a code left by an earlier call can't satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 2, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // Without the flag the surrogate becomes U+FFFD.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone.data(), 2, out, 8, nullptr, nullptr), 4);
  }
}

// UTF-16 to UTF-8, the way the second look-up of a key converts it.
struct Utf16Case {
  const char* name;
  std::vector<unsigned> units;
  std::string bytes;
};

// In the last case only the second high surrogate has a partner: the first turns into U+FFFD, EF
// BF BD, and the pair D800 DC00 is U+10000, F0 90 80 80. The case last_of_each_length takes the
// highest code points that fit in one, two and three bytes.
const Utf16Case kUtf16Cases[] = {
    {"ascii_with_terminator", {0x41, 0x62, 0}, BYTES("Ab\0")},
    {"embedded_zero", {0x61, 0, 0x62}, BYTES("a\0b")},
    {"two_byte", {0xE9, 0xFC, 0xA9}, "\xC3\xA9\xC3\xBC\xC2\xA9"},
    {"three_byte", {0x2019, 0x2026, 0x2013, 0x20AC}, "\xE2\x80\x99\xE2\x80\xA6\xE2\x80\x93\xE2\x82\xAC"},
    {"last_of_each_length", {0x7F, 0x7FF, 0xFFFF}, "\x7F\xDF\xBF\xEF\xBF\xBF"},
    {"surrogate_pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    {"highest_code_point", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
    {"lone_high_surrogate", {0x61, 0xD800, 0x62}, "a\xEF\xBF\xBD" "b"},
    {"lone_low_surrogate", {0xDC00, 0x61}, "\xEF\xBF\xBD" "a"},
    {"high_surrogate_at_the_end", {0x61, 0xDBFF}, "a\xEF\xBF\xBD"},
    {"two_high_surrogates", {0xD800, 0xD800, 0xDC00}, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
};

void PrintTo(const Utf16Case& c, std::ostream* out) { *out << c.name; }

class Utf16ToUtf8 : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8, ConvertsAsWindowsDoes) {
  const Utf16Case& c = GetParam();
  std::vector<WCHAR> units(c.units.begin(), c.units.end());
  int n = static_cast<int>(units.size());
  char out[64];
  int written = WideCharToMultiByte(CP_UTF8, 0, units.data(), n, out, 64, nullptr, nullptr);
  // A failed call returns 0 and compares as an empty string. The test for a positive count keeps a
  // negative one from turning into a huge size_t.
  EXPECT_EQ(std::string(out, static_cast<size_t>(written > 0 ? written : 0)), c.bytes);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, units.data(), n, nullptr, 0, nullptr, nullptr),
            static_cast<int>(c.bytes.size()));
  // Exactly the room needed, and one byte less.
  int size = static_cast<int>(c.bytes.size());
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, units.data(), n, out, size, nullptr, nullptr), size);
  // A case must convert to at least two bytes: with one, size - 1 would be 0, which asks the
  // function to measure instead of refusing the output.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, units.data(), n, out, size - 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16ToUtf8, testing::ValuesIn(kUtf16Cases),
                         [](const testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.name); });

// Every byte of 1252 through UTF-16 to UTF-8 and back: the chain from a
// host's text to the form of a key in a UTF-8 language file.
TEST(Conversion, AnsiCodePageReachesUtf8AndBack) {
  for (unsigned byte = 1; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    WCHAR unit = 0;
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, &in, 1, &unit, 1), 1) << byte;
    char utf8[4];
    int n = WideCharToMultiByte(CP_UTF8, 0, &unit, 1, utf8, 4, nullptr, nullptr);
    // The length follows from the unit, not the byte: 0x41 takes one byte, 0xE9 two, and 0x80,
    // whose unit is 0x20AC, three.
    ASSERT_EQ(n, byte < 0x80 ? 1 : unit < 0x800 ? 2 : 3) << "byte " << byte;
    WCHAR back = 0;
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, n, &back, 1), 1) << "byte " << byte;
    EXPECT_EQ(back, unit) << "byte " << byte;
  }
}

}  // namespace

namespace {

// Long runs of ASCII between multi-byte characters, at every alignment, in
// well-formed UTF-8 whose units are known.
TEST(Conversion, LongTextsConvertWholeAtEveryAlignment) {
  const char* pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "%"};
  // Entry for entry, these are the units of the pieces above, so the two arrays must keep the same
  // order and length.
  const std::vector<unsigned> pieceUnits[] = {{0xE9}, {0x20AC}, {0xD83D, 0xDE00}, {0x25}};
  for (int run = 0; run < 20; ++run) {
    std::string bytes;
    std::vector<unsigned> units;
    for (int i = 0; i < 12; ++i) {
      // The run of letters grows with i % 5, which shifts the multi-byte pieces to changing
      // offsets. For run 0 the lengths go 0, 1, 2, 3, 4 and start again at 0; for run 19 they go
      // from 19 to 23.
      for (int k = 0; k < run + i % 5; ++k) {
        // Adding i makes each run start at a different letter, so a block that is skipped or
        // copied twice is more likely to show in the comparison.
        char c = static_cast<char>('a' + (k + i) % 26);
        bytes += c;
        units.push_back(static_cast<unsigned>(c));
      }
      bytes += pieces[i % 4];
      units.insert(units.end(), pieceUnits[i % 4].begin(), pieceUnits[i % 4].end());
    }
    bytes += '\0';
    units.push_back(0);
    // Four spare units with a known fill stand behind the expected text, so a write just past its
    // end shows up.
    std::vector<WCHAR> out(units.size() + 4, 0x7777);
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(),
                                static_cast<int>(out.size()));
    ASSERT_EQ(n, static_cast<int>(units.size())) << "run " << run;
    EXPECT_EQ(ToUnits(out.data(), n), units) << "run " << run;
    EXPECT_EQ(out[units.size()], 0x7777) << "nothing written past the text";
    // Exactly the room needed, and one unit less.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    // The converted text needs n units, its final zero included. One unit less must fail with 0
    // and not return a shortened text.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n - 1), 0);
  }
}

}  // namespace
