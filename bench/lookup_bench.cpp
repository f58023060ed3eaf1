// Lookups of the realistic file's keys: tkTranslateStrW on the packed copy
// a load makes, on the byte index alone and on the plain chain walk, and
// dcgettext on a catalogue of the same pairs, on the same keys in the same
// order. Misses are the same keys with one byte changed, so they have the
// lengths of real keys. The hot runs repeat a few hits, whose data then
// stays in the cache: they show what a lookup costs without waiting for
// memory.
#include <libintl.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_set>

#include "bench.h"
#include "registry/dictionary_table.h"

namespace tkbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputUnits = 4096;

struct LookupSetup {
  int packed = -1;       // the realistic file, as loaded: packed
  int unpacked = -1;     // a copy, looked up through the byte index alone
  int chainWalk = -1;    // a copy, looked up by walking the chains
  std::vector<std::string> hits;
  std::vector<std::string> misses;
  std::vector<std::string> hotHits;  // a few hits, repeated: lookups from the cache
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

// Ours and gettext in turn, in blocks of the same keys in the same order,
// which of the two goes first alternating from block to block: both meet
// the same load of a shared machine.
void LookupInterleaved(benchmark::State& state, const std::vector<std::string>* keys, int index) {
  if (!g_setup->gettextReady) {
    state.SkipWithError(g_setup->gettextProblem.c_str());
    return;
  }
  constexpr size_t kBlock = 500;
  tkWideChar output[kOutputUnits];
  size_t position = 0;
  bool oursFirst = true;
  double oursSeconds = 0;
  double gettextSeconds = 0;
  std::vector<double> blockRatios;
  auto ours = [&]() {
    Clock::time_point start = Clock::now();
    for (size_t k = 0, i = position; k < kBlock; ++k, i = i + 1 == keys->size() ? 0 : i + 1) {
      int units = tkTranslateStrW(index, output, kOutputUnits, (*keys)[i].c_str(), 0);
      benchmark::DoNotOptimize(units);
      benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  auto gettext = [&]() {
    Clock::time_point start = Clock::now();
    for (size_t k = 0, i = position; k < kBlock; ++k, i = i + 1 == keys->size() ? 0 : i + 1) {
      const char* text = dcgettext(BenchFiles::kDomain, (*keys)[i].c_str(), LC_MESSAGES);
      benchmark::DoNotOptimize(text);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    double a, b;
    if (oursFirst) {
      a = ours();
      b = gettext();
    } else {
      b = gettext();
      a = ours();
    }
    oursFirst = !oursFirst;
    position = (position + kBlock) % keys->size();
    oursSeconds += a;
    gettextSeconds += b;
    blockRatios.push_back(a / b);
  }
  double calls = static_cast<double>(state.iterations()) * kBlock;
  std::sort(blockRatios.begin(), blockRatios.end());
  state.counters["ours_ns"] = oursSeconds / calls * 1e9;
  state.counters["gettext_ns"] = gettextSeconds / calls * 1e9;
  state.counters["ratio"] = oursSeconds / gettextSeconds;
  state.counters["median_block_ratio"] = blockRatios.empty() ? 0 : blockRatios[blockRatios.size() / 2];
}

// Every hit is translated and every miss is not, by both libraries.
std::string CheckKeys(const LookupSetup& setup) {
  tkWideChar output[kOutputUnits];
  for (int index : {setup.packed, setup.unpacked, setup.chainWalk}) {
    for (const std::string& key : setup.hits)
      if (tkTryTranslateStrW(index, output, kOutputUnits, key.c_str(), 0) <= 0) return "a hit was not translated: " + key;
    for (const std::string& key : setup.misses)
      if (tkTryTranslateStrW(index, output, kOutputUnits, key.c_str(), 0) != 0) return "a miss was translated: " + key;
  }
  return std::string();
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
  if (!Load(files.realistic().widePath, setup->packed) || !Load(files.CopyOfRealistic(100), setup->chainWalk) ||
      !Load(files.CopyOfRealistic(101), setup->unpacked)) {
    problem = "cannot load the realistic file";
    return false;
  }
  {
    tk::CDictionaryPin pin = tk::Registry().GetDictionary(setup->chainWalk);
    tk::CLockGuard guard(*pin.get());
    const_cast<tk::CDictionaryMap&>(pin->map()).SetChainWalkOnly(true);
  }
  {
    // Walking the chains drops the packed copy; the index comes back alone.
    tk::CDictionaryPin pin = tk::Registry().GetDictionary(setup->unpacked);
    tk::CLockGuard guard(*pin.get());
    auto& map = const_cast<tk::CDictionaryMap&>(pin->map());
    map.SetChainWalkOnly(true);
    map.SetChainWalkOnly(false);
    if (map.packed()) {
      problem = "cannot unpack a copy of the realistic file";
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

  benchmark::RegisterBenchmark("lookup/hit/packed", LookupOurs, &s.hits, s.packed);
  benchmark::RegisterBenchmark("lookup/hit/index", LookupOurs, &s.hits, s.unpacked);
  benchmark::RegisterBenchmark("lookup/hit/chain", LookupOurs, &s.hits, s.chainWalk);
  benchmark::RegisterBenchmark("lookup/hit/gettext", LookupGettext, &s.hits);
  benchmark::RegisterBenchmark("lookup/miss/packed", LookupOurs, &s.misses, s.packed);
  benchmark::RegisterBenchmark("lookup/miss/index", LookupOurs, &s.misses, s.unpacked);
  benchmark::RegisterBenchmark("lookup/miss/chain", LookupOurs, &s.misses, s.chainWalk);
  benchmark::RegisterBenchmark("lookup/miss/gettext", LookupGettext, &s.misses);
  benchmark::RegisterBenchmark("lookup/hot/packed", LookupOurs, &s.hotHits, s.packed);
  benchmark::RegisterBenchmark("lookup/hot/index", LookupOurs, &s.hotHits, s.unpacked);
  benchmark::RegisterBenchmark("lookup/hot/chain", LookupOurs, &s.hotHits, s.chainWalk);
  benchmark::RegisterBenchmark("lookup/hot/gettext", LookupGettext, &s.hotHits);
  benchmark::RegisterBenchmark("lookup/hit/interleaved", LookupInterleaved, &s.hits, s.packed);
  benchmark::RegisterBenchmark("lookup/miss/interleaved", LookupInterleaved, &s.misses, s.packed);
  return true;
}

void FinishLookupBenchmarks() {
  if (!g_setup) return;
  tkReset(g_setup->packed);
  tkReset(g_setup->chainWalk);
  tkReset(g_setup->unpacked);
  g_setup.reset();
}

}  // namespace tkbench
