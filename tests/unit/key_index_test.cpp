// The byte index of the dictionary map: it must find exactly the entry the
// chain walk finds, on key sets built to crowd one chain or one prefix, and
// give that entry's value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary_map.h"
#include "dictionary_contents.h"
#include "dictionary/key_index.h"
#include "dictionary/value_form.h"
#include "language_file.h"
#include "platform/kernel.h"
#include "registry/dictionary_table.h"
#ifndef _WIN32
#include "platform/fault_injection.h"
#endif

using tk::CByteString;
using tk::CDictionaryMap;
using tk::CMapEntry;

namespace {

using tktest::Store;
using tktest::Text;
using namespace std::string_literals;

// A probe with exactly these bytes as its count, as lookups pass them.
struct Probe {
  std::string bytes;
  int32_t count;
};

Probe Stored(const std::string& text) {  // a key as the loader stores it
  std::string bytes = text;
  bytes.push_back('\0');
  return {bytes, static_cast<int32_t>(bytes.size())};
}

std::vector<const CMapEntry*> FindAll(const CDictionaryMap& map, const std::vector<Probe>& probes) {
  std::vector<const CMapEntry*> found;
  for (const Probe& probe : probes) found.push_back(map.Find(probe.bytes.data(), probe.count));
  return found;
}

std::string Bytes(const char* bytes, int32_t count) {
  return count > 0 ? std::string(bytes, static_cast<size_t>(count)) : std::string();
}

// The value FindValue gives for each probe must be the found entry's.
void ExpectValuesOfTheEntries(const CDictionaryMap& map, const std::vector<Probe>& probes,
                              const std::vector<const CMapEntry*>& entries) {
  for (size_t i = 0; i < probes.size(); ++i) {
    tk::CValueView value = map.FindValue(probes[i].bytes.data(), probes[i].count);
    ASSERT_EQ(value.entry, entries[i]) << "probe " << i;
    if (value.entry == nullptr) continue;
    EXPECT_EQ(value.count, value.entry->value.count()) << "probe " << i;
    EXPECT_EQ(value.bytes == nullptr, value.count == 0) << "probe " << i;
    EXPECT_EQ(Bytes(value.bytes, value.count), Bytes(value.entry->value.bytes(), value.entry->value.count()))
        << "probe " << i;
  }
}

// Looks every probe up through the index, by walking the chains, then
// through the rebuilt index, and expects the very same entries each time.
void ExpectIndexAgreesWithChainWalk(CDictionaryMap& map, const std::vector<Probe>& probes) {
  ASSERT_FALSE(map.chainWalkOnly());
  EXPECT_EQ(map.indexed(), map.entryCount() > 0);
  std::vector<const CMapEntry*> indexed = FindAll(map, probes);
  ExpectValuesOfTheEntries(map, probes, indexed);
  ASSERT_TRUE(map.SetChainWalkOnly(true).ok());
  EXPECT_FALSE(map.indexed());
  std::vector<const CMapEntry*> walked = FindAll(map, probes);
  ExpectValuesOfTheEntries(map, probes, walked);
  ASSERT_TRUE(map.SetChainWalkOnly(false).ok());
  std::vector<const CMapEntry*> rebuilt = FindAll(map, probes);
  for (size_t i = 0; i < probes.size(); ++i) {
    EXPECT_EQ(indexed[i], walked[i]) << "probe " << i;
    EXPECT_EQ(rebuilt[i], walked[i]) << "probe " << i;
  }
}

struct KeySet {
  const char* name;
  std::vector<std::string> keys;    // stored, in this order
  std::vector<std::string> absent;  // probes that must find nothing
};

std::string Digits(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<size_t>(width) - s.size(), '0') + s;
}

