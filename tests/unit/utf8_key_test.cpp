// The UTF-8 form of an ANSI key: exactly the key's bytes converted, its
// terminator and embedded zeros included, with each en dash stored as the
// byte 0x96 as the loader stores keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translate/utf8_key.h"

namespace {

#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

struct FormCase {
  const char* name;
  std::string ansi;  // all of it is converted
  std::string utf8;
};

const FormCase kForms[] = {
    {"terminator_kept", BYTES("Caf\xE9\0"), BYTES("Caf\xC3\xA9\0")},
    {"no_terminator_none_added", BYTES("Caf\xE9"), BYTES("Caf\xC3\xA9")},
    {"embedded_zero", BYTES("\xE9\0x\0"), BYTES("\xC3\xA9\0x\0")},
    {"curly_apostrophe_ellipsis_copyright", BYTES("\x92\x85\xA9\0"), BYTES("\xE2\x80\x99\xE2\x80\xA6\xC2\xA9\0")},
    {"en_dash_as_keys_hold_it", BYTES("a \x96 b\0"), BYTES("a \x96 b\0")},
    {"en_dash_beside_other_letters", BYTES("Caf\xE9 \x96\x96 men\xFC\0"), BYTES("Caf\xC3\xA9 \x96\x96 men\xC3\xBC\0")},
    {"em_dash_stays_utf8", BYTES("\x97\0"), BYTES("\xE2\x80\x94\0")},
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

class Utf8KeyForm : public testing::TestWithParam<FormCase> {};

TEST_P(Utf8KeyForm, HasTheShapeOfTheKey) {
  const FormCase& c = GetParam();
  tk::CUtf8Key key;
  ASSERT_TRUE(key.Form(c.ansi.data(), static_cast<int32_t>(c.ansi.size())));
  EXPECT_EQ(std::string(key.bytes(), static_cast<size_t>(key.count())), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Forms, Utf8KeyForm, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(Utf8Key, RefusesAKeyOfNoBytesAndIsFormedOnce) {
  tk::CUtf8Key key;
  EXPECT_FALSE(key.Form("x", 0));
  EXPECT_FALSE(key.Form(nullptr, 1));
  EXPECT_FALSE(key.Form("x", -1));
  EXPECT_EQ(key.bytes(), nullptr);
  EXPECT_EQ(key.count(), 0);
  ASSERT_TRUE(key.Form("\xE9", 1));
  EXPECT_FALSE(key.Form("\xFC", 1));
  EXPECT_EQ(std::string(key.bytes(), static_cast<size_t>(key.count())), "\xC3\xA9");
}

TEST(Utf8Key, HighBytesAreFoundAnywhereInTheCount) {
  EXPECT_FALSE(tk::HasByteAbove7F(nullptr, 0));
  EXPECT_FALSE(tk::HasByteAbove7F("plain ASCII\x7F", 12));
  const char late[] = "a\0b\x80";
  EXPECT_TRUE(tk::HasByteAbove7F(late, 4));
  EXPECT_FALSE(tk::HasByteAbove7F(late, 3));
}

// The UTF-8 form of a UTF-16 text, made the same way.
TEST(Utf8Key, FormsFromUtf16TheWayTheLoaderStoresKeys) {
  struct Case {
    std::u16string units;
    const char* utf8;  // null: no form
  };
  const Case cases[] = {
      {std::u16string(u"Caf\u00E9\0", 5), "Caf\xC3\xA9"},
      {u"\u2265 \u2013 \u2715", "\xE2\x89\xA5 \x96 \xE2\x9C\x95"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"a\xD800", nullptr},
      {u"\xDC00", nullptr},
  };
  for (const Case& c : cases) {
    tk::CUtf8Key key;
    std::vector<WCHAR> units(c.units.begin(), c.units.end());
    bool formed = key.FormFromWide(units.data(), static_cast<int32_t>(units.size()));
    ASSERT_EQ(formed, c.utf8 != nullptr) << c.utf8;
    if (!formed) continue;
    // The terminator of the first case is part of its form.
    std::string expected(c.utf8);
    if (c.units.back() == 0) expected += '\0';
    EXPECT_EQ(std::string(key.bytes(), static_cast<size_t>(key.count())), expected);
  }
  tk::CUtf8Key refused;
  EXPECT_FALSE(refused.FormFromWide(nullptr, 1));
  const WCHAR one[] = {0x41};
  EXPECT_FALSE(refused.FormFromWide(one, 0));
}

// A UTF-16 text read once, at every start within an aligned block and for
// lengths on both sides of the whole blocks and of the texts kept on the
// stack: its units through the terminator, its % signs, and its bytes when
// it is short and ASCII alone.
TEST(WideSource, ReadsTheTextOnceAtEveryStartAndLength) {
  constexpr size_t kLocal = tk::CWideSource::kLocalUnits;
  for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(15), size_t(16), size_t(17),
                        size_t(31), kLocal - 2, kLocal - 1, kLocal, kLocal + 1, kLocal + 40}) {
    for (size_t start = 0; start < 8; ++start) {
      for (WCHAR high : {WCHAR(0), WCHAR(0xE9), WCHAR(0x2265)}) {
        std::vector<WCHAR> buffer(start + length + 1, 0);
        std::string bytes;
        int32_t percents = 0;
        for (size_t i = 0; i < length; ++i) {
          WCHAR unit = i % 5 == 2 ? WCHAR(0x25) : WCHAR(0x61 + i % 26);
          if (high != 0 && i == length / 2) unit = high;
          buffer[start + i] = unit;
          bytes += static_cast<char>(unit);
          percents += unit == 0x25;
        }
        bytes += '\0';
        const WCHAR* text = buffer.data() + start;
        SCOPED_TRACE("length " + std::to_string(length) + ", start " + std::to_string(start) + ", high " +
                     std::to_string(high));
        tk::CWideSource measured(text, 0);
        EXPECT_EQ(measured.units(), static_cast<int32_t>(length + 1));
        EXPECT_EQ(measured.percentSigns(), percents);
        const bool ascii = (high == 0 || length == 0) && length + 1 <= tk::CWideSource::kLocalUnits;
        ASSERT_EQ(measured.asciiForm() != nullptr, ascii);
        if (ascii) {
          EXPECT_EQ(std::string(measured.asciiForm(), length + 1), bytes);
        }
        // Given its count, the same text gives the same.
        tk::CWideSource counted(text, static_cast<int32_t>(length + 1));
        EXPECT_EQ(counted.units(), measured.units());
        EXPECT_EQ(counted.percentSigns(), percents);
        EXPECT_EQ(counted.asciiForm() != nullptr, ascii);
      }
    }
  }
}

// With a count given, the % signs after an embedded zero do not count, and
// the text is all the units given.
TEST(WideSource, ACountedTextCountsPercentSignsBeforeItsFirstZero) {
  const WCHAR text[] = {0x25, 0x61, 0, 0x25, 0x25};
  tk::CWideSource source(text, 5);
  EXPECT_EQ(source.units(), 5);
  EXPECT_EQ(source.percentSigns(), 1);
  ASSERT_NE(source.asciiForm(), nullptr);
  EXPECT_EQ(std::string(source.asciiForm(), 5), std::string("%a\0%%", 5));
}

}  // namespace
