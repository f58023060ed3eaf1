// Lookups while another thread loads and releases the large realistic file
// (16 MiB) back to back through tkLoadLang and tkReset. One thread
// translates the realistic file's keys, first back to back, as many as it
// can, then paced: one lookup due every 20 us, its latency counted from the
// time it was due to its completion, so that a lookup held up also delays
// those due after it. Each is set against the same with no loader running,
// in windows that take turns with the loaded ones so that both meet the
// same load of a shared machine. dcgettext's lookups meet the same loader
// thread; they share no lock with it, so the peer shows what the loader's
// use of the machine costs alone.
#include <libintl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "bench.h"
#include "gettext_peer.h"

namespace tkbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOutputUnits = 4096;
constexpr int kCopy = 300;  // copy number of the files loaded here
constexpr Clock::duration kPeriod = std::chrono::microseconds(20);
constexpr int kRounds = 3;  // of each window, idle and loaded

struct LatencySetup {
  int language = -1;
  std::string domain;
  std::string gettextProblem;
  WidePath loaderPath;
  std::vector<std::string> hits;
  Clock::duration window{};
};

std::unique_ptr<LatencySetup> g_latency;

// Loads and releases one file back to back from its own thread until a
// deadline. The thread stops by itself then, so that a lookup it holds up
// cannot hold up the measurement for longer than one more load.
class CLoaderThread {
 public:
  CLoaderThread(const WidePath& path, Clock::time_point deadline)
      : path_(path), deadline_(deadline), thread_([this] { Run(); }) {}
  // Waits for the thread to stop.
  ~CLoaderThread() { thread_.join(); }
  CLoaderThread(const CLoaderThread&) = delete;
  CLoaderThread& operator=(const CLoaderThread&) = delete;

  uint64_t loads() const { return loads_.load(); }
  bool failed() const { return failed_.load(); }

 private:
  void Run() {
    while (Clock::now() < deadline_) {
      int index = -1;
      if (tkLoadLang(path_.c_str(), &index) != 1) {
        failed_.store(true);
        return;
      }
      tkReset(index);
      loads_.fetch_add(1, std::memory_order_relaxed);
    }
  }

  const WidePath path_;
  const Clock::time_point deadline_;
  std::atomic<bool> failed_{false};
  std::atomic<uint64_t> loads_{0};
  std::thread thread_;  // last: it starts once the rest is built
};

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Lookups per second, back to back, from `start` until at least `end`.
template <class Lookup>
double LookupRate(Lookup& lookup, const std::vector<std::string>& keys, Clock::time_point start,
                  Clock::time_point end, bool& ok) {
  constexpr int kBetweenClockReads = 16;
  uint64_t done = 0;
  size_t i = 0;
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= end) return static_cast<double>(done) / Seconds(now - start);
    for (int k = 0; k < kBetweenClockReads; ++k) {
      ok &= lookup(keys[i]);
      if (++i == keys.size()) i = 0;
    }
    done += kBetweenClockReads;
  }
}

// Adds to `latencies` those, in nanoseconds, of lookups due every kPeriod
// from `start` until `end`, each from its due time to its completion.
template <class Lookup>
void PacedLatencies(Lookup& lookup, const std::vector<std::string>& keys, Clock::time_point start,
                    Clock::time_point end, std::vector<double>& latencies, bool& ok) {
  size_t count = static_cast<size_t>((end - start) / kPeriod);
  size_t i = 0;
  for (size_t n = 0; n < count; ++n) {
    Clock::time_point due = start + kPeriod * n;
    while (Clock::now() < due) {
    }
    ok &= lookup(keys[i]);
    latencies.push_back(std::chrono::duration<double, std::nano>(Clock::now() - due).count());
    if (++i == keys.size()) i = 0;
  }
}

double Percentile(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  size_t at = static_cast<size_t>(fraction * static_cast<double>(sorted.size()));
  return sorted[std::min(at, sorted.size() - 1)];
}

