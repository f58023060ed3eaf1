// Every allocation that a load, a translation and a compatibility call make,
// failed one at a time through the exported calls: no crash, no lock left
// taken (another thread's call goes through), the registry as it was after
// a failed load, and the result each call gives for that failure. Leaks are
// checked by LeakSanitizer after each walk in the AddressSanitizer build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dictionary/dictionary.h"
#include "language_file.h"
#include "platform/fault_injection.h"
#include "registry/dictionary_table.h"
#include "translate/library_buffer.h"
#include "translate/utf8_key.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TOLKA2_TEST_LEAKS 1
#endif

using tktest::LoadedLanguage;
using tktest::Printable;
using tktest::TempDir;
using tktest::WString;

namespace {

void ExpectNoLeaks() {
#ifdef TOLKA2_TEST_LEAKS
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory leaked during the walk";
#endif
}

// Allocations that `action` makes when none fails.
template <class Action>
uint64_t CountAllocations(Action&& action) {
  tk::faults::FailNthAllocation(0);
  action();
  return tk::faults::AllocationsSinceArmed();
}

// Runs `action` with its nth allocation failing. Returns its result and
// whether that allocation was made (and failed).
template <class Action>
auto WithNthAllocationFailing(uint64_t n, Action&& action) {
  tk::faults::FailNthAllocation(n);
  auto result = action();
  bool fired = tk::faults::InjectedFailureFired();
  tk::faults::FailNthAllocation(0);
  return std::make_pair(result, fired);
}

// Another thread translates `text` in `index` and must get `expected`
// units: it needs the registry lock and that dictionary's lock. A lock left
// taken hangs it, which ends the test program.
void ExpectAnotherThreadGetsThrough(int index, const char* text, int expected) {
  std::promise<int> result;
  std::future<int> done = result.get_future();
  std::thread other([&result, index, text] {
    tkWideChar out[64];
    tkReset(-1);
    result.set_value(tkTranslateStrW(index, out, 64, text, 0));
  });
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "a lock was left taken: another thread cannot get through\n");
    std::abort();
  }
  other.join();
  EXPECT_EQ(done.get(), expected) << "in language " << index;
}

struct RegistryState {
  uint64_t size = 0;
  uint64_t capacity = 0;
  std::vector<const tk::CDictionary*> slots;
  std::vector<int32_t> references;
  bool operator==(const RegistryState& other) const {
    return size == other.size && capacity == other.capacity && slots == other.slots &&
           references == other.references;
  }
};

RegistryState Snapshot() {
  tk::CDictionaryTable& registry = tk::Registry();
  RegistryState state;
  state.size = registry.size();
  state.capacity = registry.capacity();
  for (uint64_t slot = 0; slot < state.size; ++slot) {
    tk::CDictionaryPin pin = registry.GetDictionary(static_cast<int>(slot));
    state.slots.push_back(pin.get());
    state.references.push_back(pin ? pin->referenceCount : 0);
  }
  return state;
}

bool HasEmptySlot(const RegistryState& state) {
  for (const tk::CDictionary* slot : state.slots)
    if (slot == nullptr) return true;
  return false;
}

using Contents = std::map<std::string, std::string>;

std::string Text(const tk::CByteString& text) {
  return text.count() > 0 ? std::string(text.bytes(), static_cast<size_t>(text.count())) : std::string();
}

Contents ContentsOf(int index) {
  tk::CDictionaryPin pin = tk::Registry().GetDictionary(index);
  Contents contents;
  if (!pin) return contents;
  tk::CLockGuard guard(*pin.get());
  for (const tk::CMapEntry* e = pin->FirstEntry(); e != nullptr; e = pin->NextEntry(e))
    contents[Text(e->key)] = Text(e->value);
  return contents;
}

