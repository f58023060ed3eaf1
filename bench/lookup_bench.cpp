// Lookups of the realistic file's keys: tkTranslateStrW through the byte
// index, as a load leaves the language, and on the plain chain walk, and
// dcgettext on a catalogue of the same pairs, on the same keys in the same
// order. Misses are the same keys with one byte changed, so they have the
// lengths of real keys. The hot runs repeat a few hits, whose data then
// stays in the cache: they show what a lookup costs without waiting for
// memory. Keys with a non-ASCII letter, in a copy of the pairs whose keys
// hold an é, show what the second look-up of a text in the host's 1252
// bytes costs, on a hit and on a miss.
#include <libintl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "bench.h"
#include "registry/dictionary_table.h"

namespace tkbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputUnits = 4096;

struct LookupSetup {
  int indexed = -1;      // the realistic file, as loaded: through the byte index
  int chainWalk = -1;    // a copy, looked up by walking the chains
  std::vector<std::string> hits;
  std::vector<std::string> misses;
  std::vector<std::string> hotHits;  // a few hits, repeated: lookups from the cache
  int accented = -1;                      // the pairs with an é in each key, in UTF-8
  std::vector<std::string> accentedUtf8;  // its keys: found as they are
  std::vector<std::string> accentedAnsi;  // the same in 1252: found by their UTF-8 form
  std::vector<std::string> highMisses;    // misses of the realistic file with a 1252 é
  bool gettextReady = false;
  std::string gettextProblem;
};

std::unique_ptr<LookupSetup> g_setup;

bool Load(const WidePath& path, int& index) { return tkLoadLang(path.c_str(), &index) == 1; }

