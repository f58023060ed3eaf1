// The registry's slots, references and growth, on a table of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "registry/dictionary_table.h"
#include "test_support.h"

#ifndef _WIN32
#include "platform/memory_observer.h"
#endif

using tk::CDictionaryTable;
using tktest::TempDir;
using tktest::WString;

namespace {

// The table's answer, 1 or 0, which must not be an internal error.
int Answer(const tk::CResult<int>& result) {
  EXPECT_TRUE(result.ok()) << "error 0x" << std::hex << result.status().code();
  return result.value();
}

class RegistryTest : public testing::Test {
 protected:
  WString File(const std::string& name) { return dir_.WriteWide(name, "\"" + name + "\"=\"x\""); }
  int Load(const WString& path) {
    int index = -7;
    EXPECT_EQ(Answer(table_.LoadLang(path.c_str(), &index)), 1);
    return index;
  }

  TempDir dir_;
  CDictionaryTable table_;
};

}  // namespace

TEST_F(RegistryTest, ReleasedSlotsAreReusedFromTheHighest) {
  WString a = File("a"), b = File("b"), c = File("c"), d = File("d"), e = File("e");
  EXPECT_EQ(Load(a), 0);
  EXPECT_EQ(Load(b), 1);
  EXPECT_EQ(Load(c), 2);
  EXPECT_EQ(Answer(table_.Reset(0)), 1);
  EXPECT_EQ(Answer(table_.Reset(1)), 1);
  EXPECT_EQ(Load(d), 1);
  EXPECT_EQ(Load(e), 0);
  EXPECT_EQ(table_.size(), 3u);
}

TEST_F(RegistryTest, ALoadedPathIsSharedAndFillsNoEmptySlot) {
  WString a = File("a"), b = File("b");
  EXPECT_EQ(Load(a), 0);
  EXPECT_EQ(Load(b), 1);
  EXPECT_EQ(Answer(table_.Reset(0)), 1);
  EXPECT_EQ(Load(b), 1);
  EXPECT_EQ(table_.GetDictionary(1)->referenceCount, 2);
  EXPECT_FALSE(table_.GetDictionary(0));
  // Two references: the first release keeps the language.
  EXPECT_EQ(Answer(table_.Reset(1)), 1);
  EXPECT_TRUE(table_.GetDictionary(1));
  EXPECT_EQ(Answer(table_.Reset(1)), 1);
  EXPECT_FALSE(table_.GetDictionary(1));
  EXPECT_EQ(Answer(table_.Reset(1)), 0);
}

TEST_F(RegistryTest, AFailedLoadAddsNoSlotAndWritesNoIndex) {
  int index = 42;
  WString missing = tktest::WidePath(dir_.path() / "missing.lang");
  EXPECT_EQ(Answer(table_.LoadLang(missing.c_str(), &index)), 0);
  EXPECT_EQ(Answer(table_.LoadLang(nullptr, &index)), 0);
  WString a = File("a");
  EXPECT_EQ(Answer(table_.LoadLang(a.c_str(), nullptr)), 0);
  EXPECT_EQ(index, 42);
  EXPECT_EQ(table_.size(), 0u);
}

TEST_F(RegistryTest, IndicesOutOfRangeNameNoLanguage) {
  EXPECT_EQ(Load(File("a")), 0);
  for (int index : {-1, 1, 2, 0x7FFFFFFF, static_cast<int>(0x80000000u)}) {
    EXPECT_EQ(Answer(table_.Reset(index)), 0) << index;
    EXPECT_FALSE(table_.GetDictionary(index)) << index;
  }
  EXPECT_EQ(CDictionaryTable::SetMode(5, 1), 0);
}

TEST_F(RegistryTest, TeardownDestroysEveryLanguageWhateverItsReferences) {
  // The table of the fixture goes with the test; what it still holds must
  // all be freed (the leak checker of the sanitizer build sees to that).
  WString a = File("a");
  Load(a);
  Load(a);
  Load(File("b"));
  EXPECT_EQ(table_.size(), 2u);
}

TEST(RegistryGrowth, SlotCapacitiesFollowTheGrowthRule) {
  std::vector<uint64_t> capacities;
  uint64_t capacity = 0;
  for (uint64_t size = 0; capacities.size() < 10; ++size) {
    if (size == capacity) {
      capacity = CDictionaryTable::GrownCapacity(capacity, size + 1);
      capacities.push_back(capacity);
    }
  }
  EXPECT_EQ(capacities, (std::vector<uint64_t>{1, 2, 3, 4, 6, 9, 13, 19, 28, 42}));
}