template <class Lookup>
void MeasureDuringLoads(benchmark::State& state, Lookup lookup) {
  const LatencySetup& s = *g_latency;
  bool ok = true;
  bool loaderFailed = false;
  uint64_t loads = 0;
  double idleRate = 0, loadedRate = 0;
  std::vector<double> idle, loaded;
  // Each loaded measurement starts its loader and ends with it.
  auto loadedRun = [&](auto measure) {
    Clock::time_point start = Clock::now();
    CLoaderThread loader(s.loaderPath, start + s.window);
    auto result = measure(start, start + s.window);
    loads += loader.loads();
    loaderFailed |= loader.failed();
    return result;
  };
  auto rate = [&](Clock::time_point start, Clock::time_point end) {
    return LookupRate(lookup, s.hits, start, end, ok);
  };
  auto pacedIdle = [&](Clock::time_point start, Clock::time_point end) {
    PacedLatencies(lookup, s.hits, start, end, idle, ok);
    return 0;
  };
  auto pacedLoaded = [&](Clock::time_point start, Clock::time_point end) {
    PacedLatencies(lookup, s.hits, start, end, loaded, ok);
    return 0;
  };
  auto idleRun = [&](auto measure) {
    Clock::time_point start = Clock::now();
    return measure(start, start + s.window);
  };
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      idleRate += idleRun(rate) / kRounds;
      loadedRate += loadedRun(rate) / kRounds;
      loadedRun(pacedLoaded);
      idleRun(pacedIdle);
    }
  }
  std::sort(idle.begin(), idle.end());
  std::sort(loaded.begin(), loaded.end());
  if (!ok) {
    state.SkipWithError("a hit was not translated");
    return;
  }
  if (loaderFailed) {
    state.SkipWithError("the large realistic file did not load");
    return;
  }
  state.counters["idle_per_s"] = idleRate;
  state.counters["loaded_per_s"] = loadedRate;
  state.counters["loads"] = static_cast<double>(loads);
  state.counters["idle_p50_ns"] = Percentile(idle, 0.5);
  state.counters["idle_p99_ns"] = Percentile(idle, 0.99);
  state.counters["loaded_p50_ns"] = Percentile(loaded, 0.5);
  state.counters["loaded_p99_ns"] = Percentile(loaded, 0.99);
  state.counters["loaded_max_ns"] = loaded.empty() ? 0 : loaded.back();
}

void LatencyOurs(benchmark::State& state) {
  int index = g_latency->language;
  tkWideChar output[kOutputUnits];
  MeasureDuringLoads(state, [index, &output](const std::string& key) {
    return tkTranslateStrW(index, output, kOutputUnits, key.c_str(), 0) > 0;
  });
}

void LatencyGettext(benchmark::State& state) {
  if (!g_latency->gettextProblem.empty()) {
    state.SkipWithError(g_latency->gettextProblem.c_str());
    return;
  }
  const char* domain = g_latency->domain.c_str();
  MeasureDuringLoads(state, [domain](const std::string& key) {
    const char* text = dcgettext(domain, key.c_str(), LC_MESSAGES);
    benchmark::DoNotOptimize(text);
    return text != key.c_str();
  });
}

}  // namespace

bool RegisterLatencyBenchmarks(const BenchFiles& files, std::string& problem) {
  g_latency = std::make_unique<LatencySetup>();
  LatencySetup& s = *g_latency;
  s.window = files.small() ? std::chrono::milliseconds(20) : std::chrono::milliseconds(500);
  // A path of its own, so that no other language shares the loads.
  s.loaderPath = files.CopyOf(files.realisticLarge(), kCopy);
  for (const Pair& pair : files.realisticPairs()) s.hits.push_back(pair.key);
  std::shuffle(s.hits.begin(), s.hits.end(), std::mt19937_64(11));
  if (tkLoadLang(files.CopyOfRealistic(kCopy).c_str(), &s.language) != 1) {
    problem = "a copy of the realistic file did not load";
    return false;
  }
  s.domain = BenchFiles::kDomain;
  s.gettextProblem = BindRealisticCatalogue(files, s.domain);
  if (s.gettextProblem.empty()) s.gettextProblem = CheckRealisticCatalogue(files, s.domain);

  benchmark::RegisterBenchmark("during_loads/tolka2", LatencyOurs)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("during_loads/gettext", LatencyGettext)->Iterations(1)->Unit(benchmark::kMillisecond);
  return true;
}

void FinishLatencyBenchmarks() {
  if (!g_latency) return;
  tkReset(g_latency->language);
  g_latency.reset();
}

}  // namespace tkbench
