// Thread scaling: hits on the realistic file's keys at 1, 2, 4 and 8
// threads, all on one language, and each thread on a language of its own
// (a copy of the file under another path; for gettext, a copy of the
// catalogue under another domain). Three peers: tkTranslateStrW;
// dcgettext alone; and dcgettext followed by the UTF-16 conversion a
// Windows host needs, MultiByteToWideChar(CP_UTF8), the library's own
// converter. Every thread writes into a buffer of its own.
//
// Each figure is the median of several short windows, and the windows of
// every peer and thread count take turns, so that a shared machine's load
// falls on all of them alike.
#include <libintl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "bench.h"
#include "gettext_peer.h"
#include "platform/kernel.h"

namespace tkbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputUnits = 4096;
constexpr int kMaxThreads = 8;
constexpr int kFirstCopy = 200;  // copy numbers of the languages loaded here

enum class Peer { kTolka2, kGettext, kGettextUtf16 };
constexpr Peer kPeers[] = {Peer::kTolka2, Peer::kGettext, Peer::kGettextUtf16};
constexpr const char* kPeerNames[] = {"tolka2", "gettext", "gettext_utf16"};  // as the counters name them

// What the threads look up in: one language and domain for all, or one each.
struct Targets {
  int languages[kMaxThreads] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::string domains[kMaxThreads];
};

struct ScalingSetup {
  const BenchFiles* files = nullptr;
  Targets shared;
  Targets own;
  std::vector<std::string> hits;
  std::string gettextProblem;  // empty when the gettext peers can run
  Clock::duration window{};
  int rounds = 1;
};

std::unique_ptr<ScalingSetup> g_scaling;

// One thread's share of a window: lookups back to back until `stop`.
struct Worker {
  uint64_t lookups = 0;
  bool translated = true;
  Clock::time_point end;
};

template <Peer peer>
void Work(const std::vector<std::string>& keys, size_t start, int index, const char* domain,
          const std::atomic<bool>& stop, Worker& worker) {
  constexpr int kBetweenChecks = 16;
  tkWideChar output[kOutputUnits];
  size_t i = start;
  while (!stop.load(std::memory_order_relaxed)) {
    for (int k = 0; k < kBetweenChecks; ++k) {
      const char* key = keys[i].c_str();
      int result;
      if constexpr (peer == Peer::kTolka2) {
        result = tkTranslateStrW(index, output, kOutputUnits, key, 0);
      } else {
        const char* text = dcgettext(domain, key, LC_MESSAGES);
        if constexpr (peer == Peer::kGettext) {
          result = text != key;
        } else {
          result = MultiByteToWideChar(CP_UTF8, 0, text, -1, output, kOutputUnits);
        }
      }
      worker.translated &= result > 0;
      benchmark::DoNotOptimize(result);
      benchmark::ClobberMemory();
      if (++i == keys.size()) i = 0;
    }
    worker.lookups += kBetweenChecks;
  }
  worker.end = Clock::now();
}