TEST(RegistryGrowth, ManyLanguagesGrowTheTable) {
  TempDir dir;
  CDictionaryTable table;
  std::vector<uint64_t> capacities;
  for (int i = 0; i < 20; ++i) {
    WString path = dir.WriteWide("l" + std::to_string(i), "\"k\"=\"v\"");
    int index = -1;
    ASSERT_EQ(Answer(table.LoadLang(path.c_str(), &index)), 1);
    EXPECT_EQ(index, i);
    if (capacities.empty() || capacities.back() != table.capacity()) capacities.push_back(table.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint64_t>{1, 2, 3, 4, 6, 9, 13, 19, 28}));
}

#ifndef _WIN32
// Teardown seen through the stand-in's release observer, so that what it
// releases is checked in every build, not only where a leak checker runs.
namespace {

std::vector<void*>* g_released = nullptr;

// Records every block of the general allocator released while it lives.
class ReleaseRecorder {
 public:
  ReleaseRecorder() {
    g_released = &released_;
    tk::SetReleaseObserver([](void* block) { g_released->push_back(block); });
  }
  ~ReleaseRecorder() {
    tk::SetReleaseObserver(nullptr);
    g_released = nullptr;
  }
  ReleaseRecorder(const ReleaseRecorder&) = delete;
  ReleaseRecorder& operator=(const ReleaseRecorder&) = delete;
  const std::vector<void*>& released() const { return released_; }

 private:
  std::vector<void*> released_;
};

// Two languages, one of them loaded twice; the first is big enough to grow
// its map and gain first-line aliases.
class HeldLanguages {
 public:
  HeldLanguages() {
    std::string big;
    for (int i = 0; i < 200; ++i) big += "\"key " + std::to_string(i) + "\\nmore\" = \"value\\nmore\"\n";
    paths_ = {dir_.WriteWide("big.lang", big), dir_.WriteWide("small.lang", "\"a\"=\"b\"")};
  }
  // Loads them into `table`; the indices of every reference taken.
  std::vector<int> Load(CDictionaryTable& table) const {
    std::vector<int> indices;
    for (const WString* path : {&paths_[0], &paths_[0], &paths_[1]}) {
      int index = -1;
      EXPECT_EQ(Answer(table.LoadLang(path->c_str(), &index)), 1);
      indices.push_back(index);
    }
    return indices;
  }
  const std::vector<WString>& paths() const { return paths_; }

 private:
  TempDir dir_;
  std::vector<WString> paths_;
};

}  // namespace

TEST(RegistryTeardown, ReleasesWhatReleasingEveryReferenceReleasesWhateverTheReferences) {
  HeldLanguages languages;
  size_t releasedByResets = 0;
  {
    auto table = std::make_unique<CDictionaryTable>();
    std::vector<int> indices = languages.Load(*table);
    ReleaseRecorder recorder;
    for (int index : indices) EXPECT_EQ(Answer(table->Reset(index)), 1);
    table.reset();
    releasedByResets = recorder.released().size();
  }
  auto table = std::make_unique<CDictionaryTable>();
  std::vector<const void*> dictionaries;
  for (int index : languages.Load(*table)) dictionaries.push_back(table->GetDictionary(index).get());
  ReleaseRecorder recorder;
  table.reset();
  EXPECT_EQ(recorder.released().size(), releasedByResets);
  for (const void* dictionary : dictionaries)
    EXPECT_NE(std::find(recorder.released().begin(), recorder.released().end(), dictionary), recorder.released().end());
}

namespace {

const void* g_exitWatched[2] = {};
bool g_exitReleased[2] = {};

// Loads the languages into the library's own registry and ends the process
// with them still loaded; the registry's teardown at exit must release
// them, and then says so.
[[noreturn]] void ExitHoldingLanguages(const std::vector<WString>& paths) {
  int big = -1, again = -1, small = -1;
  if (tkLoadLang(paths[0].c_str(), &big) != 1 || tkLoadLang(paths[0].c_str(), &again) != 1 ||
      tkLoadLang(paths[1].c_str(), &small) != 1)
    std::exit(1);
  g_exitWatched[0] = tk::Registry().GetDictionary(big).get();
  g_exitWatched[1] = tk::Registry().GetDictionary(small).get();
  tk::SetReleaseObserver([](void* block) {
    for (int i = 0; i < 2; ++i) g_exitReleased[i] = g_exitReleased[i] || block == g_exitWatched[i];
    if (g_exitReleased[0] && g_exitReleased[1]) {
      std::fputs("every language released\n", stderr);
      g_exitReleased[0] = false;
    }
  });
  std::exit(0);
}

}  // namespace

TEST(RegistryTeardownDeathTest, TheRegistryReleasesEveryLanguageWhenTheLibraryGoes) {
  HeldLanguages languages;
  EXPECT_EXIT(ExitHoldingLanguages(languages.paths()), testing::ExitedWithCode(0), "every language released");
}
#endif