std::vector<KeySet> AdversarialKeySets() {
  std::vector<KeySet> sets;

  KeySet sameLength{"one_length_long_shared_prefix", {}, {}};
  const std::string prefix(300, 'p');
  for (int i = 0; i < 3000; ++i) sameLength.keys.push_back(prefix + Digits(i, 6));
  for (int i = 3000; i < 3100; ++i) sameLength.absent.push_back(prefix + Digits(i, 6));
  sameLength.absent.push_back(prefix + "00000");     // one byte short
  sameLength.absent.push_back(prefix + "0000000");   // one byte more
  sameLength.absent.push_back(std::string(306, 'p'));
  sets.push_back(sameLength);

  KeySet oneByteApart{"each_differs_from_a_base_in_one_byte", {}, {}};
  const std::string base(64, 'a');
  oneByteApart.keys.push_back(base);
  for (size_t position = 0; position < base.size(); ++position) {
    for (char c : {'b', '\x80', '\xff'}) {
      std::string key = base;
      key[position] = c;
      oneByteApart.keys.push_back(key);
    }
    std::string missing = base;
    missing[position] = 'c';
    oneByteApart.absent.push_back(missing);
  }
  sets.push_back(oneByteApart);

  KeySet zeros{"differ_after_embedded_zero_bytes", {}, {}};
  for (int i = 0; i < 500; ++i) zeros.keys.push_back(std::string(40, '\0') + Digits(i, 4));
  zeros.absent.push_back(std::string(40, '\0'));
  zeros.absent.push_back(std::string(44, '\0'));
  sets.push_back(zeros);

  // Lengths that fall into one bin of the 17 the map starts with, and the
  // same word under every length.
  KeySet sharedBin{"lengths_sharing_a_bin", {}, {}};
  for (int n = 1; n <= 40; ++n) {
    sharedBin.keys.push_back(std::string(static_cast<size_t>(17 * n), 'k'));
    sharedBin.absent.push_back(std::string(static_cast<size_t>(17 * n + 1), 'k'));
  }
  sets.push_back(sharedBin);
  return sets;
}

class IndexAgreement : public ::testing::TestWithParam<KeySet> {};

TEST_P(IndexAgreement, FindsTheEntryTheChainWalkFinds) {
  const KeySet& set = GetParam();
  CDictionaryMap map;
  std::vector<Probe> probes;
  for (const std::string& key : set.keys) {
    Store(map, Text(key), Text("v:" + key));
    probes.push_back(Stored(key));
  }
  ASSERT_EQ(map.entryCount(), set.keys.size());
  for (const std::string& key : set.absent) probes.push_back(Stored(key));
  // Counts that leave the terminator out, or go past it, match nothing.
  probes.push_back({set.keys.front(), static_cast<int32_t>(set.keys.front().size())});
  probes.push_back({Stored(set.keys.back()).bytes + "x", Stored(set.keys.back()).count + 1});

  ExpectIndexAgreesWithChainWalk(map, probes);
  for (size_t i = 0; i < set.keys.size(); ++i) {
    const CMapEntry* entry = map.Find(probes[i].bytes.data(), probes[i].count);
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(std::string(entry->value.bytes(), entry->value.length()), "v:" + set.keys[i]);
  }
  for (size_t i = set.keys.size(); i < probes.size(); ++i)
    EXPECT_EQ(map.Find(probes[i].bytes.data(), probes[i].count), nullptr) << i;

  // A second pair with a stored key replaces its value in the same entry,
  // twice over, the value no longer beside the key.
  const Probe& middle = probes[set.keys.size() / 2];
  const CMapEntry* before = map.Find(middle.bytes.data(), middle.count);
  for (std::string again : {"again", "and once more"}) {
    CMapEntry* replaced = Store(map, Text(set.keys[set.keys.size() / 2]), Text(again));
    EXPECT_EQ(replaced, before);
    EXPECT_EQ(map.entryCount(), set.keys.size());
    EXPECT_EQ(map.Find(middle.bytes.data(), middle.count)->value.bytes(), again);
    EXPECT_EQ(Bytes(map.FindValue(middle.bytes.data(), middle.count).bytes, static_cast<int32_t>(again.size()) + 1),
              again + '\0');
  }
  ExpectIndexAgreesWithChainWalk(map, probes);
}

INSTANTIATE_TEST_SUITE_P(KeyIndex, IndexAgreement, ::testing::ValuesIn(AdversarialKeySets()),
                         [](const ::testing::TestParamInfo<KeySet>& info) { return info.param.name; });

