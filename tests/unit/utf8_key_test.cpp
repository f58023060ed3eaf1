// The UTF-8 form of an ANSI key: exactly the key's bytes converted, its
// terminator and embedded zeros included, with each en dash stored as the
// byte 0x96 as the loader stores keys.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// Both readings of a UTF-16 text, the one of this build and the one of the
// builds without SSE2, checked against the platform's own conversion.
enum class Reading { kBuild, kWords };

struct Read {
  int32_t units;
  int32_t percentSigns;
  bool ascii;
  bool formed;
  std::string form;  // the UTF-8 form, or the ASCII form
};

Read ReadWith(Reading reading, const WCHAR* text, int32_t units) {
  auto take = [](const tk::CWideSource& source) {
    Read r{source.units(), source.percentSigns(), source.asciiForm() != nullptr, source.utf8Form() != nullptr, {}};
    if (r.formed) r.form.assign(source.utf8Form(), static_cast<size_t>(source.utf8Count()));
    if (r.ascii) {
      EXPECT_EQ(source.asciiForm(), source.utf8Form());
      EXPECT_EQ(source.utf8Count(), source.units());
    }
    return r;
  };
  if (reading == Reading::kBuild) return take(tk::CWideSource(text, units));
  return take(tk::CWideSource(text, units, tk::CWordAtATime()));
}

// What a reading of `units` units (0: through the first zero) must give.
Read Expected(const WCHAR* text, int32_t units) {
  Read r{};
  r.units = units;
  if (units == 0) {
    while (text[r.units] != 0) ++r.units;
    ++r.units;
  }
  bool counting = true;
  bool ascii = true;
  for (int32_t i = 0; i < r.units; ++i) {
    counting = counting && text[i] != 0;
    r.percentSigns += counting && text[i] == 0x25;
    ascii = ascii && text[i] < 0x80;
  }
  const bool local = r.units <= tk::CWideSource::kLocalUnits;
  r.ascii = ascii && local;
  tk::CUtf8Key utf8;
  r.formed = local && utf8.FormFromWide(text, r.units);
  if (r.formed) r.form.assign(utf8.bytes(), static_cast<size_t>(utf8.count()));
  return r;
}

void ExpectSameRead(const Read& got, const Read& expected) {
  EXPECT_EQ(got.units, expected.units);
  EXPECT_EQ(got.percentSigns, expected.percentSigns);
  EXPECT_EQ(got.ascii, expected.ascii);
  ASSERT_EQ(got.formed, expected.formed);
  EXPECT_EQ(got.form, expected.form);
}

// A unit, or a pair, that the reading must meet anywhere in a block.
struct Special {
  const char* name;
  std::vector<WCHAR> units;
};

const Special kSpecials[] = {
    {"percent", {0x25}},
    {"two_bytes_lowest", {0x80}},
    {"two_bytes_highest", {0x7FF}},
    {"latin1_top", {0xFF}},
    {"above_a_byte", {0x100}},
    {"three_bytes_lowest", {0x800}},
    {"en_dash", {0x2013}},
    {"sign_bit_set", {0x8000}},
    {"last_unit", {0xFFFF}},
    {"surrogate_pair", {0xD83D, 0xDE00}},
    {"lone_high_surrogate", {0xD800}},
    {"lone_low_surrogate", {0xDC00}},
    {"pair_reversed", {0xDE00, 0xD83D}},
    {"two_high_surrogates", {0xD800, 0xDBFF}},
    {"two_low_surrogates", {0xDC00, 0xDFFF}},
    {"highest_pair", {0xDBFF, 0xDFFF}},
    {"en_dash_then_percent", {0x2013, 0x25}},
};

