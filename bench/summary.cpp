// The summary after the run: every figure beside its peer, and the ratios.
#include <cstdio>
#include <string>

#include "bench.h"
#include "summary_format.h"

namespace tkbench {

namespace {

// Joins each file to its benchmarks by name: read/, load/.../index and load/.../chain around the
// file's name. These strings must match the registered names exactly, or the cells turn to n/a
// without an error.
void PrintLoads(const BenchFiles& files, const CResultsReporter& results) {
  std::printf("\nLoading: each file into a new dictionary (CDictionary::LoadFile), timed alone;\n"
              "the floor is the plain read of the same file (CFileBytes::Read). MB = 10^6 bytes.\n");
  std::printf("%-26s %9s %8s %8s %9s %9s %8s %9s %11s %11s\n", "file", "bytes", "entries", "read ms", "load ms",
              "load/read", "MB/s", "ns/entry", "chain ms", "chain/index");
  for (const LanguageFile& file : files.files()) {
    auto read = results.Find("read/" + file.name);
    auto load = results.Find("load/" + file.name + "/index");
    auto chain = results.Find("load/" + file.name + "/chain");
    // Nanoseconds become seconds before the division: 16,000,000 bytes in 20 ms are 16e6 / 0.02 /
    // 1e6 = 800 MB/s.
    std::string megabytesPerSecond =
        load ? Figure("%.1f", static_cast<double>(file.bytes) / (load->nanosecondsPerIteration / 1e9) / 1e6) : "n/a";
    // Load time spread over the entries: 20 ms for 100,000 entries is 200 ns each.
    std::string perEntry =
        load ? Figure("%.0f", load->nanosecondsPerIteration / static_cast<double>(file.entries)) : "n/a";
    // A chain walk ruled out for the file reads "not run", while one that was expected but has no
    // result reads n/a. Its ratio is n/a in both cases.
    std::printf("%-26s %9llu %8llu %8s %9s %9s %8s %9s %11s %11s\n", file.label.c_str(),
                static_cast<unsigned long long>(file.bytes), static_cast<unsigned long long>(file.entries),
                Milliseconds(read).c_str(), Milliseconds(load).c_str(), Ratio(load, read).c_str(),
                megabytesPerSecond.c_str(), perEntry.c_str(),
                file.chainWalkFeasible ? Milliseconds(chain).c_str() : "not run", Ratio(chain, load).c_str());
  }
  const LanguageFile& small = files.equalSmall();
  const LanguageFile& large = files.equalLarge();
  auto smallChain = results.Find("load/" + small.name + "/chain");
  // The estimate needs a measured chain walk on the small file, and is pointless when the large
  // one could be walked itself.
  if (!large.chainWalkFeasible && smallChain) {
    // A walk along the chain for each entry makes the time grow with the square of the entry
    // count: ten times the entries turn 0.5 s into about 50 s.
    double scale = static_cast<double>(large.entries) / static_cast<double>(small.entries);
    std::printf("  (the chain walk is not run on the large equal-length file: from the small one it would take\n"
                "   about %.0f s, its time scaled by the square of the entry ratio %.1f)\n",
                smallChain->nanosecondsPerIteration * scale * scale / 1e9, scale);
  }
}

// The first table divides the times of separate runs, the second prints counters that the
// interleaved benchmark worked out itself. Above 1 in chain/index means the index is faster; below
// 1 in index/gettext means ours is.
void PrintLookups(const BenchFiles& files, const CResultsReporter& results) {
  std::printf("\nLookups: ns per call on the %llu keys of the realistic file in one shuffled order, one thread.\n"
              "ours = tkTranslateStrW into a caller's buffer; gettext = dcgettext on the same pairs compiled by\n"
              "msgfmt, same keys, same order. Misses: each key with its middle byte changed. Hot: 64 hits\n"
              "over and over, all in the cache. index = as loaded, through the byte index; chains = the chain\n"
              "walk alone.\n",
              static_cast<unsigned long long>(files.realisticPairs().size()));
  std::printf("%-6s %10s %10s %13s %10s %14s\n", "", "index", "chains", "chain/index", "gettext", "index/gettext");
  for (const char* kind : {"hit", "miss", "hot"}) {
    std::string prefix = std::string("lookup/") + kind;
    auto index = results.Find(prefix + "/index");
    auto chain = results.Find(prefix + "/chain");
    auto gettext = results.Find(prefix + "/gettext");
    std::printf("%-6s %10s %10s %13s %10s %14s\n", kind, Nanoseconds(index).c_str(), Nanoseconds(chain).c_str(),
                Ratio(chain, index).c_str(), Nanoseconds(gettext).c_str(), Ratio(index, gettext).c_str());
  }
  std::printf("Interleaved: blocks of 500 calls of ours and of gettext in turn on the same keys, the first of\n"
              "the two alternating; ns per call over all blocks, ratio of the totals and median of the blocks.\n");
  std::printf("%-6s %12s %12s %14s %14s\n", "", "ours", "gettext", "ours/gettext", "median block");
  for (const char* kind : {"hit", "miss"}) {
    auto m = results.Find(std::string("lookup/") + kind + "/interleaved");
    // Counter gives 0 for a run that was not measured, so the row is ended here rather than filled
    // with zeros that look like figures.
    if (!m) {
      std::printf("%-6s %12s\n", kind, "n/a");
      continue;
    }
    std::printf("%-6s %12.1f %12.1f %13.2fx %13.2fx\n", kind, Counter(m, "ours_ns"), Counter(m, "gettext_ns"),
                Counter(m, "ratio"), Counter(m, "median_block_ratio"));
  }
}

// The hit and miss rows repeat the index runs of the lookup table, as the base that the non-ASCII
// kinds are read against. The second table relies on counters of the beside/ benchmarks, not on
// their iteration times.
void PrintNonAsciiLookups(const CResultsReporter& results) {
  std::printf("\nKeys with a non-ASCII letter: the realistic keys with an \xC3\xA9 in the middle, in UTF-8 in the file.\n"
              "high hit = the host passes the UTF-8 bytes (found as they are); second hit = it passes the 1252\n"
              "byte E9 (found by the UTF-8 form); high miss = a miss with a 1252 byte (converted, looked up again).\n"
              "ns per call in runs of their own; then each beside another in alternating blocks of 500 calls:\n"
              "ns per call of both, ratio of the totals and median of the blocks.\n");
  std::printf("%-12s %10s\n", "", "ns");
  for (const char* kind : {"hit", "high_hit", "second_hit", "miss", "high_miss"}) {
    std::printf("%-12s %10s\n", kind, Nanoseconds(results.Find(std::string("lookup/") + kind + "/index")).c_str());
  }
  std::printf("%-24s %10s %10s %8s %13s\n", "beside", "a ns", "b ns", "a/b", "median block");
  for (const char* pair : {"second_hit/high_hit", "second_hit/hit", "high_hit/hit", "high_miss/miss"}) {
    auto m = results.Find(std::string("beside/") + pair);
    if (!m) {
      std::printf("%-24s %10s\n", pair, "n/a");
      continue;
    }
    std::printf("%-24s %10.1f %10.1f %7.2fx %12.2fx\n", pair, Counter(m, "a_ns"), Counter(m, "b_ns"), Counter(m, "ratio"),
                Counter(m, "median_block_ratio"));
  }
}

}  // namespace

// Prints the tables first, then the targets, the peer sets and last the errors. It only reads
// stored results, so it has to run after the benchmarks have reported.
void PrintSummary(const BenchFiles& files, const CResultsReporter& results) {
  std::printf("\n==================== summary ====================\n");
  PrintLoads(files, results);
  PrintLookups(files, results);
  PrintNonAsciiLookups(results);
  PrintScaling(results);
  PrintDuringLoads(results);
  PrintMemory(files, results);

  // An absent or failed benchmark becomes an empty optional, which Divide passes on and Verdict
  // prints as not measured. A 0 in its place would meet an upper limit.
  auto time = [&](const std::string& name) -> std::optional<double> {
    auto m = results.Find(name);
    if (!m) return std::nullopt;
    return m->nanosecondsPerIteration;
  };
  // Dividing by the entries lets files with different entry counts be compared.
  auto perEntry = [&](const LanguageFile& file) -> std::optional<double> {
    auto t = time("load/" + file.name + "/index");
    if (!t) return std::nullopt;
    return *t / static_cast<double>(file.entries);
  };
  std::printf("\nTargets:\n");
  // The byte ratio printed below gives the scale for this figure. For files 16 times apart, a load
  // that grows linearly takes about 16 times as long and stays under 40, while a quadratic one
  // takes about 256 times.
  Verdict("load, equal-length keys: large file / small file", Divide(time("load/" + files.equalLarge().name + "/index"),
                                                                    time("load/" + files.equalSmall().name + "/index")),
          40);
  std::printf("  %-62s %7.2fx\n", "  (bytes of the large file / bytes of the small one)",
              static_cast<double>(files.equalLarge().bytes) / static_cast<double>(files.equalSmall().bytes));
  // For example, 300 ns per entry against 200 ns gives 1.50x, which is within the limit of 2.
  Verdict("time per entry: equal-length large / realistic large", Divide(perEntry(files.equalLarge()),
                                                                         perEntry(files.realisticLarge())),
          2);
  // This ratio comes from a counter, so the missing run is handled before Counter is asked: its 0
  // would otherwise count as meeting the limit of 1.
  auto interleaved = results.Find("lookup/hit/interleaved");
  Verdict("hit: tkTranslateStrW / dcgettext, interleaved blocks",
          interleaved ? std::optional<double>(Counter(interleaved, "ratio")) : std::nullopt, 1);
  // The same comparison from each side's own run; the two were not measured in turns, so a change
  // in the machine's load can fall on one of them alone.
  Verdict("hit: tkTranslateStrW / dcgettext, separate runs", Divide(time("lookup/hit/index"), time("lookup/hit/gettext")),
          1);
  PrintPerformanceTargets(files, results);
  PrintPeers(files, results);

  // A failed benchmark is not among the results and shows above only as a gap; its message here
  // tells why.
  if (!results.errors().empty()) {
    std::printf("\nErrors:\n");
    for (const std::string& error : results.errors()) std::printf("  %s\n", error.c_str());
  }
}

}  // namespace tkbench
