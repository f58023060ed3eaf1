// Values stored as UTF-16 once loaded: every call hands out what it handed
// out from the UTF-8 bytes (the units of MultiByteToWideChar(CP_UTF8, 0),
// the very bytes for the UTF-8 call), at every buffer size, and the stored
// form is chosen only where it takes no more room, or at most half as much
// again where the room between the file's texts holds it.
#include <gtest/gtest.h>

#include <algorithm>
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
    {"Smiles", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82", true},  // its zero takes a byte more
    {"Zero", "\xE9\x96\x8B\xE3\x81\x8F\0%\xE9\x96\x8B\xE3\x81\x8F"s, true},  // no % counted after the zero
    {"Zero ", "\xE9\x96\x8B\xE3\x81\x8F\0%\xE9\x96\x8B\xE3\x81\x8F"s, true},
    {"Two", "\xE9\x96\x8B\xE3\x81\x8F", true},  // six bytes of units in seven, at either place
    {"Russian", "\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C %s", true},  // UTF-16 is longer
    {"Russian ", "\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C %s", true},
    {"%s: open", "%s: \xCE\x86\xCE\xBD\xCE\xBF\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1", true},  // Greek
    {"Open file.", "\xD7\xA4\xD7\xAA\xD7\x97 \xD7\xA7\xD7\x95\xD7\x91\xD7\xA5.", true},  // Hebrew
    {"Open file?", "\xD9\x81\xD8\xAA\xD8\xAD \xD9\x85\xD9\x84\xD9\x81\xD8\x9F", true},  // Arabic
    {"Mixed", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xCE\xA9 \xE9\x96\x8B \xF0\x9F\x98\x80", true},
    {"Mixed ", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xCE\xA9 \xE9\x96\x8B \xF0\x9F\x98\x80", true},
    // Four letters of two bytes and seven ASCII bytes take 24 bytes as
    // UTF-16, 1.5 times their 16; an ASCII byte more is over that.
    {"Under", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB 123456", true},
    {"Over", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB 1234567", false},
    {"Cyrillic zero", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\0%d \xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"s, true},
    {"Cyrillic broken", "\xD0\xA4\xD0\xB0\xD0\xD0\xB9\xD0\xBB", false},
    {"Cyrillic cut", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0", false},
    {"Surrogate", "\xD0\xA4\xD0\xB0 \xED\xA0\x80", false},  // an encoded surrogate is ill-formed
    {"Latin", "\xC3\x96" "ffnen", false},
    {"Ascii", "Open the file", false},  // widened by a hit
    {"Broken", "\xE9\x96\x8B\xE9\x96\xFF\xE9\x96\x8B\xE9\x96\x8B", false},  // ill-formed: left to the conversion
    {"Cut", "\xE9\x96\x8B\xE9\x96\x8B\xE9\x96", false},
};

// A text as the file writes it: a zero and a line feed as escapes.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char b : text) out += b == '\0' ? "\\0"s : b == '\n' ? "\\n"s : std::string(1, b);
  return out;
}

std::string Line(const Case& c) { return "\"" + Escaped(c.key) + "\" = \"" + Escaped(c.value) + "\"\n"; }

// Each line after a comment, which leaves room for the units of a value
// that grows.
std::string File() {
  std::string file;
  for (const Case& c : kCases) file += "// a comment that the load gives back to the heap\n" + Line(c);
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

// Every call on the key of `c` (ASCII) in the language `index` gives what
// it gives from the UTF-8 bytes of its value, at every buffer size.
void ExpectCallsGiveWhatTheBytesGave(int index, const Case& c) {
  SCOPED_TRACE(c.key);
  const std::string bytes = c.value + '\0';
  const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  for (int capacity = 1; capacity <= units + 2; ++capacity) {
    SCOPED_TRACE(capacity);
    std::vector<tkWideChar> expected(static_cast<size_t>(capacity), 0x7777);
    std::vector<tkWideChar> got(static_cast<size_t>(capacity), 0x7777);
    const int n = Expected(c, expected, capacity);
    EXPECT_EQ(tkTranslateStrW(index, got.data(), capacity, c.key.c_str(), 0), n);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, expected.begin()));
    // The same through the wide call, the key being ASCII.
    WString wideKey(c.key.begin(), c.key.end());
    std::vector<tkWideChar> wide(static_cast<size_t>(capacity), 0x7777);
    EXPECT_EQ(tkTranslateWideStrW(index, wide.data(), capacity, wideKey.c_str(), 0), n);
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
  char* compat = tkTranslateStrCompat(index, c.key.c_str(), &result);
  ASSERT_NE(compat, nullptr);
  const std::string& handed = used ? bytes : c.key + '\0';
  EXPECT_EQ(std::string(compat, handed.size()), handed) << "the UTF-8 call hands out other bytes";
  EXPECT_EQ(FreeBuffer(compat), 1);

  WString wideKey(c.key.begin(), c.key.end());
  tkWideChar* wideResult = nullptr;
  tkWideChar* compatW = tkTranslateStrCompatW(index, wideKey.c_str(), &wideResult);
  ASSERT_NE(compatW, nullptr);
  std::vector<tkWideChar> all(static_cast<size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), all.data(), units);
  const WString expectedW = used ? WString(all.begin(), all.end()) : wideKey + tkWideChar(0);
  EXPECT_EQ(WString(compatW, expectedW.size()), expectedW);
  EXPECT_EQ(FreeBuffer(compatW), 1);
}

class HitForm : public testing::Test {
 protected:
  tktest::LoadedLanguage language_{File()};
  int index() const { return language_.index(); }
};

}  // namespace

TEST_F(HitForm, EveryCallGivesWhatTheUtf8BytesGaveAtEveryBufferSize) {
  for (const Case& c : kCases) ExpectCallsGiveWhatTheBytesGave(index(), c);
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
    // Known from the parse already: only such values are stored in their
    // own place once the load is complete.
    if (c.utf16) {
      const int units = MultiByteToWideChar(CP_UTF8, 0, original->value.bytes(), original->value.count(), nullptr, 0);
      EXPECT_EQ(original->traits().narrowerAsUtf16, units * 2 <= original->value.count());
    }
    if (c.key == "Russian" || c.key == "Latin") EXPECT_FALSE(original->traits().narrowerAsUtf16);
    EXPECT_EQ(entry->traits().percentSigns, original->traits().percentSigns);
    if (c.utf16) EXPECT_EQ(reinterpret_cast<uintptr_t>(entry->value.bytes()) % 2, 0u);
    tk::CByteString back = tk::StoredValueUtf8(*entry);
    ASSERT_EQ(back.count(), original->value.count());
    EXPECT_EQ(std::memcmp(back.bytes(), original->value.bytes(), static_cast<size_t>(back.count())), 0);
  }
}

namespace {

// The file of `cases` loaded for the calls and, as the library loads it,
// for its stored forms.
class StoredForms {
 public:
  explicit StoredForms(const std::string& file) : language_(file) {
    const WString path = dir_.WriteWide("stored.lang", file);
    EXPECT_TRUE(dictionary_.LoadFile(path.c_str()).value());
  }
  int index() const { return language_.index(); }
  // Bytes of texts copied outside the file's buffer.
  size_t arenaBytes() const { return dictionary_.map().arenaBytes(); }
  // The form of the value of `key`, which must be there.
  tk::ValueForm FormOf(const std::string& key) {
    const tk::CMapEntry* entry = Entry(key);
    return entry != nullptr ? entry->traits().form : tk::ValueForm::kAscii;
  }
  // The value of `key` as its UTF-8 bytes, terminator dropped.
  std::string Utf8Of(const std::string& key) {
    const tk::CMapEntry* entry = Entry(key);
    if (entry == nullptr) return "<missing>";
    const tk::CByteString bytes = tk::StoredValueUtf8(*entry);
    return std::string(bytes.bytes(), bytes.length());
  }

 private:
  const tk::CMapEntry* Entry(const std::string& key) {
    const std::string bytes = key + '\0';
    const tk::CMapEntry* entry = dictionary_.Find(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_NE(entry, nullptr) << key;
    return entry;
  }

  tktest::LoadedLanguage language_;
  tktest::TempDir dir_;
  tk::CDictionary dictionary_;
};

std::string FileOf(const std::vector<Case>& cases, const std::string& before = "") {
  std::string file = before;
  for (const Case& c : cases) file += Line(c);
  return file;
}

void ExpectStoredAsTheirBytes(StoredForms& stored, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    ExpectCallsGiveWhatTheBytesGave(stored.index(), c);
    EXPECT_EQ(stored.Utf8Of(c.key), c.value);
  }
}

}  // namespace

// Values that grow as UTF-16 take the room a comment leaves; once it is
// used up a value stays UTF-8 until the lines after it have freed enough.
TEST(HitFormStore, AValueStaysUtf8WhereTheRoomRunsOut) {
  std::vector<Case> rows;
  for (int n = 10; n < 50; ++n) {
    // Eleven letters and sixteen ASCII bytes: 17 bytes more as UTF-16, where
    // a line leaves 6.
    const std::string number = std::to_string(n);
    rows.push_back({"Row " + number,
                    "\xD0\xA1\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 \xD0\xBD\xD0\xBE\xD0\xBC\xD0\xB5\xD1\x80 " +
                        number + ", 0123456789",
                    false});
  }
  StoredForms stored(FileOf(rows, "// " + std::string(120, '-') + "\n"));
  std::vector<tk::ValueForm> forms;
  for (const Case& c : rows) forms.push_back(stored.FormOf(c.key));
  EXPECT_EQ(forms.front(), tk::ValueForm::kUtf16);
  const auto firstUtf8 = std::find(forms.begin(), forms.end(), tk::ValueForm::kHighBytes);
  ASSERT_NE(firstUtf8, forms.end());
  EXPECT_NE(std::find(firstUtf8, forms.end(), tk::ValueForm::kUtf16), forms.end()) << "the room comes back";
  ExpectStoredAsTheirBytes(stored, rows);
}

// An entry whose key and value span lines gives its first lines to an
// alias: both hand out what their bytes gave, and a value that spans lines
// under a key on one line grows as UTF-16 as any other.
TEST(HitFormStore, MultiLineEntriesAndTheirAliases) {
  const std::vector<Case> cases = {
      {"Line one\nLine two", "\xD0\xA1\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 1\n\xD0\xA1\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 2",
       false},
      {"Open\nfile", "\xE9\x96\x8B\xE3\x81\x8F\n\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", false},
      {"Single", "\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB0\xD1\x8F\n\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\xD1\x8F", false},
  };
  StoredForms stored(FileOf(cases, "// " + std::string(60, '-') + "\n"));
  const std::vector<Case> aliases = {
      {"Line one", "\xD0\xA1\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 1", false},
      {"Open", "\xE9\x96\x8B\xE3\x81\x8F", false},
  };
  ExpectStoredAsTheirBytes(stored, cases);
  ExpectStoredAsTheirBytes(stored, aliases);
  EXPECT_EQ(stored.FormOf("Single"), tk::ValueForm::kUtf16);
  EXPECT_EQ(stored.FormOf("Open\nfile"), tk::ValueForm::kUtf16);  // narrower: in its own place
  EXPECT_EQ(stored.FormOf("Open"), tk::ValueForm::kUtf16);
}

// The aliases' first lines have their room in the file's buffer before
// values that grow as UTF-16 take any: where the buffer has none to spare
// the values that grow stay UTF-8 (those that shrink are stored as UTF-16),
// and the first lines find the room they find when those values are ASCII
// of as many bytes.
TEST(HitFormStore, AliasesKeepTheirRoomBeforeValuesGrow) {
  const auto file = [](bool cyrillic) {
    std::vector<Case> cases;
    for (int n = 10; n < 40; ++n) {
      const std::string number = std::to_string(n);
      const std::string word = cyrillic ? "\xD0\xA1\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0" : "abcdefghijkl";
      cases.push_back({"Grow " + number, word + " " + number + " 0123", false});
      cases.push_back({"Shrink " + number, "\xE9\x96\x8B\xE3\x81\x8F\xE3\x83\x95\xE3\x82\xA1" + number, false});
      cases.push_back({"First line " + number + "\nsecond line", "Erste Zeile " + number + "\nzweite Zeile", false});
    }
    return cases;
  };
  StoredForms cyrillic(FileOf(file(true)));
  StoredForms ascii(FileOf(file(false)));
  for (int n = 10; n < 40; ++n) {
    const std::string number = std::to_string(n);
    EXPECT_EQ(cyrillic.FormOf("Grow " + number), tk::ValueForm::kHighBytes) << number;
    EXPECT_EQ(cyrillic.FormOf("Shrink " + number), tk::ValueForm::kUtf16) << number;
    EXPECT_EQ(cyrillic.Utf8Of("First line " + number), "Erste Zeile " + number);
  }
  EXPECT_EQ(cyrillic.arenaBytes(), ascii.arenaBytes());
  ExpectStoredAsTheirBytes(cyrillic, file(true));
}

// A value replaced by a later pair leaves the texts out of order, so that
// none moves: the values that fit in their own place are stored so, and
// every value hands out what its bytes gave.
TEST(HitFormStore, ValuesReplacedByALaterPair) {
  const std::vector<Case> file = {
      {"Save", "\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C", false},
      {"Open", "\xE9\x96\x8B\xE3\x81\x8F", false},
      {"Close", "\xD0\x97\xD0\xB0\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C", false},
      {"Save", "\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C \xD0\xB2\xD1\x81\xD1\x91", false},
  };
  StoredForms stored(FileOf(file, "// " + std::string(60, '-') + "\n"));
  ExpectStoredAsTheirBytes(stored, {file[1], file[2], file[3]});
  EXPECT_EQ(stored.FormOf("Open"), tk::ValueForm::kUtf16);
}

// A value too long for the scratch buffer stays UTF-8, and the longest
// that is not is counted and stored; the last value of a file with no line
// end after it may take the room up to the file's end.
TEST(HitFormStore, LongValuesAndTheLastValueOfTheFile) {
  std::string longValue;
  for (int n = 0; n < 600; ++n) longValue += "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB ";  // 5,400 bytes
  std::string longest = "\xF0\x9F\x98\x80";  // surrogate pairs among 4,091 bytes with the zero
  for (int n = 0; n < 2040; ++n) longest += n % 700 == 5 ? "\xF0\x9F\x98\x81" + std::string() : "\xD0\xA4";
  const std::vector<Case> cases = {
      {"Long", longValue, false},
      {"Longest", longest, false},
      {"Last", "\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C", false},
  };
  std::string file = "// " + std::string(40, '-') + "\n" + FileOf(cases);
  file.pop_back();  // no line end after the last value
  StoredForms stored(file);
  ExpectStoredAsTheirBytes(stored, cases);
  EXPECT_EQ(stored.FormOf("Long"), tk::ValueForm::kHighBytes);
  EXPECT_EQ(stored.FormOf("Longest"), tk::ValueForm::kUtf16);
  EXPECT_EQ(stored.FormOf("Last"), tk::ValueForm::kUtf16);
}