// A file that makes the loader take every kind of allocation: more entries
// than the map's first index holds, and multi-line entries that gain
// first-line aliases; texts with escapes and en dashes, which are gathered
// in place, besides.
std::string RichLanguageFile() {
  std::string file = "\xEF\xBB\xBF// every kind of allocation\n";
  for (int i = 0; i < 45; ++i)
    file += "\"key " + std::to_string(i) + "\" = \"value " + std::to_string(i) + "\"\n";
  file += "\"tab\\there \xE2\x80\x93 dash\" = \"quote \\\" inside\"\n";
  file += "\"First\\nSecond\" = \"Erste\\nZweite\"\n";
  file += "\"Line\\r\\nTwo\" = \"Zeile\\r\\nZwei\"\n";
  // First lines longer than all the bytes the parse leaves between the
  // texts, so that their copies need the map's arena too.
  file += "\"" + std::string(400, 'k') + "\\nmore\" = \"" + std::string(400, 'v') + "\\nmehr\"\n";
  return file;
}

int LoadOrFail(const WString& path) {
  int index = -1;
  EXPECT_EQ(tkLoadLang(path.c_str(), &index), 1);
  return index;
}

// Leaves one empty slot in the registry, which the next load of a new path
// takes. Returns the filler to release.
int LeaveOneEmptySlot(const TempDir& dir) {
  int first = LoadOrFail(dir.WriteWide("filler0.lang", "\"filler\" = \"0\"\n"));
  int second = LoadOrFail(dir.WriteWide("filler1.lang", "\"filler\" = \"1\"\n"));
  EXPECT_EQ(tkReset(first), 1);
  return second;
}

TEST(LoadWalk, EveryFailedAllocationLeavesAConsistentRegistry) {
  TempDir dir;
  LoadedLanguage stable("\"stable\" = \"fest\"\n", "stable.lang");
  WString path = dir.WriteWide("rich.lang", RichLanguageFile());
  int filler = LeaveOneEmptySlot(dir);

  // The load as it is with memory to spare.
  RegistryState before = Snapshot();
  ASSERT_TRUE(HasEmptySlot(before));
  int referenceIndex = -1;
  uint64_t total = CountAllocations([&] { EXPECT_EQ(tkLoadLang(path.c_str(), &referenceIndex), 1); });
  Contents reference = ContentsOf(referenceIndex);
  ASSERT_EQ(tkReset(referenceIndex), 1);
  ASSERT_EQ(Snapshot(), before);
  // The dictionary, the file buffer, the path, the entries, the index, the
  // notes of the multi-line pairs, the arena with their first lines, and
  // the list of the aliases' givers.
  ASSERT_GE(total, 8u);

  int failedLoads = 0;
  int degradedLoads = 0;
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    int index = -5;
    auto [loaded, fired] = WithNthAllocationFailing(n, [&] { return tkLoadLang(path.c_str(), &index); });
    EXPECT_TRUE(fired);
    // The dictionary, the file buffer and the copy of the path come first;
    // without any of them there is no load.
    if (n <= 3) {
      EXPECT_EQ(loaded, 0);
    }
    if (loaded == 0) {
      ++failedLoads;
      EXPECT_EQ(index, -5);
      EXPECT_EQ(Snapshot(), before) << "a failed load changed the registry";
    } else {
      ++degradedLoads;
      // Memory ran out for one text or one copy: the load goes on and loses
      // at most that pair and its alias, stored shortened or with an empty
      // value (a shortened key gives an alias of its own).
      ASSERT_EQ(loaded, 1);
      ASSERT_EQ(index, referenceIndex);
      EXPECT_EQ(Snapshot().references[static_cast<size_t>(index)], 1);
      Contents got = ContentsOf(index);
      int lost = 0;
      int foreign = 0;
      for (const auto& [key, value] : reference) {
        auto it = got.find(key);
        lost += it == got.end() || it->second != value;
      }
      for (const auto& entry : got) foreign += reference.count(entry.first) == 0;
      EXPECT_LE(lost, 2);
      EXPECT_LE(foreign, 2);
      // An entry the failure spared, translated by another thread.
      for (int k = 0;; ++k) {
        ASSERT_LT(k, 45);
        std::string key = "key " + std::to_string(k);
        auto it = got.find(key + '\0');
        if (it == got.end() || it->second != reference[key + '\0']) continue;
        ExpectAnotherThreadGetsThrough(index, key.c_str(), static_cast<int>(it->second.size()));
        break;
      }
    }
    ExpectAnotherThreadGetsThrough(stable.index(), "stable", 5);
    if (loaded == 1) {
      EXPECT_EQ(tkReset(index), 1);
    }
  }
  EXPECT_GT(failedLoads, 0);
  EXPECT_GT(degradedLoads, 0);
  std::printf("load walk: %llu allocation points, %d failed loads, %d degraded loads\n",
              static_cast<unsigned long long>(total), failedLoads, degradedLoads);

  EXPECT_EQ(tkReset(filler), 1);
  ExpectNoLeaks();
}

