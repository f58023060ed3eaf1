#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary_map.h"
#include "dictionary/value_form.h"
#include "dictionary_contents.h"
#include "map_order_model.h"
#include "platform/kernel.h"

using tk::CByteString;
using tk::CDictionaryMap;

namespace {

using tktest::Store;
using tktest::Text;

std::string ValueOf(const CDictionaryMap& map, const std::string& key) {
  const tk::CMapEntry* entry = map.Find(Text(key));
  if (entry == nullptr) return "<missing>";
  return std::string(entry->value.bytes(), entry->value.length());
}

bool IsPrime(uint32_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

}  // namespace

TEST(DictionaryMap, LaterValueReplacesEarlierForEqualKeys) {
  CDictionaryMap map;
  Store(map, Text("Open"), Text("Öffnen"));
  Store(map, Text("Open"), Text("Aufmachen"));
  EXPECT_EQ(map.entryCount(), 1u);
  EXPECT_EQ(ValueOf(map, "Open"), "Aufmachen");
}

// Values whose count or % signs are too many for the bits an entry folds
// them into beside the count, and values just within them: each gives the
// traits and view its bytes give, stored, replaced by the next one (the
// traits follow each value) and staged with a key given twice.
TEST(DictionaryMap, ValueTraitsBeyondTheFoldedBitsAreCountedAsBefore) {
  const uint32_t maxCount = tk::CHeldValue::kMaxFoldedCount;
  const uint32_t maxSigns = tk::CHeldValue::kMaxFoldedPercentSigns;
  auto repeat = [](const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string cyrillic = "\xD0\x9E\xD1\x82";
  const std::string kana = "\xE3\x81\x82";
  const std::vector<std::string> values = {
      "plain %s",
      std::string(maxCount - 1, 'a'),                   // count at the folded limit
      std::string(maxCount, 'a'),                       // one byte beyond it
      repeat(cyrillic + "% ", 12000),                   // long, high bytes, signs below the limit
      std::string(maxSigns, '%'),                       // % signs at the limit
      std::string(maxSigns + 1, '%'),                   // one beyond it
      repeat(kana, 20000) + "%d",                       // long and narrower as UTF-16
      std::string(maxSigns + 5, '%') + std::string("\0%%", 3) + std::string(40000, 'z'),  // signs up to a zero
      "",
      "\xFF\xFE ill-formed %",
  };
  auto expectAsItsBytes = [](const CDictionaryMap& map, const CByteString& key, const std::string& value) {
    CByteString text = Text(value);
    const tk::CValueTraits want = tk::TraitsOf(text.bytes(), text.count());
    const tk::CMapEntry* entry = map.Find(key);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->value.count(), text.count()) << value.size() << " bytes";
    if (text.count() > 0) {
      EXPECT_EQ(std::memcmp(entry->value.bytes(), text.bytes(), static_cast<size_t>(text.count())), 0);
    }
    const tk::CValueTraits got = entry->traits();
    EXPECT_EQ(got.percentSigns, want.percentSigns) << value.size() << " bytes";
    EXPECT_EQ(got.form, want.form) << value.size() << " bytes";
    EXPECT_EQ(got.narrowerAsUtf16, want.narrowerAsUtf16) << value.size() << " bytes";
    const tk::CValueView view = map.FindValue(key.bytes(), key.count());
    EXPECT_EQ(view.entry, entry);
    EXPECT_EQ(view.bytes, entry->value.bytes());
    EXPECT_EQ(view.count, text.count());
    EXPECT_EQ(view.percentSigns, want.percentSigns);
    EXPECT_EQ(view.form, want.form);
  };

  CDictionaryMap stored;
  const CByteString replaced = Text("replaced");
  for (size_t i = 0; i < values.size(); ++i) {
    const CByteString key = Text("key " + std::to_string(i));
    Store(stored, key, Text(values[i]));
    Store(stored, replaced, Text(values[i]));
    expectAsItsBytes(stored, key, values[i]);
    expectAsItsBytes(stored, replaced, values[i]);
  }

  CDictionaryMap staged;
  std::vector<CByteString> texts;  // the staged pairs borrow their bytes
  texts.reserve(values.size() * 2);
  const CByteString twice = Text("twice");
  for (size_t i = 0; i < values.size(); ++i) {
    texts.push_back(Text(values[i]));
    const CByteString& value = texts.back();
    texts.push_back(Text("key " + std::to_string(i)));
    ASSERT_TRUE(staged.StagePair(texts.back(), value, tk::TraitsOf(value.bytes(), value.count())).ok());
    ASSERT_TRUE(staged.StagePair(twice, value, tk::TraitsOf(value.bytes(), value.count())).ok());
  }
  ASSERT_TRUE(staged.FileStagedPairs(nullptr, 0, 0).ok());
  EXPECT_EQ(staged.entryCount(), values.size() + 1);
  for (size_t i = 0; i < values.size(); ++i) expectAsItsBytes(staged, Text("key " + std::to_string(i)), values[i]);
  expectAsItsBytes(staged, twice, values.back());
}

// Entries lie in chunks of 64, 128, 256, ... by number; the number of each
// comes back from where it lies, across the chunks' bounds.
TEST(DictionaryMap, AnEntrysNumberFollowsFromTheChunkItLiesIn) {
  CDictionaryMap map;
  for (int i = 0; i < 5000; ++i) Store(map, Text("k" + std::to_string(i)), Text("v"));
  for (uint32_t n : {0u, 1u, 63u, 64u, 191u, 192u, 447u, 448u, 959u, 960u, 4031u, 4032u, 4999u}) {
    const tk::CMapEntry* entry = map.EntryNumbered(n);
    EXPECT_EQ(std::string(entry->key.bytes()), "k" + std::to_string(n));
    EXPECT_EQ(map.NumberOf(*entry), n);
  }
  std::vector<bool> met(5000, false);
  for (const tk::CMapEntry* e = map.FirstEntry(); e != nullptr; e = map.NextEntry(e)) {
    const uint32_t n = map.NumberOf(*e);
    ASSERT_LT(n, met.size());
    EXPECT_FALSE(met[n]) << n;
    met[n] = true;
  }
  EXPECT_EQ(std::count(met.begin(), met.end(), true), 5000);
}

TEST(DictionaryMap, KeysAreComparedOnEveryByteOfTheirCount) {
  CDictionaryMap map;
  Store(map, Text(std::string("ab\0x", 4)), Text("first"));
  Store(map, Text(std::string("ab\0y", 4)), Text("second"));
  Store(map, Text("AB\0xx"), Text("case"));
  EXPECT_EQ(map.entryCount(), 3u);
  EXPECT_EQ(ValueOf(map, std::string("ab\0x", 4)), "first");
  EXPECT_EQ(ValueOf(map, std::string("ab\0y", 4)), "second");
  EXPECT_EQ(ValueOf(map, "ab\0x"), "<missing>");  // the text up to the zero only
  EXPECT_EQ(ValueOf(map, "ab"), "<missing>");
}

TEST(DictionaryMap, NoBytesAndTheEmptyTextAreDifferentKeys) {
  CDictionaryMap map;
  CByteString none;
  char* one = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 1));
  one[0] = 0;
  CByteString emptyText = CByteString::Adopt(one, 1);
  Store(map, none, Text("no bytes"));
  Store(map, emptyText, Text("empty text"));
  EXPECT_EQ(map.entryCount(), 2u);
  ASSERT_NE(map.Find(none), nullptr);
  ASSERT_NE(map.Find(emptyText), nullptr);
  EXPECT_EQ(map.Find(none)->hash(), 0u);
  EXPECT_EQ(map.Find(emptyText)->hash(), 1u);
  EXPECT_STREQ(map.Find(none)->value.bytes(), "no bytes");
  EXPECT_STREQ(map.Find(emptyText)->value.bytes(), "empty text");
}