// Texts of every length about the blocks and the stack's limit, at several
// starts, with a special unit at each edge of a block: every reading gives
// the platform's UTF-8 form (en dashes as 0x96), the units and the % signs.
TEST(WideSource, EveryReadingGivesTheFormsOfTheConversion) {
  constexpr size_t kLocal = tk::CWideSource::kLocalUnits;
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 50; ++n) lengths.push_back(n);
  for (size_t n : {kLocal - 18, kLocal - 17, kLocal - 16, kLocal - 3, kLocal - 2, kLocal - 1, kLocal, kLocal + 1,
                   kLocal + 15, kLocal + 16, 3 * kLocal})
    lengths.push_back(n);
  for (size_t length : lengths) {
    std::vector<size_t> positions;
    for (size_t at : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(14), size_t(15), size_t(16), size_t(17),
                      size_t(31), size_t(32), length / 2, length - 2, length - 1, kLocal - 2, kLocal - 1})
      if (at < length) positions.push_back(at);
    for (const Special& special : kSpecials) {
      for (size_t at : positions) {
        for (size_t start : {size_t(0), size_t(3), size_t(7)}) {
          // After the zero, units that must not count: % signs and a letter
          // that is not ASCII.
          std::vector<WCHAR> buffer(start + length + 40, 0x25);
          buffer[start + length + 7] = 0xE9;
          WCHAR* text = buffer.data() + start;
          text[length] = 0;
          for (size_t i = 0; i < length; ++i) text[i] = static_cast<WCHAR>(i % 7 == 3 ? 0x25 : 0x41 + i % 26);
          for (size_t k = 0; k < special.units.size() && at + k < length; ++k) text[at + k] = special.units[k];
          SCOPED_TRACE(std::string(special.name) + " at " + std::to_string(at) + ", length " +
                       std::to_string(length) + ", start " + std::to_string(start));
          for (Reading reading : {Reading::kBuild, Reading::kWords}) {
            SCOPED_TRACE(reading == Reading::kBuild ? "this build's reading" : "word at a time");
            ExpectSameRead(ReadWith(reading, text, 0), Expected(text, 0));
            const auto counted = static_cast<int32_t>(length + 1);
            ExpectSameRead(ReadWith(reading, text, counted), Expected(text, counted));
            if (length > 0) {
              ExpectSameRead(ReadWith(reading, text, counted - 1), Expected(text, counted - 1));
            }
          }
        }
      }
    }
  }
}

// With a count, zero units are part of the text and its forms; % signs
// count only before the first of them.
TEST(WideSource, ZeroUnitsInACountedTextAreFormedAndEndTheSignsCounted) {
  struct Case {
    const char* name;
    std::vector<WCHAR> units;
  };
  std::vector<Case> cases = {
      {"zero_first", {0, 0x25, 0x41}},
      {"zero_last", {0x25, 0x41, 0}},
      {"zeros_around_a_pair", {0x25, 0, 0xD83D, 0xDE00, 0, 0x25}},
      {"zero_then_lone_surrogate", {0x25, 0, 0xD800, 0x25}},
      {"lone_surrogate_then_zero", {0x25, 0xDC00, 0x25, 0, 0x25}},
      {"only_zeros", {0, 0, 0}},
  };
  // A zero at each place of the first blocks, % signs on either side.
  for (size_t at = 0; at < 40; ++at) {
    Case c{"zero_in_a_long_run", std::vector<WCHAR>(48, 0x25)};
    c.units[at] = 0;
    if (at % 3 == 0) c.units[47] = 0xE9;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto units = static_cast<int32_t>(c.units.size());
    for (Reading reading : {Reading::kBuild, Reading::kWords}) {
      ExpectSameRead(ReadWith(reading, c.units.data(), units), Expected(c.units.data(), units));
    }
  }
}