// Through the exports: with the registry's slot array full, the last
// allocation of a load is the grown array; failing it fails the load.
TEST(LoadWalk, AFailedGrowthOfTheRegistryFailsTheLoad) {
  TempDir dir;
  LoadedLanguage stable("\"stable\" = \"fest\"\n", "stable.lang");
  WString path = dir.WriteWide("rich.lang", RichLanguageFile());
  std::vector<int> fillers;
  auto fillUp = [&] {
    for (RegistryState s = Snapshot(); HasEmptySlot(s) || s.size < s.capacity; s = Snapshot()) {
      std::string name = "filler" + std::to_string(fillers.size()) + ".lang";
      fillers.push_back(LoadOrFail(dir.WriteWide(name, "\"f\" = \"f\"\n")));
    }
  };
  fillUp();
  int index = -5;
  uint64_t total = CountAllocations([&] { EXPECT_EQ(tkLoadLang(path.c_str(), &index), 1); });
  EXPECT_EQ(tkReset(index), 1);
  // Its slot is empty now and taken again without growth.
  uint64_t withoutGrowth = CountAllocations([&] { EXPECT_EQ(tkLoadLang(path.c_str(), &index), 1); });
  EXPECT_EQ(tkReset(index), 1);
  ASSERT_EQ(total, withoutGrowth + 1);

  fillUp();
  RegistryState before = Snapshot();
  index = -5;
  auto [loaded, fired] = WithNthAllocationFailing(total, [&] { return tkLoadLang(path.c_str(), &index); });
  EXPECT_TRUE(fired);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(index, -5);
  EXPECT_EQ(Snapshot(), before);
  ExpectAnotherThreadGetsThrough(stable.index(), "stable", 5);

  for (int filler : fillers) EXPECT_EQ(tkReset(filler), 1);
  ExpectNoLeaks();
}

// A load into a registry whose slot array is full makes one allocation
// more, the grown array, as its last. Failing it fails the load with the
// table as it was. The registry here is a table of the test's own.
TEST(GrowthWalk, AFailedGrowthLeavesTheTableAsItWas) {
  TempDir dir;
  WString path = dir.WriteWide("rich.lang", RichLanguageFile());
  std::vector<WString> fillers;
  for (int i = 0; i < 10; ++i)
    fillers.push_back(dir.WriteWide("filler" + std::to_string(i) + ".lang", "\"f\" = \"" + std::to_string(i) + "\"\n"));

  // Tables holding `k` languages, with no slot to spare.
  for (size_t k : {0u, 1u, 2u, 3u, 4u, 6u, 9u}) {
    SCOPED_TRACE("languages loaded: " + std::to_string(k));
    auto fill = [&](tk::CDictionaryTable& table) {
      for (size_t i = 0; i < k; ++i) {
        int index = -1;
        ASSERT_EQ(table.LoadLang(fillers[i].c_str(), &index).ValueOr(-1), 1);
      }
      ASSERT_EQ(table.size(), table.capacity());
    };
    uint64_t withGrowth = 0;
    uint64_t withoutGrowth = 0;
    {
      tk::CDictionaryTable table;
      fill(table);
      int index = -1;
      auto load = [&] { EXPECT_EQ(table.LoadLang(path.c_str(), &index).ValueOr(-1), 1); };
      withGrowth = CountAllocations(load);
      ASSERT_EQ(table.Reset(index).ValueOr(-1), 1);
      withoutGrowth = CountAllocations(load);
    }
    ASSERT_EQ(withGrowth, withoutGrowth + 1);

    tk::CDictionaryTable table;
    fill(table);
    uint64_t size = table.size();
    uint64_t capacity = table.capacity();
    int index = -5;
    tk::faults::FailNthAllocation(withGrowth);
    tk::CResult<int> loaded = table.LoadLang(path.c_str(), &index);
    EXPECT_TRUE(tk::faults::InjectedFailureFired());
    tk::faults::FailNthAllocation(0);
    EXPECT_EQ(loaded.status().code(), E_OUTOFMEMORY);
    EXPECT_EQ(index, -5);
    EXPECT_EQ(table.size(), size);
    EXPECT_EQ(table.capacity(), capacity);
    for (uint64_t slot = 0; slot < size; ++slot)
      EXPECT_TRUE(static_cast<bool>(table.GetDictionary(static_cast<int>(slot))));

    // The lock is free for another thread, and the next load grows the table.
    std::thread other([&] {
      int again = -1;
      EXPECT_EQ(table.LoadLang(path.c_str(), &again).ValueOr(-1), 1);
      EXPECT_EQ(again, static_cast<int>(size));
    });
    other.join();
    EXPECT_EQ(table.size(), size + 1);
  }
  ExpectNoLeaks();
}