// Lookups per second of `threads` threads together over one window; 0 when
// a lookup was not translated.
double WindowRate(Peer peer, const Targets& targets, int threads) {
  const ScalingSetup& s = *g_scaling;
  auto work = peer == Peer::kTolka2 ? &Work<Peer::kTolka2>
              : peer == Peer::kGettext ? &Work<Peer::kGettext>
                                       : &Work<Peer::kGettextUtf16>;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};
  Worker workers[kMaxThreads];
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) {
      }
      // Each thread starts at its own place in the key list.
      work(s.hits, s.hits.size() * static_cast<size_t>(t) / static_cast<size_t>(threads), targets.languages[t],
           targets.domains[t].c_str(), stop, workers[t]);
    });
  }
  while (ready.load() < threads) {
  }
  Clock::time_point start = Clock::now();
  go.store(true);
  std::this_thread::sleep_until(start + s.window);
  stop.store(true);
  for (std::thread& thread : pool) thread.join();
  uint64_t lookups = 0;
  Clock::time_point end = start;
  for (int t = 0; t < threads; ++t) {
    if (!workers[t].translated) return 0;
    lookups += workers[t].lookups;
    end = std::max(end, workers[t].end);
  }
  return static_cast<double>(lookups) / std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Scale(benchmark::State& state, bool own) {
  ScalingSetup& s = *g_scaling;
  const Targets& targets = own ? s.own : s.shared;
  // dcgettext is slower the more translations of any domain it has found
  // (see CheckRealisticCatalogue): every domain this run uses has all its
  // pairs found before the first window.
  if (s.gettextProblem.empty()) {
    for (int t = 0; t < (own ? kMaxThreads : 1) && s.gettextProblem.empty(); ++t)
      s.gettextProblem = CheckRealisticCatalogue(*s.files, targets.domains[t]);
  }
  std::vector<Peer> peers(std::begin(kPeers), std::end(kPeers));
  if (!s.gettextProblem.empty()) peers = {Peer::kTolka2};

  constexpr int kCounts = sizeof kThreadCounts / sizeof kThreadCounts[0];
  constexpr int kPeerCount = sizeof kPeers / sizeof kPeers[0];
  std::vector<double> rates[kCounts][kPeerCount];
  for (auto _ : state) {
    for (int round = 0; round < s.rounds; ++round) {
      for (int c = 0; c < kCounts; ++c) {
        for (size_t k = 0; k < peers.size(); ++k) {
          // The peer that goes first changes from round to round.
          size_t p = (k + static_cast<size_t>(round)) % peers.size();
          rates[c][p].push_back(WindowRate(peers[p], targets, kThreadCounts[c]));
        }
      }
    }
  }
  for (int c = 0; c < kCounts; ++c) {
    for (size_t p = 0; p < peers.size(); ++p) {
      const std::vector<double>& windows = rates[c][p];
      if (*std::min_element(windows.begin(), windows.end()) <= 0) {
        state.SkipWithError("a hit was not translated");
        return;
      }
      state.counters[std::string(kPeerNames[p]) + "_" + std::to_string(kThreadCounts[c])] = Median(windows);
    }
  }
  if (!s.gettextProblem.empty()) state.SetLabel("gettext: " + s.gettextProblem);
}

bool LoadChecked(const WidePath& path, const std::vector<std::string>& hits, int& index) {
  if (tkLoadLang(path.c_str(), &index) != 1) return false;
  tkWideChar output[kOutputUnits];
  for (const std::string& key : hits)
    if (tkTryTranslateStrW(index, output, kOutputUnits, key.c_str(), 0) <= 0) return false;
  return true;
}

}  // namespace

bool RegisterScalingBenchmarks(const BenchFiles& files, std::string& problem) {
  static_assert(*std::max_element(std::begin(kThreadCounts), std::end(kThreadCounts)) <= kMaxThreads,
                "a language for every thread");
  g_scaling = std::make_unique<ScalingSetup>();
  ScalingSetup& s = *g_scaling;
  s.files = &files;
  s.window = files.small() ? std::chrono::milliseconds(10) : std::chrono::milliseconds(250);
  s.rounds = files.small() ? 1 : 5;
  for (const Pair& pair : files.realisticPairs()) s.hits.push_back(pair.key);
  std::shuffle(s.hits.begin(), s.hits.end(), std::mt19937_64(7));

  int shared = -1;
  bool loaded = LoadChecked(files.CopyOfRealistic(kFirstCopy), s.hits, shared);
  for (int t = 0; t < kMaxThreads && loaded; ++t) {
    s.shared.languages[t] = shared;
    loaded = LoadChecked(files.CopyOfRealistic(kFirstCopy + 1 + t), s.hits, s.own.languages[t]);
  }
  if (!loaded) {
    problem = "a copy of the realistic file did not load or translate";
    return false;
  }

  // One language: the lookups' own domain, which leaves gettext's memory of
  // the translations it found as the lookup benchmarks had it.
  s.gettextProblem = BindRealisticCatalogue(files, BenchFiles::kDomain);
  for (int t = 0; t < kMaxThreads && s.gettextProblem.empty(); ++t) {
    s.shared.domains[t] = BenchFiles::kDomain;
    s.own.domains[t] = files.CatalogueCopy(kFirstCopy + 1 + t);
    s.gettextProblem = BindRealisticCatalogue(files, s.own.domains[t]);
  }

  // One language first: the domains of their own slow gettext down.
  for (bool own : {false, true}) {
    benchmark::RegisterBenchmark(own ? "scaling/own_language" : "scaling/one_language", Scale, own)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

void FinishScalingBenchmarks() {
  if (!g_scaling) return;
  tkReset(g_scaling->shared.languages[0]);
  for (int index : g_scaling->own.languages) tkReset(index);
  g_scaling.reset();
}

}  // namespace tkbench