TEST(KeyIndex, TellsNoBytesFromTheEmptyTextAndRefusesNegativeCounts) {
  CDictionaryMap map;
  char* one = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 1));
  one[0] = 0;
  const CMapEntry* none = Store(map, CByteString(), Text("no bytes"));
  const CMapEntry* empty = Store(map, CByteString::Adopt(one, 1), Text("empty text"));
  ASSERT_NE(none, empty);
  EXPECT_EQ(map.Find(nullptr, 0), none);
  EXPECT_EQ(map.Find("", 1), empty);
  EXPECT_EQ(map.Find("", -1), nullptr);
  ExpectIndexAgreesWithChainWalk(map, {{"", 0}, {std::string(1, '\0'), 1}, {"", -1}, {"ab", -5}});
}

TEST(KeyIndex, KeepsFindingEveryKeyAcrossGrowthOfTheIndexAndTheBins) {
  CDictionaryMap map;
  tk::CKeyIndex probeIndex;
  std::vector<Probe> probes;
  uint64_t lastSlots = 0;
  int growths = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string key = "key " + std::to_string(i);
    Store(map, Text(key), Text(std::to_string(i)));
    probes.push_back(Stored(key));
    // Every key stored so far is found right after each step.
    if ((i & (i + 1)) == 0 || i % 997 == 0) {
      for (int j = 0; j <= i; ++j) {
        const CMapEntry* entry = map.Find(probes[static_cast<size_t>(j)].bytes.data(),
                                          probes[static_cast<size_t>(j)].count);
        ASSERT_NE(entry, nullptr) << "key " << j << " after " << i + 1 << " insertions";
        ASSERT_EQ(std::string(entry->value.bytes(), entry->value.length()), std::to_string(j));
      }
    }
  }
  ExpectIndexAgreesWithChainWalk(map, probes);

  // The index on its own: a power-of-two table never more than three
  // quarters full, doubling as it fills.
  std::vector<CMapEntry> entries(1000);
  std::vector<tk::CByteString> keys;  // the entries borrow their bytes
  keys.reserve(entries.size());
  std::vector<CMapEntry*> byNumber;
  for (size_t i = 0; i < entries.size(); ++i) {
    keys.push_back(Text("entry " + std::to_string(i)));
    entries[i].key = tk::CHeldText(keys.back().bytes(), keys.back().count());
    byNumber.push_back(&entries[i]);
    ASSERT_TRUE(probeIndex.Reserve(i + 1, [&byNumber](uint32_t n) { return byNumber[n - 1]; }).ok());
    probeIndex.Insert(static_cast<uint32_t>(i) + 1, probeIndex.HashOf(entries[i].key.bytes(), entries[i].key.count()),
                      [&byNumber](uint32_t n) { return byNumber[n - 1]; });
    uint64_t slots = probeIndex.slotCount();
    EXPECT_EQ(slots & (slots - 1), 0u);
    EXPECT_LE(probeIndex.size() * 4, slots * 3);
    if (slots != lastSlots) {
      if (lastSlots != 0) {
        EXPECT_EQ(slots, lastSlots * 2);
      }
      lastSlots = slots;
      ++growths;
    }
  }
  EXPECT_EQ(probeIndex.size(), entries.size());
  EXPECT_EQ(lastSlots, 2048u);
  EXPECT_EQ(growths, 6);  // 64 up to 2048
  for (const CMapEntry& entry : entries)
    EXPECT_EQ(probeIndex.Find(entry.key.bytes(), entry.key.count(), byNumber.data()), &entry);
  probeIndex.Clear();
  EXPECT_EQ(probeIndex.size(), 0u);
  EXPECT_EQ(probeIndex.slotCount(), 0u);
  EXPECT_EQ(probeIndex.Find(entries[0].key.bytes(), entries[0].key.count(), byNumber.data()), nullptr);
}