// The files of the call walks: one without and one with an entry for the
// empty key, which a key copy that failed (count 0) finds. "Café" is found
// by the UTF-8 form of its 1252 bytes, the allocation after the key copy.
// tkTranslateStrW reads the key where the caller keeps it, and the wide
// call makes a short text's ANSI form on the stack: they copy nothing, and
// a hit or an ASCII miss allocates nothing at all. A longer text's ANSI form
// is the wide call's key copy.
const char kPlainFile[] = "\"Open\" = \"\xC3\x96" "ffnen\"\n\"%d rejected\" = \"no placeholder\"\n"
                          "\"Caf\xC3\xA9\" = \"Kaffee\"\n";
const char kEmptyKeyFile[] = "\"Open\" = \"\xC3\x96" "ffnen\"\n\"\" = \"leer\"\n";
// Longer than the texts whose forms the wide call makes on the stack.
const std::string kLongText(tk::CWideSource::kLocalUnits, 'A');
// A long text found by the UTF-8 form of its 1252 form.
const std::string kLongCafe = "Caf\xE9 " + kLongText;
const std::string kLongCafeFile = kPlainFile + ("\"Caf\xC3\xA9 " + kLongText + "\" = \"Kaffee\"\n");

enum class Call { kTranslateStrW, kWideStrW, kCompat, kCompatW };

struct CallCase {
  const char* name;
  const char* file;
  Call call;
  const char* source;
  // What the call gives when its key copy fails (the calls with a buffer
  // of the library's copy the key first, the wide call makes a long text's
  // ANSI form), and when the UTF-8 form of a key with high bytes fails; any
  // other failed allocation makes it fail.
  const char* onKeyCopyFailure;  // null: it fails, or makes no key copy
  const char* onUtf8KeyFailure = nullptr;
};

