// Values stored as UTF-16 once loaded: every call hands out what it handed
// out from the UTF-8 bytes (the units of MultiByteToWideChar(CP_UTF8, 0),
// the very bytes for the UTF-8 call), at every buffer size, and the stored
// form is chosen only where it takes no more room.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary/hit_form.h"
#include "language_file.h"
#include "platform/kernel.h"

using tktest::WString;
using namespace std::string_literals;

namespace {

struct Case {
  std::string key;
  std::string value;  // its bytes as the file holds them, unescaped
  bool utf16;         // stored as UTF-16 once loaded
};

// Each value comes twice, behind keys one byte apart, so that it starts at
// an odd and at an even place of the file.
const Case kCases[] = {
    {"Open file", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x8F", true},
    {"Open file ", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE9\x96\x8B\xE3\x81\x8F", true},
    {"%d files", "%d \xE1\x83\xA4\xE1\x83\x90\xE1\x83\x98\xE1\x83\x9A\xE1\x83\x98", true},
    {"%d files ", "%d \xE1\x83\xA4\xE1\x83\x90\xE1\x83\x98\xE1\x83\x9A\xE1\x83\x98", true},
    {"%s lost", "\xE1\x83\xA4\xE1\x83\x90\xE1\x83\x98\xE1\x83\x9A\xE1\x83\x98", true},  // its % sign lost
    {"Smile", "\xF0\x9F\x98\x80\xE9\x96\x8B\xE9\x96\x8B", true},  // a surrogate pair
    {"Smile ", "\xF0\x9F\x98\x80\xE9\x96\x8B\xE9\x96\x8B", true},
    {"Smiles", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82", false},  // its zero takes a byte more
    {"Zero", "\xE9\x96\x8B\xE3\x81\x8F\0%\xE9\x96\x8B\xE3\x81\x8F"s, true},  // no % counted after the zero
    {"Zero ", "\xE9\x96\x8B\xE3\x81\x8F\0%\xE9\x96\x8B\xE3\x81\x8F"s, true},
    {"Two", "\xE9\x96\x8B\xE3\x81\x8F", true},  // six bytes of units in seven, at either place
    {"Russian", "\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C %s", false},  // UTF-16 is longer
    {"Latin", "\xC3\x96" "ffnen", false},
    {"Broken", "\xE9\x96\x8B\xE9\x96\xFF\xE9\x96\x8B\xE9\x96\x8B", false},  // ill-formed: left to the conversion
    {"Cut", "\xE9\x96\x8B\xE9\x96\x8B\xE9\x96", false},
};

// A file line: the value's zero written as an escape.
std::string Line(const Case& c) {
  std::string value;
  for (char b : c.value) value += b == '\0' ? "\\0"s : std::string(1, b);
  return "\"" + c.key + "\" = \"" + value + "\"\n";
}

std::string File() {
  std::string file;
  for (const Case& c : kCases) file += Line(c);
  return file;
}

// What tkTranslateStrW gives from the UTF-8 bytes into `capacity` units:
// the conversion, used when it fits and keeps the key's % signs, else the
// key from the ANSI code page.
int Expected(const Case& c, std::vector<tkWideChar>& out, int capacity) {
  const std::string bytes = c.value + '\0';
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), capacity);
  if (n > 0 && out[n - 1] != 0) n = n < capacity ? (out[n++] = 0, n) : 0;
  int signs = 0;
  for (int i = 0; i < capacity && out[i] != 0; ++i) signs += out[i] == '%';
  int keySigns = 0;
  for (char ch : c.key) keySigns += ch == '%';
  if (signs == keySigns) return n;
  return MultiByteToWideChar(CP_ACP, 0, c.key.c_str(), static_cast<int>(c.key.size()) + 1, out.data(), capacity);
}

class HitForm : public testing::Test {
 protected:
  tktest::LoadedLanguage language_{File()};
  int index() const { return language_.index(); }
};

}  // namespace

TEST_F(HitForm, EveryCallGivesWhatTheUtf8BytesGaveAtEveryBufferSize) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    const std::string bytes = c.value + '\0';
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    for (int capacity = 1; capacity <= units + 2; ++capacity) {
      SCOPED_TRACE(capacity);
      std::vector<tkWideChar> expected(static_cast<size_t>(capacity), 0x7777);
      std::vector<tkWideChar> got(static_cast<size_t>(capacity), 0x7777);
      const int n = Expected(c, expected, capacity);
      EXPECT_EQ(tkTranslateStrW(index(), got.data(), capacity, c.key.c_str(), 0), n);
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, expected.begin()));
      // The same through the wide call, the key being ASCII.
      WString wideKey(c.key.begin(), c.key.end());
      std::vector<tkWideChar> wide(static_cast<size_t>(capacity), 0x7777);
      EXPECT_EQ(tkTranslateWideStrW(index(), wide.data(), capacity, wideKey.c_str(), 0), n);
      EXPECT_TRUE(std::equal(wide.begin(), wide.begin() + n, expected.begin()));
    }

    int keySigns = 0;
    for (char ch : c.key) keySigns += ch == '%';
    int signs = 0;
    for (char ch : c.value) {
      if (ch == '\0') break;
      signs += ch == '%';
    }
    const bool used = signs == keySigns;
    char* result = nullptr;
    char* compat = tkTranslateStrCompat(index(), c.key.c_str(), &result);
    ASSERT_NE(compat, nullptr);
    const std::string& handed = used ? bytes : c.key + '\0';
    EXPECT_EQ(std::string(compat, handed.size()), handed) << "the UTF-8 call hands out other bytes";
    EXPECT_EQ(FreeBuffer(compat), 1);

    WString wideKey(c.key.begin(), c.key.end());
    tkWideChar* wideResult = nullptr;
    tkWideChar* compatW = tkTranslateStrCompatW(index(), wideKey.c_str(), &wideResult);
    ASSERT_NE(compatW, nullptr);
    std::vector<tkWideChar> all(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), all.data(), units);
    const WString expectedW = used ? WString(all.begin(), all.end()) : wideKey + tkWideChar(0);
    EXPECT_EQ(WString(compatW, expectedW.size()), expectedW);
    EXPECT_EQ(FreeBuffer(compatW), 1);
  }
}