TEST(DictionaryMap, GrowsAtTheFixedEntryCountsAndKeepsEveryKey) {
  CDictionaryMap map;
  EXPECT_EQ(map.binCount(), 17u);
  EXPECT_EQ(map.highThreshold(), 38u);
  struct Growth {
    uint64_t entries;
    uint32_t bins;
  };
  const std::vector<Growth> expected = {{39, 53}, {120, 163}, {367, 521}, {1173, 1627}, {3661, 5167}};
  std::vector<Growth> seen;
  uint32_t bins = map.binCount();
  for (int i = 0; i < 4000; ++i) {
    Store(map, Text("key " + std::to_string(i)), Text("value " + std::to_string(i)));
    if (map.binCount() != bins) {
      bins = map.binCount();
      seen.push_back({map.entryCount(), bins});
    }
  }
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].entries, expected[i].entries);
    EXPECT_EQ(seen[i].bins, expected[i].bins);
  }
  for (int i = 0; i < 4000; ++i) EXPECT_EQ(ValueOf(map, "key " + std::to_string(i)), "value " + std::to_string(i));
}

TEST(DictionaryMap, PrimeTableHoldsTheSmallestPrimeAboveEachPower) {
  ASSERT_EQ(CDictionaryMap::kPrimes[60], 0xFFFFFFFFu);
  for (int i = 0; i < 60; ++i) {
    double bound = std::pow(2.0, 4.0 + i / 3.0);
    uint32_t prime = CDictionaryMap::kPrimes[i];
    EXPECT_TRUE(IsPrime(prime)) << prime;
    EXPECT_GT(prime, bound);
    for (uint32_t n = static_cast<uint32_t>(bound) + 1; n < prime; ++n) EXPECT_FALSE(IsPrime(n)) << n;
  }
}