const CallCase kCallCases[] = {
    {"CompatFound", kPlainFile, Call::kCompat, "Open", nullptr},
    {"CompatGuardRejects", kPlainFile, Call::kCompat, "%d rejected", nullptr},
    {"CompatNotFound", kPlainFile, Call::kCompat, "Close", nullptr},
    {"CompatFindsTheEmptyKey", kEmptyKeyFile, Call::kCompat, "Open", "leer"},
    {"CompatWFound", kPlainFile, Call::kCompatW, "Open", nullptr},
    {"CompatWGuardRejects", kPlainFile, Call::kCompatW, "%d rejected", nullptr},
    {"CompatWFindsTheEmptyKey", kEmptyKeyFile, Call::kCompatW, "Open", "leer"},
    // Without the UTF-8 form the lookup misses: the fallback, or no result.
    {"TranslateFoundAsUtf8", kPlainFile, Call::kTranslateStrW, "Caf\xE9", nullptr, "Caf\xE9"},
    {"TranslateMissWithHighBytes", kPlainFile, Call::kTranslateStrW, "Caf\xE9 au lait", nullptr, "Caf\xE9 au lait"},
    {"CompatFoundAsUtf8", kPlainFile, Call::kCompat, "Caf\xE9", nullptr},
    {"CompatMissWithHighBytes", kPlainFile, Call::kCompat, "Caf\xE9 au lait", nullptr},
    {"CompatWFoundAsUtf8", kPlainFile, Call::kCompatW, "Caf\xE9", nullptr},
    // A UTF-16 text whose key forms cannot be made finds nothing, the empty
    // key included, and comes back itself.
    {"WideLongTextFoundAsUtf8", kLongCafeFile.c_str(), Call::kWideStrW, kLongCafe.c_str(), kLongCafe.c_str(),
     kLongCafe.c_str()},
    {"WideLongTextDoesNotFindTheEmptyKey", kEmptyKeyFile, Call::kWideStrW, kLongText.c_str(), kLongText.c_str()},
};

// The call's result as text (UTF-8 for the 8-bit call, ASCII-widened
// otherwise), or nothing when it failed. Leaves no buffer live.
struct CallResult {
  bool ok = false;
  std::string text;
  bool outputUntouched = true;
};

CallResult MakeCall(const CallCase& c, int index) {
  CallResult r;
  if (c.call == Call::kTranslateStrW) {
    tkWideChar out[64];
    for (tkWideChar& unit : out) unit = 0xBEEF;
    int n = tkTranslateStrW(index, out, 64, c.source, 0);
    for (int i = n; i < 64; ++i) r.outputUntouched = r.outputUntouched && out[i] == 0xBEEF;
    r.ok = n > 0;
    for (int i = 0; i + 1 < n; ++i) r.text += static_cast<char>(out[i] & 0xFF);
  } else if (c.call == Call::kWideStrW) {
    // The bytes as Latin-1, which 1252 agrees with from 0xA0 on.
    WString source;
    for (const char* p = c.source; *p != 0; ++p) source += static_cast<unsigned char>(*p);
    tkWideChar out[1024];
    for (tkWideChar& unit : out) unit = 0xBEEF;
    int n = tkTranslateWideStrW(index, out, 1024, source.c_str(), 0);
    for (int i = n; i < 1024; ++i) r.outputUntouched = r.outputUntouched && out[i] == 0xBEEF;
    r.ok = n > 0;
    for (int i = 0; i + 1 < n; ++i) r.text += static_cast<char>(out[i] & 0xFF);
  } else if (c.call == Call::kCompat) {
    char* sentinel = reinterpret_cast<char*>(0x1234);
    char* slot = sentinel;
    char* result = tkTranslateStrCompat(index, c.source, &slot);
    r.ok = result != nullptr;
    r.outputUntouched = slot == sentinel;
    if (result != nullptr) r.text = result;
    EXPECT_EQ(FreeBuffer(result), 1);
  } else {
    // The bytes as Latin-1, which 1252 agrees with from 0xA0 on.
    WString source;
    for (const char* p = c.source; *p != 0; ++p) source += static_cast<unsigned char>(*p);
    tkWideChar* sentinel = reinterpret_cast<tkWideChar*>(0x1234);
    tkWideChar* slot = sentinel;
    tkWideChar* result = tkTranslateStrCompatW(index, source.c_str(), &slot);
    r.ok = result != nullptr;
    r.outputUntouched = slot == sentinel;
    for (tkWideChar* p = result; p != nullptr && *p != 0; ++p) r.text += static_cast<char>(*p & 0xFF);
    EXPECT_EQ(FreeBuffer(result), 1);
  }
  return r;
}

void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

bool CopiesKey(const CallCase& c) {
  return c.call == Call::kCompat || c.call == Call::kCompatW ||
         (c.call == Call::kWideStrW && std::strlen(c.source) >= tk::CWideSource::kLocalUnits);
}

class CallWalk : public testing::TestWithParam<CallCase> {};