TEST(KeyIndex, ClearForgetsEveryKeyAndTheMapIndexesAgain) {
  CDictionaryMap map;
  std::vector<Probe> probes;
  for (int i = 0; i < 200; ++i) {
    Store(map, Text(std::string(20, 'x') + Digits(i, 3)), Text("old"));
    probes.push_back(Stored(std::string(20, 'x') + Digits(i, 3)));
  }
  map.Clear();
  for (const Probe& probe : probes) EXPECT_EQ(map.Find(probe.bytes.data(), probe.count), nullptr);
  for (int i = 0; i < 200; i += 2) Store(map, Text(std::string(20, 'x') + Digits(i, 3)), Text("new"));
  EXPECT_EQ(map.entryCount(), 100u);
  for (int i = 0; i < 200; ++i) {
    const CMapEntry* entry = map.Find(probes[static_cast<size_t>(i)].bytes.data(),
                                      probes[static_cast<size_t>(i)].count);
    if (i % 2 != 0) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->value.bytes(), "new");
  }
  ExpectIndexAgreesWithChainWalk(map, probes);
}

TEST(KeyIndex, WalkingTheChainsOnlyLeavesTheMapAsItWouldBe) {
  // A map filled with the index and one filled by the chain walk alone hold
  // the same entries in the same iteration order.
  CDictionaryMap indexed;
  CDictionaryMap walked;
  ASSERT_TRUE(walked.SetChainWalkOnly(true).ok());
  for (int i = 0; i < 400; ++i) {
    std::string key = std::string(static_cast<size_t>(i % 7), 'q') + Digits(i % 300, 3);
    Store(indexed, Text(key), Text(std::to_string(i)));
    Store(walked, Text(key), Text(std::to_string(i)));
  }
  EXPECT_EQ(indexed.entryCount(), walked.entryCount());
  EXPECT_EQ(indexed.binCount(), walked.binCount());
  const CMapEntry* a = indexed.FirstEntry();
  const CMapEntry* b = walked.FirstEntry();
  for (; a != nullptr && b != nullptr; a = indexed.NextEntry(a), b = walked.NextEntry(b)) {
    ASSERT_EQ(std::string(a->key.bytes(), a->key.length()), std::string(b->key.bytes(), b->key.length()));
    ASSERT_STREQ(a->value.bytes(), b->value.bytes());
  }
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

TEST(KeyIndex, ALoadedLanguageIsLookedUpThroughTheIndex) {
  tktest::LoadedLanguage language("\"Open\" = \"\xC3\x96" "ffnen\"\n\"Two\\nLines\" = \"Zwei\\nZeilen\"\n\"\" = \"leer\"\n\"Blank\" = \"\"\n");
  {
    tk::CDictionaryPin pin = tk::Registry().GetDictionary(language.index());
    ASSERT_TRUE(pin);
    tk::CLockGuard guard(*pin.get());
    EXPECT_TRUE(pin->map().indexed());
    EXPECT_EQ(pin->map().entryCount(), 5u);  // with the alias "Two" -> "Zwei"
  }
  tkWideChar out[8];
  EXPECT_EQ(tktest::TranslateW(language.index(), "Open"), tktest::WString(TKW("\u00D6ffnen")));
  EXPECT_EQ(tktest::TranslateW(language.index(), "Two"), tktest::WString(TKW("Zwei")));
  EXPECT_EQ(tktest::TranslateW(language.index(), "Two\nLines"), tktest::WString(TKW("Zwei\nZeilen")));
  // The empty value is no translation: the built-in string is given.
  EXPECT_EQ(tkTranslateStrW(language.index(), out, 8, "Blank", 0), 6);
  EXPECT_EQ(tkTryTranslateStrW(language.index(), out, 8, "Blank", 0), 0);
  EXPECT_EQ(tkTryTranslateStrW(language.index(), out, 8, "Closed", 0), 0);
}

TEST(KeyIndex, SipHashMatchesThePublishedVectors) {
  // Key 00 01 .. 0f; messages 00 01 .. (n - 1).
  const uint64_t k0 = 0x0706050403020100ull;
  const uint64_t k1 = 0x0f0e0d0c0b0a0908ull;
  unsigned char message[16];
  for (int i = 0; i < 16; ++i) message[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(tk::SipHash24(k0, k1, message, 0), 0x726fdb47dd0e0e31ull);
  EXPECT_EQ(tk::SipHash24(k0, k1, message, 15), 0xa129ca6149be45e5ull);
}

TEST(KeyIndex, EachIndexDrawsItsOwnHashKey) {
  tk::CKeyIndex first;
  tk::CKeyIndex second;
  const char key[] = "Open";
  EXPECT_NE(first.HashOf(key, 5), second.HashOf(key, 5));
  EXPECT_EQ(first.HashOf(key, 5), first.HashOf(key, 5));
  EXPECT_NE(first.HashOf(key, 5), first.HashOf(key, 4));
}

// Under a secret of zeros the fast hash gives every key of 9 to 16 bytes
// that begins with 8 zero bytes the same hash: keys made to collide.
const tk::CFastHashSecret kZeroSecret{{0, 0, 0, 0}};
std::string Colliding(int i) { return std::string(8, '\0') + Digits(i, 4); }

// The keys and values of the map in its iteration order.
std::vector<std::string> Iterated(const CDictionaryMap& map) {
  std::vector<std::string> seen;
  for (const CMapEntry* e = map.FirstEntry(); e != nullptr; e = map.NextEntry(e)) {
    seen.push_back(Bytes(e->key.bytes(), e->key.count()) + " = " + Bytes(e->value.bytes(), e->value.count()));
  }
  return seen;
}

// Every probe finds in `steered` the entry of the same number and value as
// in `plain`, or nothing in both.
void ExpectSameFinds(const CDictionaryMap& steered, const CDictionaryMap& plain, const std::vector<Probe>& probes) {
  for (size_t i = 0; i < probes.size(); ++i) {
    const CMapEntry* a = steered.Find(probes[i].bytes.data(), probes[i].count);
    const CMapEntry* b = plain.Find(probes[i].bytes.data(), probes[i].count);
    ASSERT_EQ(a == nullptr, b == nullptr) << "probe " << i;
    if (a == nullptr) continue;
    EXPECT_EQ(steered.NumberOf(*a), plain.NumberOf(*b)) << "probe " << i;
    EXPECT_EQ(Bytes(a->value.bytes(), a->value.count()), Bytes(b->value.bytes(), b->value.count())) << "probe " << i;
  }
}

TEST(KeyIndex, KeysMadeToCollideTurnTheIndexToSipHashAndChangeNothingElse) {
  CDictionaryMap steered;
  CDictionaryMap plain;
  steered.keyIndex().UseFastHashSecret(kZeroSecret);
  const CByteString first = Text(Colliding(1));
  const CByteString second = Text(Colliding(7777));
  ASSERT_EQ(steered.keyIndex().HashOf(first.bytes(), first.count()),
            steered.keyIndex().HashOf(second.bytes(), second.count()));

  std::vector<Probe> probes;
  for (int i = 0; i < 3000; ++i) {
    const std::string key = i % 3 == 0 ? "plain " + std::to_string(i) : Colliding(i);
    for (CDictionaryMap* map : {&steered, &plain}) Store(*map, Text(key), Text("v" + std::to_string(i)));
    probes.push_back(Stored(key));
    if (i == 50) {
      EXPECT_FALSE(steered.keyIndex().onSipHash());  // 34 collide: every probe still short
    }
  }
  EXPECT_TRUE(steered.keyIndex().onSipHash());
  EXPECT_FALSE(plain.keyIndex().onSipHash());
  // Values replaced after the turn land in the entries they replaced.
  for (int i = 1; i < 3000; i += 97) {
    for (CDictionaryMap* map : {&steered, &plain}) Store(*map, Text(Colliding(i)), Text("again"));
  }
  for (int i = 3000; i < 3100; ++i) probes.push_back(Stored(Colliding(i)));
  probes.push_back({Colliding(1), 12});  // without the terminator
  probes.push_back({std::string(8, '\0'), 8});

  EXPECT_EQ(steered.entryCount(), plain.entryCount());
  ExpectSameFinds(steered, plain, probes);
  EXPECT_EQ(Iterated(steered), Iterated(plain));
  ExpectIndexAgreesWithChainWalk(steered, probes);
  EXPECT_TRUE(steered.keyIndex().onSipHash());  // rebuilt on it
  ExpectSameFinds(steered, plain, probes);
}

TEST(KeyIndex, PairsFiledTogetherFindTheirKeysAcrossTheTurnToSipHash) {
  // Every fifth pair repeats the key of the pair two before it, so that
  // pairs whose hashes were made ahead under the fast hash meet their keys
  // filed under SipHash.
  std::vector<CByteString> texts;
  std::vector<std::string> keys;
  for (int s = 0; s < 1200; ++s) {
    keys.push_back(s % 5 == 4 ? keys[static_cast<size_t>(s) - 2] : Colliding(s));
    texts.push_back(Text(keys.back()));
    texts.push_back(Text("v" + std::to_string(s)));
  }
  CDictionaryMap steered;
  CDictionaryMap plain;
  steered.keyIndex().UseFastHashSecret(kZeroSecret);
  std::vector<std::vector<uint32_t>> numbers;
  for (CDictionaryMap* map : {&steered, &plain}) {
    for (size_t s = 0; s < keys.size(); ++s) {
      const CByteString& value = texts[2 * s + 1];
      ASSERT_TRUE(map->StagePair(texts[2 * s], value, tk::TraitsOf(value.bytes(), value.count())).ok());
    }
    std::vector<uint32_t> stages(keys.size());
    for (size_t s = 0; s < stages.size(); ++s) stages[s] = static_cast<uint32_t>(s);
    ASSERT_TRUE(map->FileStagedPairs(stages.data(), stages.size(), 0).ok());
    numbers.push_back(stages);
  }
  EXPECT_TRUE(steered.keyIndex().onSipHash());
  EXPECT_EQ(steered.entryCount(), 960u);
  EXPECT_EQ(plain.entryCount(), 960u);
  EXPECT_EQ(numbers[0], numbers[1]);
  std::vector<Probe> probes;
  for (const std::string& key : keys) probes.push_back(Stored(key));
  ExpectSameFinds(steered, plain, probes);
  EXPECT_EQ(Iterated(steered), Iterated(plain));
  ExpectIndexAgreesWithChainWalk(steered, probes);
}

TEST(KeyIndex, FindsKeysByTheirPlaceNearTheBaseAndThroughTheirEntriesElsewhere) {
  // Keys borrowed from one buffer of 17 MiB, at places on both sides of the
  // 16 MiB after the base that slots can tell, then keys copied elsewhere;
  // the keys collide, so that the index turns to SipHash and grows on
  // the way, and slots share tags.
  std::vector<char> buffer(17u << 20);
  const size_t places[] = {0, 100, 0xFFFFE0, 0xFFFFF0, 0xFFFFFE, 0xFFFFFF + 16, 0x1000100};
  CDictionaryMap steered;
  CDictionaryMap plain;
  steered.keyIndex().UseFastHashSecret(kZeroSecret);
  std::vector<Probe> probes;
  std::vector<CByteString> values;  // borrowed as the keys are
  values.reserve(sizeof places / sizeof places[0]);
  for (size_t i = 0; i < sizeof places / sizeof places[0]; ++i) {
    const Probe key = Stored(Colliding(static_cast<int>(i)));
    std::memcpy(buffer.data() + places[i], key.bytes.data(), key.bytes.size());
    values.push_back(Text("at " + std::to_string(places[i])));
    const CByteString& value = values.back();
    for (CDictionaryMap* map : {&steered, &plain})
      ASSERT_TRUE(map->SetEntryInPlace(CByteString::Borrow(buffer.data() + places[i], key.count), value).ok());
    probes.push_back(key);
  }
  // Bases before, among and after the keys; the keys stay where they are.
  for (size_t base : {size_t{0}, size_t{15}, size_t{0xFFFFF0}, size_t{0x1000001}, size_t{0}}) {
    steered.keyIndex().NoteKeysNear(buffer.data() + base, [&steered](uint32_t n) {
      return const_cast<CMapEntry*>(steered.EntryNumbered(n - 1));
    });
    for (size_t i = 0; i < probes.size(); ++i) {
      const CMapEntry* found = steered.Find(probes[i].bytes.data(), probes[i].count);
      ASSERT_NE(found, nullptr) << "key " << i << ", base " << base;
      EXPECT_EQ(found->key.bytes(), buffer.data() + places[i]) << "key " << i << ", base " << base;
    }
  }
  for (int i = 100; i < 3000; ++i) {
    for (CDictionaryMap* map : {&steered, &plain}) Store(*map, Text(Colliding(i)), Text("v" + std::to_string(i)));
    probes.push_back(Stored(Colliding(i)));
  }
  EXPECT_TRUE(steered.keyIndex().onSipHash());
  for (int i = 3000; i < 3050; ++i) probes.push_back(Stored(Colliding(i)));
  probes.push_back({Colliding(1), 12});  // without the terminator
  ExpectSameFinds(steered, plain, probes);
  ExpectIndexAgreesWithChainWalk(steered, probes);
  ExpectSameFinds(steered, plain, probes);
}

TEST(KeyIndex, KeysThatHappenToBeRealisticNeverTurnTheIndex) {
  // Far more keys than a language file holds, of the kinds the long probes
  // would come from if the hash spread them badly.
  CDictionaryMap map;
  for (int i = 0; i < 200000; ++i) {
    std::string key = i % 2 == 0 ? "Menu item " + std::to_string(i) : std::string(40, 'x') + Digits(i, 6);
    Store(map, Text(key), Text("v"));
  }
  EXPECT_FALSE(map.keyIndex().onSipHash());
  EXPECT_EQ(map.entryCount(), 200000u);
}

#ifndef _WIN32
TEST(KeyIndex, AnIndexThatCannotGrowLeavesTheMapUnchanged) {
  CDictionaryMap map;
  // 48 entries fill the first table to three quarters; the 49th needs a
  // larger one, the first allocation it makes.
  std::vector<Probe> probes;
  for (int i = 0; i < 48; ++i) {
    Store(map, Text(Digits(i, 8)), Text("v"));
    probes.push_back(Stored(Digits(i, 8)));
  }
  std::vector<std::string> order;
  for (const CMapEntry* e = map.FirstEntry(); e != nullptr; e = map.NextEntry(e)) order.push_back(e->key.bytes());

  CByteString key = Text(Digits(48, 8));
  CByteString value = Text("v");
  tk::faults::FailNthAllocation(1);
  EXPECT_EQ(map.SetEntry(key, value).status().code(), E_OUTOFMEMORY);
  EXPECT_TRUE(tk::faults::InjectedFailureFired());
  tk::faults::FailNthAllocation(0);

  EXPECT_EQ(map.entryCount(), 48u);
  EXPECT_EQ(map.Find(Text(Digits(48, 8))), nullptr);
  std::vector<std::string> after;
  for (const CMapEntry* e = map.FirstEntry(); e != nullptr; e = map.NextEntry(e)) after.push_back(e->key.bytes());
  EXPECT_EQ(after, order);
  ExpectIndexAgreesWithChainWalk(map, probes);

  // Rebuilding the index after a chain walk fails the same way and leaves
  // the chain walk in charge; the lookups stay right.
  ASSERT_TRUE(map.SetChainWalkOnly(true).ok());
  tk::faults::FailNthAllocation(1);
  EXPECT_EQ(map.SetChainWalkOnly(false).code(), E_OUTOFMEMORY);
  tk::faults::FailNthAllocation(0);
  EXPECT_TRUE(map.chainWalkOnly());
  for (const Probe& probe : probes) EXPECT_NE(map.Find(probe.bytes.data(), probe.count), nullptr);
  ASSERT_TRUE(map.SetChainWalkOnly(false).ok());

  Store(map, key, Text("now"));
  EXPECT_EQ(map.entryCount(), 49u);
  EXPECT_STREQ(map.Find(Text(Digits(48, 8)))->value.bytes(), "now");
}

TEST(KeyIndex, ATextThatFindsNoRoomIsLeftOutAsTheMapSays) {
  CDictionaryMap map;
  std::vector<Probe> probes;
  for (int i = 0; i < 10; ++i) {
    Store(map, Text(Digits(i, 5)), Text("v" + std::to_string(i)));
    probes.push_back(Stored(Digits(i, 5)));
  }
  std::vector<const CMapEntry*> before = FindAll(map, probes);
  // Texts this large take a block of their own, the one allocation an
  // insertion then makes.
  const std::string huge(2 << 20, 'h');
  CByteString hugeKey = Text(huge);
  CByteString hugeValue = Text(huge);
  CByteString key = Text("big value");
  CByteString value = Text("small");

  // A value that finds no room: the entry is stored with an empty value.
  tk::faults::FailNthAllocation(1);
  tk::CResult<CMapEntry*> stored = map.SetEntry(key, hugeValue);
  EXPECT_TRUE(tk::faults::InjectedFailureFired());
  tk::faults::FailNthAllocation(0);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value()->value.count(), 0);
  EXPECT_EQ(stored.value()->value.bytes(), nullptr);
  EXPECT_EQ(map.Find(key), stored.value());

  // A replacing value that finds no room leaves the value empty too.
  Store(map, key, value);
  EXPECT_STREQ(map.Find(key)->value.bytes(), "small");
  tk::faults::FailNthAllocation(1);
  stored = map.SetEntry(key, hugeValue);
  EXPECT_TRUE(tk::faults::InjectedFailureFired());
  tk::faults::FailNthAllocation(0);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value()->value.count(), 0);

  // An entry with a key that large and its value that finds no room is
  // tried once more without the value.
  tk::faults::FailNthAllocation(1);
  stored = map.SetEntry(hugeKey, value);
  EXPECT_TRUE(tk::faults::InjectedFailureFired());
  tk::faults::FailNthAllocation(0);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value()->key.count(), hugeKey.count());
  EXPECT_EQ(stored.value()->value.count(), 0);
  EXPECT_EQ(map.entryCount(), 12u);
  EXPECT_EQ(FindAll(map, probes), before);

  // With room again, both are stored whole.
  EXPECT_EQ(Store(map, hugeKey, hugeValue)->value.count(), static_cast<int32_t>(huge.size()) + 1);
  EXPECT_EQ(std::string(map.Find(hugeKey)->value.bytes(), huge.size()), huge);
  ExpectIndexAgreesWithChainWalk(map, probes);
}