TEST(DictionaryMap, PickBinCountUsesTheOptimalLoad) {
  EXPECT_EQ(CDictionaryMap::PickBinCount(0), 17u);
  EXPECT_EQ(CDictionaryMap::PickBinCount(12), 17u);
  EXPECT_EQ(CDictionaryMap::PickBinCount(39), 53u);   // 52 wanted
  EXPECT_EQ(CDictionaryMap::PickBinCount(30), 41u);   // exactly 40
  // Past the last prime the estimate itself is taken.
  EXPECT_EQ(CDictionaryMap::PickBinCount(20000000), 26666666u);
}

TEST(DictionaryMap, IterationVisitsBinsInOrderAndChainsFromTheirHeads) {
  CDictionaryMap map;
  // Counts 2, 3, 19 (= 2 mod 17), 2: bin 2 holds "b", "a" and the 18-byte
  // key, newest first; bin 3 holds "cc".
  Store(map, Text("a"), Text("1"));
  Store(map, Text("cc"), Text("2"));
  Store(map, Text(std::string(18, 'x')), Text("3"));
  Store(map, Text("b"), Text("4"));
  std::vector<std::string> order;
  for (const tk::CMapEntry* e = map.FirstEntry(); e != nullptr; e = map.NextEntry(e))
    order.push_back(std::string(e->key.bytes(), e->key.length()));
  EXPECT_EQ(order, (std::vector<std::string>{"b", std::string(18, 'x'), "a", "cc"}));
}

TEST(DictionaryMap, ClearRemovesEverythingAndTheMapCanBeFilledAgain) {
  CDictionaryMap map;
  for (int i = 0; i < 100; ++i) Store(map, Text(std::to_string(i)), Text("v"));
  map.Clear();
  EXPECT_EQ(map.entryCount(), 0u);
  EXPECT_EQ(map.FirstEntry(), nullptr);
  EXPECT_EQ(map.Find(Text("5")), nullptr);
  Store(map, Text("5"), Text("again"));
  EXPECT_EQ(ValueOf(map, "5"), "again");
}