TEST_P(CallWalk, EveryFailedAllocationGivesTheCallsFailureResult) {
  const CallCase& c = GetParam();
  LoadedLanguage language(c.file, "calls.lang");
  int32_t liveBefore = tk::LiveBufferCount();
  uint64_t total = CountAllocations([&] { MakeCall(c, language.index()); });
  ASSERT_GE(total, (CopiesKey(c) ? 1u : 0u) + (c.onUtf8KeyFailure != nullptr ? 1u : 0u));
  ASSERT_GE(total, 1u);
  const uint64_t utf8KeyAllocation = CopiesKey(c) ? 2 : 1;

  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    auto [result, fired] = WithNthAllocationFailing(n, [&] { return MakeCall(c, language.index()); });
    EXPECT_TRUE(fired);
    EXPECT_EQ(tk::LiveBufferCount(), liveBefore);
    const char* expected = CopiesKey(c) && n == 1 ? c.onKeyCopyFailure
                           : n == utf8KeyAllocation  ? c.onUtf8KeyFailure
                                                     : nullptr;
    if (expected == nullptr) {
      EXPECT_FALSE(result.ok);
      EXPECT_TRUE(result.outputUntouched);
    } else {
      EXPECT_TRUE(result.ok);
      EXPECT_EQ(result.text, expected);
    }
    ExpectAnotherThreadGetsThrough(language.index(), "Open", 7);
  }
  std::printf("%s: %llu allocation points\n", c.name, static_cast<unsigned long long>(total));
  ExpectNoLeaks();
}

INSTANTIATE_TEST_SUITE_P(Calls, CallWalk, testing::ValuesIn(kCallCases),
                         [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

// The UTF-8 form of a key is made only for a key with high bytes that its
// own bytes do not find: hits and ASCII misses allocate nothing.
TEST(LookupAllocations, OnlyAMissWithHighBytesFormsTheUtf8Key) {
  LoadedLanguage language(kPlainFile, "calls.lang");
  const struct {
    const char* source;
    uint64_t allocations;
  } cases[] = {
      {"Open", 0},                  // a hit
      {"Close", 0},                 // an ASCII miss
      {"Caf\xC3\xA9", 0},           // high bytes found as they are
      {"Caf\xE9", 1},               // found by the UTF-8 form
      {"Caf\xE9 au lait", 1},       // a miss with high bytes
  };
  for (const auto& c : cases) {
    tkWideChar out[64];
    EXPECT_EQ(CountAllocations([&] { EXPECT_GT(tkTranslateStrW(language.index(), out, 64, c.source, 0), 0); }),
              c.allocations)
        << c.source;
  }
}

// The wide call makes the forms of a short text on the stack: its lookup
// allocates nothing, whichever form finds it. A longer text's ANSI form is
// a key copy, and its UTF-8 form is made where that form does not find it.
TEST(LookupAllocations, TheWideCallAllocatesOnlyForALongText) {
  LoadedLanguage language(kPlainFile, "calls.lang");
  const WString longAscii(tk::CWideSource::kLocalUnits, u'A');
  const WString longOutside = u"\u2265" + longAscii;
  const struct {
    WString source;
    uint64_t allocations;
  } cases[] = {
      {u"Open", 0},                      // a hit
      {u"Close", 0},                     // an ASCII miss
      {u"Caf\u00E9", 0},                 // its 1252 form misses, its UTF-8 form is found
      {u"\u22652 GB", 0},                // no 1252 form: a miss of the UTF-8 form alone
      {u"a\xD800", 0},                   // no UTF-8 form either
      {longAscii.substr(1), 0},          // the longest short text
      {longAscii, 1},                    // its ANSI form, which misses
      {longOutside, 2},                  // no ANSI form: tried, then the UTF-8 form
  };
  for (const auto& c : cases) {
    tkWideChar out[1024];
    EXPECT_EQ(CountAllocations(
                  [&] { EXPECT_GT(tkTranslateWideStrW(language.index(), out, 1024, c.source.c_str(), 0), 0); }),
              c.allocations)
        << Printable(c.source);
  }
}

}  // namespace
