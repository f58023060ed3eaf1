// The registry's slots, references and growth, on a table of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "registry/dictionary_table.h"
#include "test_support.h"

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