void LookupOurs(benchmark::State& state, const std::vector<std::string>* keys, int index) {
  tkWideChar output[kOutputUnits];
  size_t i = 0;
  for (auto _ : state) {
    int units = tkTranslateStrW(index, output, kOutputUnits, (*keys)[i].c_str(), 0);
    benchmark::DoNotOptimize(units);
    benchmark::ClobberMemory();
    if (++i == keys->size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void LookupGettext(benchmark::State& state, const std::vector<std::string>* keys) {
  if (!g_setup->gettextReady) {
    state.SkipWithError(g_setup->gettextProblem.c_str());
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    const char* text = dcgettext(BenchFiles::kDomain, (*keys)[i].c_str(), LC_MESSAGES);
    benchmark::DoNotOptimize(text);
    if (++i == keys->size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

constexpr size_t kBlock = 500;

// Seconds that `lookup` takes for kBlock keys from `position` on.
template <class Lookup>
double TimeBlock(const std::vector<std::string>& keys, size_t position, Lookup lookup) {
  Clock::time_point start = Clock::now();
  for (size_t k = 0, i = position % keys.size(); k < kBlock; ++k, i = i + 1 == keys.size() ? 0 : i + 1)
    lookup(keys[i].c_str());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Blocks of `a` and of `b` in turn, which of the two goes first alternating
// from block to block: both meet the same load of a shared machine. Reports
// the ns per call of each (counters `<nameA>_ns`, `<nameB>_ns`), the ratio
// a / b of the totals and the median of the blocks' ratios.
template <class A, class B>
void AlternateBlocks(benchmark::State& state, const std::string& nameA, A a, const std::string& nameB, B b) {
  size_t position = 0;
  bool aFirst = true;
  double aSeconds = 0;
  double bSeconds = 0;
  std::vector<double> blockRatios;
  for (auto _ : state) {
    double ta, tb;
    if (aFirst) {
      ta = a(position);
      tb = b(position);
    } else {
      tb = b(position);
      ta = a(position);
    }
    aFirst = !aFirst;
    position += kBlock;
    aSeconds += ta;
    bSeconds += tb;
    blockRatios.push_back(ta / tb);
  }
  double calls = static_cast<double>(state.iterations()) * kBlock;
  std::sort(blockRatios.begin(), blockRatios.end());
  state.counters[nameA + "_ns"] = aSeconds / calls * 1e9;
  state.counters[nameB + "_ns"] = bSeconds / calls * 1e9;
  state.counters["ratio"] = aSeconds / bSeconds;
  state.counters["median_block_ratio"] = blockRatios.empty() ? 0 : blockRatios[blockRatios.size() / 2];
}

// Blocks of tkTranslateStrW on `keys` in language `index`.
auto OursOn(const std::vector<std::string>* keys, int index) {
  return [keys, index](size_t position) {
    tkWideChar output[kOutputUnits];
    return TimeBlock(*keys, position, [&](const char* key) {
      int units = tkTranslateStrW(index, output, kOutputUnits, key, 0);
      benchmark::DoNotOptimize(units);
      benchmark::ClobberMemory();
    });
  };
}

// Ours and gettext in turn, in blocks of the same keys in the same order.
void LookupInterleaved(benchmark::State& state, const std::vector<std::string>* keys, int index) {
  if (!g_setup->gettextReady) {
    state.SkipWithError(g_setup->gettextProblem.c_str());
    return;
  }
  auto gettext = [keys](size_t position) {
    return TimeBlock(*keys, position, [](const char* key) {
      const char* text = dcgettext(BenchFiles::kDomain, key, LC_MESSAGES);
      benchmark::DoNotOptimize(text);
    });
  };
  AlternateBlocks(state, "ours", OursOn(keys, index), "gettext", gettext);
}

// Two kinds of our lookups in turn: `keysA` in `indexA` beside `keysB` in
// `indexB`.
void LookupBeside(benchmark::State& state, const std::vector<std::string>* keysA, int indexA,
                  const std::vector<std::string>* keysB, int indexB) {
  AlternateBlocks(state, "a", OursOn(keysA, indexA), "b", OursOn(keysB, indexB));
}

// Every hit is translated and every miss is not.
std::string CheckTranslated(int index, const std::vector<std::string>& hits, const std::vector<std::string>& misses) {
  tkWideChar output[kOutputUnits];
  for (const std::string& key : hits)
    if (tkTryTranslateStrW(index, output, kOutputUnits, key.c_str(), 0) <= 0) return "a hit was not translated: " + key;
  for (const std::string& key : misses)
    if (tkTryTranslateStrW(index, output, kOutputUnits, key.c_str(), 0) != 0) return "a miss was translated: " + key;
  return std::string();
}

std::string CheckKeys(const LookupSetup& setup) {
  for (int index : {setup.indexed, setup.chainWalk}) {
    std::string problem = CheckTranslated(index, setup.hits, setup.misses);
    if (problem.empty()) problem = CheckTranslated(index, {}, setup.highMisses);
    if (!problem.empty()) return problem;
  }
  std::string problem = CheckTranslated(setup.accented, setup.accentedUtf8, {});
  return problem.empty() ? CheckTranslated(setup.accented, setup.accentedAnsi, {}) : problem;
}

// The letter nearest the middle of `key`, or npos.
size_t MiddleLetter(const std::string& key) {
  for (size_t d = 0; d <= key.size() / 2 + 1; ++d) {
    for (size_t i : {key.size() / 2 - std::min(d, key.size() / 2), key.size() / 2 + d}) {
      if (i < key.size() && std::isalpha(static_cast<unsigned char>(key[i]))) return i;
    }
  }
  return std::string::npos;
}

// The realistic pairs with the middle letter of each key an é: the file's
// keys in UTF-8, the host's in 1252. Also misses of the realistic file that
// hold a 1252 é, of the lengths of its keys.
std::vector<Pair> MakeAccentedKeys(const std::vector<Pair>& pairs, LookupSetup& setup) {
  std::vector<Pair> accented;
  std::unordered_set<std::string> seen;
  for (const Pair& pair : pairs) {
    size_t at = MiddleLetter(pair.key);
    if (at == std::string::npos) continue;
    std::string ansi = pair.key;
    ansi[at] = '\xE9';
    setup.highMisses.push_back(ansi);
    std::string utf8 = pair.key.substr(0, at) + "\xC3\xA9" + pair.key.substr(at + 1);
    if (!seen.insert(utf8).second) continue;
    accented.push_back({utf8, pair.value});
    setup.accentedUtf8.push_back(utf8);
    setup.accentedAnsi.push_back(ansi);
  }
  return accented;
}

std::string CheckGettext(const LookupSetup& setup, const std::vector<Pair>& pairs) {
  for (const Pair& pair : pairs) {
    const char* text = dcgettext(BenchFiles::kDomain, pair.key.c_str(), LC_MESSAGES);
    if (text == pair.key.c_str() || pair.value != text) return "dcgettext did not translate: " + pair.key;
  }
  for (const std::string& key : setup.misses)
    if (dcgettext(BenchFiles::kDomain, key.c_str(), LC_MESSAGES) != key.c_str()) return "dcgettext translated a miss";
  return std::string();
}

}  // namespace

bool RegisterLookupBenchmarks(const BenchFiles& files, std::string& problem) {
  auto setup = std::make_unique<LookupSetup>();
  if (!Load(files.realistic().widePath, setup->indexed) || !Load(files.CopyOfRealistic(100), setup->chainWalk)) {
    problem = "cannot load the realistic file";
    return false;
  }
  {
    tk::CDictionaryPin pin = tk::Registry().GetDictionary(setup->chainWalk);
    tk::CLockGuard guard(*pin.get());
    if (!const_cast<tk::CDictionaryMap&>(pin->map()).SetChainWalkOnly(true).ok()) {
      problem = "cannot walk the chains of a copy of the realistic file";
      return false;
    }
  }
  // The file's keys in a fixed shuffled order; misses of the same lengths.
  std::unordered_set<std::string> keys;
  for (const Pair& pair : files.realisticPairs()) {
    setup->hits.push_back(pair.key);
    keys.insert(pair.key);
  }
  std::shuffle(setup->hits.begin(), setup->hits.end(), std::mt19937_64(42));
  for (const std::string& key : setup->hits) {
    std::string miss = key;
    miss[miss.size() / 2] = '~';
    if (keys.count(miss) == 0) setup->misses.push_back(miss);
  }
  setup->hotHits.assign(setup->hits.begin(), setup->hits.begin() + std::min<size_t>(64, setup->hits.size()));
  std::unordered_map<std::string, std::string> values;
  for (const Pair& pair : files.realisticPairs()) values[pair.key] = pair.value;
  std::vector<Pair> shuffled;
  for (const std::string& key : setup->hits) shuffled.push_back({key, values[key]});
  std::vector<Pair> accented = MakeAccentedKeys(shuffled, *setup);
  if (!Load(files.WriteLanguage("accented", accented), setup->accented)) {
    problem = "cannot load the accented file";
    return false;
  }
  problem = CheckKeys(*setup);
  if (!problem.empty()) return false;

  if (files.catalogueRoot().empty()) {
    setup->gettextProblem = files.gettextProblem();
  } else {
    // The catalogue is found through LANGUAGE, which the C locale ignores.
    setenv("LANGUAGE", BenchFiles::kCatalogueLanguage, 1);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
      setup->gettextProblem = "the C.UTF-8 locale is missing";
    } else {
      bindtextdomain(BenchFiles::kDomain, files.catalogueRoot().c_str());
      bind_textdomain_codeset(BenchFiles::kDomain, "UTF-8");
      setup->gettextProblem = CheckGettext(*setup, files.realisticPairs());
      setup->gettextReady = setup->gettextProblem.empty();
    }
  }
  g_setup = std::move(setup);
  LookupSetup& s = *g_setup;

  benchmark::RegisterBenchmark("lookup/hit/index", LookupOurs, &s.hits, s.indexed);
  benchmark::RegisterBenchmark("lookup/hit/chain", LookupOurs, &s.hits, s.chainWalk);
  benchmark::RegisterBenchmark("lookup/hit/gettext", LookupGettext, &s.hits);
  benchmark::RegisterBenchmark("lookup/miss/index", LookupOurs, &s.misses, s.indexed);
  benchmark::RegisterBenchmark("lookup/miss/chain", LookupOurs, &s.misses, s.chainWalk);
  benchmark::RegisterBenchmark("lookup/miss/gettext", LookupGettext, &s.misses);
  benchmark::RegisterBenchmark("lookup/hot/index", LookupOurs, &s.hotHits, s.indexed);
  benchmark::RegisterBenchmark("lookup/hot/chain", LookupOurs, &s.hotHits, s.chainWalk);
  benchmark::RegisterBenchmark("lookup/hot/gettext", LookupGettext, &s.hotHits);
  benchmark::RegisterBenchmark("lookup/hit/interleaved", LookupInterleaved, &s.hits, s.indexed);
  benchmark::RegisterBenchmark("lookup/miss/interleaved", LookupInterleaved, &s.misses, s.indexed);
  benchmark::RegisterBenchmark("lookup/high_hit/index", LookupOurs, &s.accentedUtf8, s.accented);
  benchmark::RegisterBenchmark("lookup/second_hit/index", LookupOurs, &s.accentedAnsi, s.accented);
  benchmark::RegisterBenchmark("lookup/high_miss/index", LookupOurs, &s.highMisses, s.indexed);
  // Each beside the lookup it is measured against, in alternating blocks.
  benchmark::RegisterBenchmark("beside/high_hit/hit", LookupBeside, &s.accentedUtf8, s.accented, &s.hits, s.indexed);
  benchmark::RegisterBenchmark("beside/second_hit/high_hit", LookupBeside, &s.accentedAnsi, s.accented,
                               &s.accentedUtf8, s.accented);
  benchmark::RegisterBenchmark("beside/second_hit/hit", LookupBeside, &s.accentedAnsi, s.accented, &s.hits,
                               s.indexed);
  benchmark::RegisterBenchmark("beside/high_miss/miss", LookupBeside, &s.highMisses, s.indexed, &s.misses, s.indexed);
  return true;
}

void FinishLookupBenchmarks() {
  if (!g_setup) return;
  tkReset(g_setup->indexed);
  tkReset(g_setup->chainWalk);
  tkReset(g_setup->accented);
  g_setup.reset();
}

}  // namespace tkbench