TEST(HitFormStore, UnitsWhereTheyFitAndTheVeryBytesBack) {
  tktest::TempDir dir;
  const std::string file = File();
  const WString path = dir.WriteWide("forms.lang", file);
  tk::CDictionary loaded;
  ASSERT_TRUE(loaded.LoadFile(path.c_str()).value());
  tk::CDictionary parsed;  // the same file parsed, left as its bytes
  std::vector<char> bytes(file.begin(), file.end());
  bytes.push_back(0);
  {
    tk::CLockGuard guard(parsed);
    ASSERT_TRUE(parsed.LoadBytes(bytes.data(), static_cast<uint32_t>(file.size()), nullptr).ok());
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    const std::string key = c.key + '\0';
    const tk::CMapEntry* entry = loaded.Find(key.data(), static_cast<int32_t>(key.size()));
    const tk::CMapEntry* original = parsed.Find(key.data(), static_cast<int32_t>(key.size()));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(entry->traits().form == tk::ValueForm::kUtf16, c.utf16);
    // Known from the parse already: only such values are visited after it.
    if (c.utf16) EXPECT_TRUE(original->traits().narrowerAsUtf16);
    if (c.key == "Russian" || c.key == "Latin") EXPECT_FALSE(original->traits().narrowerAsUtf16);
    EXPECT_EQ(entry->traits().percentSigns, original->traits().percentSigns);
    if (c.utf16) EXPECT_EQ(reinterpret_cast<uintptr_t>(entry->value.bytes()) % 2, 0u);
    tk::CByteString back = tk::StoredValueUtf8(*entry);
    ASSERT_EQ(back.count(), original->value.count());
    EXPECT_EQ(std::memcmp(back.bytes(), original->value.bytes(), static_cast<size_t>(back.count())), 0);
  }
}