// Memory whose last page before `units` units ends is followed by one that
// cannot be read: a reading that went past the text's last unit into it
// would fault.
class CGuardedUnits {
 public:
  explicit CGuardedUnits(size_t units) {
    page_ = PageSize();
    span_ = (units * sizeof(WCHAR) + page_ - 1) / page_ * page_ + page_;
#ifdef _WIN32
    base_ = static_cast<char*>(VirtualAlloc(nullptr, span_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (base_ != nullptr) VirtualProtect(base_ + span_ - page_, page_, PAGE_NOACCESS, &old);
#else
    void* p = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    if (base_ != nullptr) mprotect(base_ + span_ - page_, page_, PROT_NONE);
#endif
    units_ = reinterpret_cast<WCHAR*>(base_ + span_ - page_) - units;
  }
  ~CGuardedUnits() {
#ifdef _WIN32
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
#else
    if (base_ != nullptr) munmap(base_, span_);
#endif
  }
  CGuardedUnits(const CGuardedUnits&) = delete;
  CGuardedUnits& operator=(const CGuardedUnits&) = delete;

  bool ok() const { return base_ != nullptr; }
  WCHAR* units() const { return units_; }

 private:
  static size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
  }
  size_t page_ = 0;
  size_t span_ = 0;
  char* base_ = nullptr;
  WCHAR* units_ = nullptr;
};

// A text whose zero, or whose last counted unit, is the last unit before a
// page that cannot be read is read whole and no further, whatever its
// length and its units.
TEST(WideSource, ReadsNothingPastTheLastUnitBeforeAnUnreadablePage) {
  constexpr size_t kLocal = tk::CWideSource::kLocalUnits;
  for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(15), size_t(16), size_t(17), size_t(33),
                        kLocal - 1, kLocal, kLocal + 1, size_t(5000)}) {
    for (WCHAR high : {WCHAR(0), WCHAR(0xE9), WCHAR(0x2265), WCHAR(0xD800)}) {
      CGuardedUnits memory(length + 1);
      ASSERT_TRUE(memory.ok());
      WCHAR* text = memory.units();
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<WCHAR>(i % 9 == 4 ? 0x25 : 0x61 + i % 26);
      if (high != 0 && length > 0) text[length - 1] = high;
      text[length] = 0;
      SCOPED_TRACE("length " + std::to_string(length) + ", high " + std::to_string(high));
      for (Reading reading : {Reading::kBuild, Reading::kWords}) {
        ExpectSameRead(ReadWith(reading, text, 0), Expected(text, 0));
        // Counted without the zero: the text's last unit ends the page.
        if (length > 0) {
          ExpectSameRead(ReadWith(reading, text + 1, static_cast<int32_t>(length)),
                         Expected(text + 1, static_cast<int32_t>(length)));
        }
      }
    }
  }
}

}  // namespace


namespace {

// A text measured through its zero with its % signs counted on the way, at
// every start within a block, for lengths on both sides of the blocks,
// with % signs at the edges, before and after the zero, and bytes above
// 0x7F: the length and the count the plain scan gives.
TEST(KeyView, MeasuresAndCountsPercentSignsInOnePass) {
  std::mt19937 random(5);
  const char pieces[] = {'a', '%', '%', '\xE9', '\x80', ' '};
  for (size_t length = 0; length <= 70; ++length) {
    for (size_t start = 0; start < 16; ++start) {
      std::string buffer(start, '%');
      for (size_t i = 0; i < length; ++i) buffer += pieces[random() % sizeof(pieces)];
      buffer += '\0';
      buffer += "%%%%%%%%%%%%%%%%%%%%";  // after the zero: not the text's
      const char* text = buffer.data() + start;
      SCOPED_TRACE(testing::Message() << "length " << length << ", start " << start);
      int32_t expectedSigns = 0;
      for (size_t i = 0; i < length; ++i) expectedSigns += text[i] == '%';
      int32_t signs = 3;  // added to
      EXPECT_EQ(tk::MeasureCountingPercentSigns(text, signs), length);
      EXPECT_EQ(signs, expectedSigns + 3);
      tk::CKeyView measured(text, 0);
      EXPECT_EQ(measured.count(), static_cast<int32_t>(length + 1));
      EXPECT_EQ(measured.percentSigns(), expectedSigns);
      // Given a count, the % signs are still those before the zero.
      if (length > 0) {
        tk::CKeyView counted(text, 1);
        EXPECT_EQ(counted.count(), 1);
        EXPECT_EQ(counted.percentSigns(), expectedSigns);
      }
    }
  }
}

}  // namespace