TEST(DictionaryMap, IterationOrderAfterEachGrowthFollowsTheChainRules) {
  // Keys of few lengths, so that chains hold many entries and a growth
  // both splits them and turns their order over.
  CDictionaryMap map;
  tktest::MapOrderModel model;
  uint32_t seed = 12345;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::string key = std::to_string(i) + std::string((seed >> 16) % 40, 'k');
    map.SetEntry(Text(key), Text("v"));
    model.Insert(key);
    if (i == 20) map.SetEntry(Text(key), Text("again"));  // a replacement moves nothing
    if (i + 1 != 38 && i + 1 != 39 && i + 1 != 120 && i + 1 != 367 && i + 1 != 400) continue;
    ASSERT_EQ(map.binCount(), model.binCount()) << i + 1 << " entries";
    std::vector<std::string> order;
    for (const tk::CMapEntry* e = map.FirstEntry(); e != nullptr; e = map.NextEntry(e))
      order.push_back(std::string(e->key.bytes(), e->key.length()));
    EXPECT_EQ(order, model.Order()) << i + 1 << " entries";
  }
}

// Which of two entries the iteration meets first, told without the chains,
// for every pair of entries, at counts just before, at and after growths
// and for a map that has grown further since.
TEST(DictionaryMap, ComesFirstAgreesWithTheIteration) {
  auto keyOf = [](int i) {
    uint32_t seed = static_cast<uint32_t>(i) * 2654435761u;
    return std::to_string(i) + std::string((seed >> 20) % 23, 'k');
  };
  CDictionaryMap grown;
  for (int i = 0; i < 1300; ++i) Store(grown, Text(keyOf(i)), Text("v"));
  for (int entries : {2, 30, 38, 39, 40, 119, 120, 121, 400, 1172, 1173, 1300}) {
    CDictionaryMap map;
    for (int i = 0; i < entries; ++i) {
      Store(map, Text(keyOf(i)), Text("v"));
      if (i % 7 == 0) Store(map, Text(keyOf(i / 2)), Text("again"));  // a replacement moves nothing
    }
    std::vector<const tk::CMapEntry*> order;
    for (const tk::CMapEntry* e = map.FirstEntry(); e != nullptr; e = map.NextEntry(e)) order.push_back(e);
    ASSERT_EQ(order.size(), static_cast<size_t>(entries));
    for (size_t x = 0; x < order.size(); ++x) {
      for (size_t y = 0; y < order.size(); ++y) {
        ASSERT_EQ(map.ComesFirst(*order[x], *order[y], map.entryCount()), x < y)
            << entries << " entries, places " << x << " and " << y;
        const tk::CMapEntry* a = grown.EntryNumbered(map.NumberOf(*order[x]));
        const tk::CMapEntry* b = grown.EntryNumbered(map.NumberOf(*order[y]));
        ASSERT_EQ(grown.ComesFirst(*a, *b, static_cast<uint64_t>(entries)), x < y)
            << "as the first " << entries << " entries stood";
      }
    }
  }
}