TEST(KeyIndex, ATurnToSipHashThatFindsNoRoomIsTriedAtTheNextLongProbe) {
  // All keys collide and land in one run: the 81st makes more long probes
  // than the bound allows, and so does each one after it.
  const int total = 200;
  std::vector<CMapEntry> entries(total);
  std::vector<CByteString> keys;
  keys.reserve(entries.size());
  std::vector<CMapEntry*> byNumber;
  tk::CKeyIndex index;
  index.UseFastHashSecret(kZeroSecret);
  auto entryAt = [&byNumber](uint32_t n) { return byNumber[n - 1]; };
  ASSERT_TRUE(index.Reserve(total, entryAt).ok());
  auto finds = [&](int i) {
    const CByteString& key = keys[static_cast<size_t>(i)];
    return index.Find(key.bytes(), key.count(), byNumber.data()) == byNumber[static_cast<size_t>(i)];
  };
  for (int i = 0; i < total; ++i) {
    keys.push_back(Text(Colliding(i)));
    entries[static_cast<size_t>(i)].key = tk::CHeldText(keys.back().bytes(), keys.back().count());
    byNumber.push_back(&entries[static_cast<size_t>(i)]);
    const uint64_t hash = index.HashOf(keys.back().bytes(), keys.back().count());
    if (i == 80) tk::faults::FailNthAllocation(1);
    index.Insert(static_cast<uint32_t>(i) + 1, hash, entryAt);
    if (i == 80) {
      EXPECT_TRUE(tk::faults::InjectedFailureFired());
      tk::faults::FailNthAllocation(0);
      EXPECT_FALSE(index.onSipHash());
      for (int j = 0; j <= i; ++j) EXPECT_TRUE(finds(j)) << j;
    }
    EXPECT_EQ(index.onSipHash(), i >= 81) << i;
  }
  for (int i = 0; i < total; ++i) {
    EXPECT_TRUE(finds(i)) << i;
  }
  const CByteString absent = Text(Colliding(total));
  EXPECT_EQ(index.Find(absent.bytes(), absent.count(), byNumber.data()), nullptr);
  EXPECT_EQ(index.size(), static_cast<uint64_t>(total));
}
#endif

}  // namespace
