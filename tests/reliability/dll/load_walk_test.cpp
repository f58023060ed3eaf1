// tkLoadLang with its allocations failing, once and from then on: into the
// empty slot of a session, and appended to a full registry in a freshly
// loaded copy of the DLL, where the grown slot array is the load's last
// allocation. A failed load leaves no slot behind and writes no index; a
// load that goes on after a text could not be copied keeps every entry it
// holds as the file has it, or as pieces of it, and when one allocation
// failed, loses no more than that text and its alias. (When every
// allocation fails from then on, a load can still succeed with every later
// text lost: the walk reports the most texts such a load lost.) The next
// load works once memory is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host_session.h"

namespace tkfault {
namespace {

struct Entry {
  std::string builtIn;
  std::wstring translation;
};

// The file's entries as a host looks them up: plain pairs enough for
// several node blocks and a growth of the map, a key with escapes and an en
// dash (matched as the byte 0x96), a UTF-8 key with high letters (matched by
// the second look-up) and three multi-line pairs with their first-line
// aliases (one of them with long first lines).
std::vector<Entry> RichEntries() {
  std::vector<Entry> entries;
  for (int i = 0; i < 45; ++i)
    entries.push_back({"key " + std::to_string(i), L"value " + std::to_wstring(i)});
  entries.push_back({"tab\there \x96 dash", L"quote \" inside"});
  entries.push_back({"Caf\xE9 cr\xE8me", L"Kaffee mit Sahne"});
  entries.push_back({"First\nSecond", L"Erste\nZweite"});
  entries.push_back({"First", L"Erste"});
  entries.push_back({"Line\r\nTwo", L"Zeile\r\nZwei"});
  entries.push_back({"Line\r", L"Zeile\r"});
  // First lines longer than all the bytes the parse leaves between the
  // texts, so that their copies need the map's arena too.
  entries.push_back({std::string(400, 'k') + "\nmore", std::wstring(400, L'v') + L"\nmehr"});
  entries.push_back({std::string(400, 'k'), std::wstring(400, L'v')});
  return entries;
}

const std::wstring& RichPath() {
  static const std::wstring path = [] {
    std::string file = "\xEF\xBB\xBF// every kind of allocation\n";
    for (int i = 0; i < 45; ++i)
      file += "\"key " + std::to_string(i) + "\" = \"value " + std::to_string(i) + "\"\n";
    file += "\"tab\\there \xE2\x80\x93 dash\" = \"quote \\\" inside\"\n";
    file += "\"Caf\xC3\xA9 cr\xC3\xA8me\" = \"Kaffee mit Sahne\"\n";
    file += "\"First\\nSecond\" = \"Erste\\nZweite\"\n";
    file += "\"Line\\r\\nTwo\" = \"Zeile\\r\\nZwei\"\n";
    file += "\"" + std::string(400, 'k') + "\\nmore\" = \"" + std::string(400, 'v') + "\\nmehr\"\n";
    return Files().dir.WriteWide("rich.lang", file);
  }();
  return path;
}

// Entries of the file that the language at `index` does not translate as
// the file has them. Each such entry must be a miss: a translation whose
// copy found no memory is left empty, so the built-in text shows, and no
// text is ever stored cut short.
int LostEntries(const CLoadedDll& dll, int index) {
  static const std::vector<Entry> entries = RichEntries();
  int lost = 0;
  for (const Entry& entry : entries) {
    wchar_t out[1024];
    int n = dll.tkTryTranslateStrW(index, out, 1024, entry.builtIn.c_str(), 0);
    std::wstring got = n > 0 ? std::wstring(out, static_cast<size_t>(n) - 1) : std::wstring();
    if (got == entry.translation) continue;
    ++lost;
    EXPECT_TRUE(got.empty()) << "\"" << entry.builtIn << "\" translates as \"" << ToUtf8(got)
                             << "\", which the file does not give";
  }
  return lost;
}

struct LoadTally {
  int failed = 0;
  int degraded = 0;
  int mostLost = 0;
};

// A load of the rich file with allocation `n` failing. True when one did.
// Once the load has failed, or its language is released, the DLL holds the
// blocks it held before.
bool LoadAttempt(const CHostSession& session, FailureMode mode, uint64_t n, LoadTally& tally,
                 bool growsRegistry) {
  const CLoadedDll& dll = session.dll();
  size_t held = HeldBlocks();
  // A load into a full registry grows its slot array; the array it replaces
  // stays with the registry until the library is unloaded.
  size_t expectedHeld = held;
  auto loadedOnce = [&] { expectedHeld = growsRegistry ? held + 1 : held; };
  int index = -5;
  CFailingRun run(mode, n);
  int loaded = dll.tkLoadLang(RichPath().c_str(), &index);
  bool fired = run.End();
  if (!fired) {
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(index, session.nextSlot());
    EXPECT_EQ(LostEntries(dll, index), 0);
    EXPECT_EQ(dll.tkReset(index), 1);
    return false;
  }
  // Without the dictionary, the file's bytes and the copy of its path there
  // is no load.
  if (n <= 3) {
    EXPECT_EQ(loaded, 0);
  }
  if (loaded == 0) {
    ++tally.failed;
    EXPECT_EQ(index, -5) << "a failed load wrote the index";
  } else {
    ++tally.degraded;
    EXPECT_EQ(loaded, 1);
    loadedOnce();
    EXPECT_EQ(index, session.nextSlot());
    int lost = LostEntries(dll, index);
    tally.mostLost = std::max(tally.mostLost, lost);
    // One translation lost, and its alias with it.
    if (mode == FailureMode::kOnce) {
      EXPECT_LE(lost, 2);
    }
    EXPECT_EQ(dll.tkReset(index), 1);
    EXPECT_EQ(dll.tkReset(index), 0) << "a load under exhaustion took more than one reference";
  }
  EXPECT_EQ(HeldBlocks(), expectedHeld) << "memory kept after the load failed or was released";
  session.ExpectUnchanged();

  // Memory is back: the next load works and takes the slot the failed one
  // would have taken.
  int again = -5;
  EXPECT_EQ(dll.tkLoadLang(RichPath().c_str(), &again), 1);
  loadedOnce();
  EXPECT_EQ(again, session.nextSlot());
  EXPECT_EQ(LostEntries(dll, again), 0);
  EXPECT_EQ(dll.tkReset(again), 1);
  EXPECT_EQ(HeldBlocks(), expectedHeld);
  return true;
}

uint64_t AllocationsOfALoad(const CHostSession& session) {
  int index = -1;
  CFailingRun counting(FailureMode::kOnce, UINT64_MAX);
  EXPECT_EQ(session.dll().tkLoadLang(RichPath().c_str(), &index), 1);
  counting.End();
  EXPECT_EQ(session.dll().tkReset(index), 1);
  return counting.allocations();
}

class LoadWalk : public testing::TestWithParam<FailureMode> {};

TEST_P(LoadWalk, IntoAnEmptySlot) {
  FailureMode mode = GetParam();
  const CHostSession& session = SharedSession();
  LoadTally tally;
  uint64_t points = Walk(mode, [&](uint64_t n) { return LoadAttempt(session, mode, n, tally, false); });
  EXPECT_EQ(points, AllocationsOfALoad(session));
  // The dictionary, the file buffer, the path, the entries, the index, the
  // notes of the multi-line pairs, the arena with their first lines, and
  // the list of the aliases' givers.
  EXPECT_GE(points, 8u);
  EXPECT_GT(tally.failed, 0);
  ReportPoints("tkLoadLang into an empty slot (" + std::to_string(tally.failed) + " failed, " +
                   std::to_string(tally.degraded) + " loaded with up to " +
                   std::to_string(tally.mostLost) + " texts lost)",
               mode, points);
}

TEST_P(LoadWalk, AppendedToAFullRegistry) {
  FailureMode mode = GetParam();
  LoadTally tally;
  uint64_t points = Walk(mode, [&](uint64_t n) {
    CHostSession fresh(Files().copy, false);
    return LoadAttempt(fresh, mode, n, tally, true);
  });
  // The slot array grows last; without it there is no load.
  uint64_t intoEmptySlot = AllocationsOfALoad(CHostSession(Files().copy, true));
  EXPECT_EQ(points, intoEmptySlot + 1);
  CHostSession fresh(Files().copy, false);
  int index = -5;
  CFailingRun growthFails(mode, points);
  EXPECT_EQ(fresh.dll().tkLoadLang(RichPath().c_str(), &index), 0);
  EXPECT_TRUE(growthFails.End());
  EXPECT_EQ(index, -5);
  fresh.ExpectUnchanged();
  ReportPoints("tkLoadLang appended to a full registry (" + std::to_string(tally.failed) + " failed, " +
                   std::to_string(tally.degraded) + " loaded with up to " +
                   std::to_string(tally.mostLost) + " texts lost)",
               mode, points);
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadWalk, kBothModes, ModeName);

}  // namespace
}  // namespace tkfault