// The texts a map borrows from a buffer move to its front in the entries'
// order, and stay where they are when they do not lie in that order.
TEST(DictionaryMap, GathersBorrowedTextsAtTheFrontOfTheirBuffer) {
  std::string bytes = std::string("..key1\0..value1\0....k2\0v2\0..", 29);
  auto borrow = [&](size_t at, size_t count) { return CByteString::Borrow(&bytes[at], static_cast<int32_t>(count)); };
  CDictionaryMap map;
  ASSERT_TRUE(map.SetEntryInPlace(borrow(2, 5), borrow(9, 7)).ok());
  ASSERT_TRUE(map.SetEntryInPlace(borrow(20, 3), borrow(23, 3)).ok());
  ASSERT_TRUE(map.SetEntry(Text("copied"), Text("elsewhere")).ok());
  EXPECT_EQ(map.GatherTextsAtFront(&bytes[0], 28), 18u);
  EXPECT_EQ(bytes.substr(0, 18), std::string("key1\0value1\0k2\0v2\0", 18));
  EXPECT_EQ(ValueOf(map, "key1"), "value1");
  EXPECT_EQ(ValueOf(map, "k2"), "v2");
  EXPECT_EQ(ValueOf(map, "copied"), "elsewhere");
  EXPECT_EQ(map.Find(Text("k2"))->key.bytes(), &bytes[12]);

  // A later value for the first key lies after the second key: nothing moves.
  std::string again = std::string("..a\0b\0..c\0d\0..e\0", 16);
  CDictionaryMap replaced;
  auto at = [&](size_t p, size_t count) { return CByteString::Borrow(&again[p], static_cast<int32_t>(count)); };
  ASSERT_TRUE(replaced.SetEntryInPlace(at(2, 2), at(4, 2)).ok());
  ASSERT_TRUE(replaced.SetEntryInPlace(at(8, 2), at(10, 2)).ok());
  ASSERT_TRUE(replaced.SetEntryInPlace(at(2, 2), at(14, 2)).ok());
  EXPECT_EQ(replaced.GatherTextsAtFront(&again[0], 16), 0u);
  EXPECT_EQ(again, std::string("..a\0b\0..c\0d\0..e\0", 16));
  EXPECT_EQ(ValueOf(replaced, "a"), "e");
}

// Writes each value twice over where that fits, noting the room it was given.
class CDoublingRewriter final : public tk::CValueRewriter {
 public:
  explicit CDoublingRewriter(const char* buffer) : buffer_(buffer) {}
  uint32_t Rewrite(tk::CMapEntry& entry, char* at, const char* limit) noexcept override {
    rooms.push_back({at - buffer_, limit - buffer_});
    const std::string value(entry.value.bytes(), entry.value.length());
    const std::string doubled = value + value;
    if (static_cast<ptrdiff_t>(doubled.size()) + 1 > limit - at) return 0;
    std::memcpy(at, doubled.c_str(), doubled.size() + 1);
    entry.value = tk::CHeldText(at, static_cast<int32_t>(doubled.size()) + 1);
    return static_cast<uint32_t>(doubled.size()) + 1;
  }
  std::vector<std::pair<ptrdiff_t, ptrdiff_t>> rooms;

 private:
  const char* buffer_;
};

// A rewriter is offered each value with the room up to the next text still
// to be moved (the buffer's end after the last); what it declines moves.
TEST(DictionaryMap, GatherOffersEachValueTheRoomBeforeTheNextText) {
  std::string bytes = std::string("..k1\0..v1\0k2\0vvvv2\0k3\0v3\0.....", 30);
  auto borrow = [&](size_t at, size_t count) { return CByteString::Borrow(&bytes[at], static_cast<int32_t>(count)); };
  CDictionaryMap map;
  ASSERT_TRUE(map.SetEntryInPlace(borrow(2, 3), borrow(7, 3)).ok());
  ASSERT_TRUE(map.SetEntryInPlace(borrow(10, 3), borrow(13, 6)).ok());
  ASSERT_TRUE(map.SetEntryInPlace(borrow(19, 3), borrow(22, 3)).ok());
  CDoublingRewriter rewriter(bytes.data());
  EXPECT_EQ(map.GatherTextsAtFront(&bytes[0], 30, &rewriter), 25u);
  // v1 doubled fits before k2 (at 10); vvvv2 doubled does not fit before
  // k3 (at 19) and moves; v3 doubled fits before the end.
  const std::vector<std::pair<ptrdiff_t, ptrdiff_t>> rooms = {{3, 10}, {11, 19}, {20, 30}};
  EXPECT_EQ(rewriter.rooms, rooms);
  EXPECT_EQ(bytes.substr(0, 25), std::string("k1\0v1v1\0k2\0vvvv2\0k3\0v3v3\0", 25));
  EXPECT_EQ(ValueOf(map, "k1"), "v1v1");
  EXPECT_EQ(ValueOf(map, "k2"), "vvvv2");
  EXPECT_EQ(ValueOf(map, "k3"), "v3v3");
}
