// The summary's tables of thread scaling, lookups during loads and memory,
// and the targets they are judged by.
#include <cstdio>
#include <string>

#include "bench.h"
#include "summary_format.h"

namespace tkbench {

namespace {

// Reads counters that benchmarks left in CResultsReporter, turns them into ratios and prints them
// as tables, then passes several of the same ratios to Verdict with their targets. Nothing is
// measured or kept here, so the benchmarks must have run before a Print function is called.
// Results are found by names put together at run time, which have to match the recorded names
// exactly. A missing counter travels as an empty optional up to Cell or Verdict instead of
// stopping the summary.
constexpr const char* kScalingPeers[] = {"tolka2", "gettext", "gettext_utf16"};

// The counter's value, when the benchmark ran and set it.
std::optional<double> CounterOf(const CResultsReporter& results, const std::string& name, const std::string& counter) {
  auto m = results.Find(name);
  // A benchmark that did not run and a counter that was not set look the same to callers: both
  // give nullopt.
  if (!m) return std::nullopt;
  auto it = m->counters.find(counter);
  if (it == m->counters.end()) return std::nullopt;
  return it->second;
}

// The median calls per second of `peer` at `threads`.
std::optional<double> Rate(const CResultsReporter& results, bool own, const char* peer, int threads) {
  // For own = true, "gettext" and 8 threads this reads counter "gettext_8" of
  // "scaling/own_language".
  return CounterOf(results, own ? "scaling/own_language" : "scaling/one_language",
                   std::string(peer) + "_" + std::to_string(threads));
}

// Calls per second at `threads` against one thread, for one peer.
std::optional<double> Scaling(const CResultsReporter& results, bool own, const char* peer, int threads) {
  // The baseline is the same peer in the same language mode, so peers with different absolute
  // speeds can be compared by how they scale.
  return Divide(Rate(results, own, peer, threads), Rate(results, own, peer, 1));
}

// tolka2's calls per second against gettext + UTF-16's at `threads`.
std::optional<double> AgainstGettextUtf16(const CResultsReporter& results, bool own, int threads) {
  return Divide(Rate(results, own, "tolka2", threads), Rate(results, own, "gettext_utf16", threads));
}

// A ratio with two decimals, or two significant digits when it is that small.
std::string Cell(std::optional<double> value) {
  if (!value) return "n/a";
  // From 1000 up decimals are dropped to keep the columns narrow: 1234.6 prints as "1235x".
  if (*value >= 1000) return Figure("%.0fx", *value);
  // 0.004567 would print as "0.00x" with two decimals, so it becomes "0.0046x". An exact zero
  // keeps the two-decimal form.
  return Figure(*value >= 0.01 || *value == 0 ? "%.2fx" : "%.2gx", *value);
}

// Loaded is divided by idle for rates and latencies alike, so above 1 is good for lookups per
// second and bad for p50 or p99.
std::optional<double> DuringLoads(const CResultsReporter& results, const char* peer, const char* loaded,
                                  const char* idle) {
  std::string name = std::string("during_loads/") + peer;
  return Divide(CounterOf(results, name, loaded), CounterOf(results, name, idle));
}

// Reads the plain "tolka2" load, not "tolka2-first", and builds the key from the file's name,
// while the table prints its label.
std::optional<double> ResidentPerByte(const CResultsReporter& results, const LanguageFile& file) {
  return CounterOf(results, "memory/" + file.name + "/tolka2", "rss_per_byte");
}

}  // namespace

void PrintScaling(const CResultsReporter& results) {
  std::printf("\nThread scaling: hits on the realistic file's keys, calls per second of all threads together\n"
              "against the same peer's at one thread, each the median of windows that took turns. One\n"
              "language: every thread on the same language (for gettext, the same domain); own languages:\n"
              "each thread on a copy of its own (a domain of its own). gettext+UTF-16 = dcgettext, then\n"
              "MultiByteToWideChar(CP_UTF8) into a UTF-16 buffer. vs g+U16: tolka2's calls per second\n"
              "against gettext+UTF-16's at the same thread count.\n");
  std::printf("%-8s | %-41s | %-41s\n", "", "one language", "own languages");
  std::printf("%-8s |", "threads");
  // The widths 8, 8, 14 and 8 with three spaces between them make 41, the width of the group
  // titles above; change them together.
  for (int side = 0; side < 2; ++side) std::printf(" %8s %8s %14s %8s |", "tolka2", "gettext", "gettext+UTF-16", "vs g+U16");
  std::printf("\n");
  for (int threads : kThreadCounts) {
    std::printf("%-8d |", threads);
    // false comes first because the left group is headed "one language".
    for (bool own : {false, true}) {
      // The width test compares pointers, which works because peer is taken from this same array.
      // The third entry must stay gettext_utf16, whose heading is 14 wide.
      for (const char* peer : kScalingPeers)
        std::printf(" %*s", peer == kScalingPeers[2] ? 14 : 8, Cell(Scaling(results, own, peer, threads)).c_str());
      std::printf(" %8s |", Cell(AgainstGettextUtf16(results, own, threads)).c_str());
    }
    std::printf("\n");
  }
}

void PrintDuringLoads(const CResultsReporter& results) {
  std::printf("\nLookups while another thread loads and releases the large realistic file back to back\n"
              "(tkLoadLang, tkReset); gettext's lookups meet the same loader thread. Back to back: lookups\n"
              "per second against no loader. Paced: one lookup due every 20 us, latency from the time it\n"
              "was due to its completion, against no loader. (The microseconds are for context only.)\n");
  std::printf("%-8s %6s %16s %12s %12s %14s %15s %12s\n", "", "loads", "lookups/s vs idle", "p50 vs idle",
              "p99 vs idle", "idle p99 us", "loaded p99 us", "max us");
  for (const char* peer : {"tolka2", "gettext"}) {
    std::string name = std::string("during_loads/") + peer;
    auto m = results.Find(name);
    // Counter below needs a found result, so a peer that was not run gets a short n/a row.
    if (!m) {
      std::printf("%-8s %6s\n", peer, "n/a");
      continue;
    }
    // The strings from Cell live until the end of this whole statement, so their c_str() pointers
    // are valid while printf reads them. Latencies are stored in nanoseconds: 1500 prints as 1.5
    // us.
    std::printf("%-8s %6.0f %16s %12s %12s %14.1f %15.1f %12.1f\n", peer, Counter(m, "loads"),
                Cell(DuringLoads(results, peer, "loaded_per_s", "idle_per_s")).c_str(),
                Cell(DuringLoads(results, peer, "loaded_p50_ns", "idle_p50_ns")).c_str(),
                Cell(DuringLoads(results, peer, "loaded_p99_ns", "idle_p99_ns")).c_str(),
                Counter(m, "idle_p99_ns") / 1e3, Counter(m, "loaded_p99_ns") / 1e3, Counter(m, "loaded_max_ns") / 1e3);
  }
}

void PrintMemory(const BenchFiles& files, const CResultsReporter& results) {
  std::printf("\nMemory per byte of the language file, each load in a fresh process: the resident set (RSS)\n"
              "and the heap in use after the load against before it, the resident set's peak during the\n"
              "load, and the resident set after malloc_trim. gettext: the same pairs' catalogue, after\n"
              "every key was looked up once and its translation read.\n");
  std::printf("%-26s %-12s %8s %8s %9s %12s\n", "file", "peer", "RSS", "heap", "peak RSS", "trimmed RSS");
  for (const LanguageFile* file : {&files.realistic(), &files.realisticLarge(), &files.tinyEntries()}) {
    for (const char* peer : {"tolka2", "tolka2-first", "gettext"}) {
      auto m = results.Find("memory/" + file->name + "/" + peer);
      // Unlike the table above, a combination without a result leaves no row at all.
      if (!m) continue;
      std::printf("%-26s %-12s %8.2f %8.2f %9.2f %12.2f\n", file->label.c_str(), peer, Counter(m, "rss_per_byte"),
                  Counter(m, "heap_per_byte"), Counter(m, "peak_rss_per_byte"), Counter(m, "trimmed_rss_per_byte"));
    }
  }
}

// The thread count 8 is written out here rather than taken from kThreadCounts, so the scaling
// benchmarks must record counters ending in "_8". A target of 4 against one thread is half of
// perfect scaling.
void PrintPerformanceTargets(const BenchFiles& files, const CResultsReporter& results) {
  // The realistic files' memory and load time are judged with the peer sets.
  Verdict("8 threads on one language: calls/s against 1 thread", Scaling(results, false, "tolka2", 8), 4,
          Bound::kAtLeast);
  Verdict("8 threads on one language: against gettext+UTF-16 at 8", AgainstGettextUtf16(results, false, 8), 1.5,
          Bound::kAtLeast);
  Verdict("8 threads on their own languages: calls/s against 1 thread", Scaling(results, true, "tolka2", 8), 4,
          Bound::kAtLeast);
  // Judges only tolka2, by the same ratio the table shows under "p99 vs idle".
  Verdict("paced lookups during loads: p99 against idle",
          DuringLoads(results, "tolka2", "loaded_p99_ns", "idle_p99_ns"), 3);
  Verdict("RSS per file byte, tiny entries", ResidentPerByte(results, files.tinyEntries()), 10,
          Bound::kAtMost, "");
}

}  // namespace tkbench
