// The summary's tables of the peer data sets, and the goals they are judged
// by: each goal over every set and regime, its worst case against its limit.
#include <cstdio>
#include <string>

#include "bench.h"
#include "peer_sets.h"
#include "summary_format.h"

namespace tkbench {

namespace {

// Unlike Counter, keeps an absent counter apart from a measured 0, so that a gap shows as n/a and
// cannot pass for a very good figure.
std::optional<double> CounterOf(const CResultsReporter& results, const std::string& name, const std::string& counter) {
  auto m = results.Find(name);
  if (!m) return std::nullopt;
  auto it = m->counters.find(counter);
  if (it == m->counters.end()) return std::nullopt;
  return it->second;
}

std::string Cell(std::optional<double> value, const char* format) { return value ? Figure(format, *value) : "n/a"; }

// The worst of a goal's cases: the largest value for an upper limit, the
// smallest for a lower one, with the case it came from. A case that was not
// measured makes the goal unmeasured.
struct Worst {
  explicit Worst(Bound b) : bound(b) {}
  Bound bound;
  std::optional<double> value;
  std::string where;
  // Never cleared once set: a single unmeasured case keeps the whole goal from a verdict, however
  // good the others are.
  bool missing = false;
  // Stays false when no case was added, and Print then leaves out the line naming the worst one.
  bool any = false;

  void Add(std::optional<double> v, const std::string& what) {
    any = true;
    if (!v) {
      missing = true;
      if (where.empty()) where = what + " not measured";
      return;
    }
    // For an upper limit, 0.40, 0.55 and 0.50 leave 0.55; for a lower one, 2.1, 1.7 and 1.9 leave
    // 1.7. On a tie the earlier case stays.
    if (!value || (bound == Bound::kAtMost ? *v > *value : *v < *value)) {
      value = v;
      if (!missing) where = what;
    }
  }
  void Print(const char* what, double limit, const char* unit = "x") const {
    // The worst value is held back when a case is missing, since the missing one could have been
    // worse.
    Verdict(what, missing || !any ? std::nullopt : value, limit, bound, unit);
    if (any) std::printf("  %-62s   (worst: %s)\n", "", where.c_str());
  }
};

// Both times are in nanoseconds per iteration, so their quotient has no unit: a load of 24 ms
// against a read of 3 ms gives 8.
std::optional<double> LoadAgainstRead(const CResultsReporter& results, const LanguageFile& file) {
  auto load = results.Find("load/" + file.name + "/index");
  auto read = results.Find("read/" + file.name);
  if (!load || !read) return std::nullopt;
  return Divide(load->nanosecondsPerIteration, read->nanosecondsPerIteration);
}

}  // namespace

// Goes over the sets twice: once to print the tables row by row, and once to gather the worst case
// of each goal from the same counters. Both passes build the benchmark names themselves, so a
// renamed benchmark or counter must be changed in both.
void PrintPeers(const BenchFiles& files, const CResultsReporter& results) {
  const std::vector<PeerSet>* sets = PeerDataSets();
  // Without peer sets there is neither a table nor a goal to print.
  if (sets == nullptr) return;
  std::printf("\nPeers: ns per hit, one thread, every peer writing the text into the caller's UTF-16 buffer, in\n"
              "blocks of 500 calls that take turns on the same keys. ours = tkTranslateStrW; wide =\n"
              "tkTranslateWideStrW on the same texts as UTF-16; Qt = QTranslator::\n"
              "translate on the pairs compiled by lrelease, copied out of its QString; g+U16 = dcgettext, then\n"
              "MultiByteToWideChar(CP_UTF8); U16 store = a prototype holding every translation as UTF-16.\n"
              "random: all keys in a shuffled order; hot: 64 keys over and over. (gettext keeps one tree of\n"
              "all it has found in every domain: the sets here come after the others and it is slower on them.)\n");
  std::printf("%-24s %-6s %7s %7s %7s %9s %8s %8s %10s %7s %9s\n", "set", "", "ours", "Qt", "g+U16", "U16 store",
              "vs Qt", "vs g+U16", "vs store", "wide", "wide/ours");
  for (const PeerSet& set : *sets) {
    for (const char* regime : {"random", "hot"}) {
      std::string name = "peers/" + set.name + "/" + regime;
      // Each counter is fetched on its own, so a peer that has none gives n/a in its cell and in
      // the ratios that use it, while the rest of the row stands.
      auto ours = CounterOf(results, name, "ours_ns");
      auto qt = CounterOf(results, name, "qt_ns");
      auto gettext = CounterOf(results, name, "gettext_utf16_ns");
      auto store = CounterOf(results, name, "prototype_ns");
      auto wide = CounterOf(results, name, "ours_wide_ns");
      // The ratios divide our time by the peer's, so less is better: 30 ns against 60 ns is 0.50x.
      // The last column instead divides the wide call by the narrow one.
      std::printf("%-24s %-6s %7s %7s %7s %9s %8s %8s %10s %7s %9s\n", set.label.c_str(), regime,
                  Cell(ours, "%.1f").c_str(), Cell(qt, "%.1f").c_str(), Cell(gettext, "%.1f").c_str(),
                  Cell(store, "%.1f").c_str(), Cell(Divide(ours, qt), "%.2fx").c_str(),
                  Cell(Divide(ours, gettext), "%.2fx").c_str(), Cell(Divide(ours, store), "%.2fx").c_str(),
                  Cell(wide, "%.1f").c_str(), Cell(Divide(wide, ours), "%.2fx").c_str());
    }
  }
  std::printf("\nEight threads on one language (Qt: a translator for each thread): millions of hits per second\n"
              "of all threads together, the median of windows that took turns.\n");
  std::printf("%-24s %8s %8s %8s\n", "set", "ours", "Qt", "ours/Qt");
  for (const PeerSet& set : *sets) {
    std::string name = "peers/" + set.name + "/threads";
    // These are rates, not times, so here a ratio above 1 means that ours is faster.
    auto ours = CounterOf(results, name, "ours_per_s");
    auto qt = CounterOf(results, name, "qt_per_s");
    // Divide also does the scaling to millions, 84,000,000 becoming 84.0, because it lets an empty
    // value through.
    std::printf("%-24s %8s %8s %8s\n", set.label.c_str(), Cell(Divide(ours, 1e6), "%.1f").c_str(),
                Cell(Divide(qt, 1e6), "%.1f").c_str(), Cell(Divide(ours, qt), "%.2fx").c_str());
  }
  std::printf("\nLoads and memory of the peer sets' files (16 MiB realistic and the real catalogues): load time\n"
              "against a plain read; resident set after the load and its peak during it, per file byte, in a\n"
              "process that has loaded a language before (first: the first load of a process, the library's\n"
              "code and first-call state included).\n");
  std::printf("%-24s %9s %9s %9s %9s %9s %10s\n", "file", "bytes", "load/read", "RSS", "peak RSS", "RSS first",
              "peak first");
  for (const PeerSet& set : *sets) {
    // Loads and memory are stored under the language file's name, not under the set's name as the
    // lookups are.
    std::string memory = "memory/" + set.file.name + "/tolka2";
    std::string first = "memory/" + set.file.name + "/tolka2-first";
    std::printf("%-24s %9llu %9s %9s %9s %9s %10s\n", set.label.c_str(), static_cast<unsigned long long>(set.file.bytes),
                Cell(LoadAgainstRead(results, set.file), "%.2fx").c_str(),
                Cell(CounterOf(results, memory, "rss_per_byte"), "%.2f").c_str(),
                Cell(CounterOf(results, memory, "peak_rss_per_byte"), "%.2f").c_str(),
                Cell(CounterOf(results, first, "rss_per_byte"), "%.2f").c_str(),
                Cell(CounterOf(results, first, "peak_rss_per_byte"), "%.2f").c_str());
  }

  // The bound decides which case counts as worst. Only the threads goal has a lower limit, as it
  // compares rates, where more is better.
  Worst againstQt(Bound::kAtMost), againstGettext(Bound::kAtMost), againstStore(Bound::kAtMost);
  Worst wideAgainstOurs(Bound::kAtMost);
  Worst threads(Bound::kAtLeast), loads(Bound::kAtMost), resident(Bound::kAtMost), peak(Bound::kAtMost);
  for (const PeerSet& set : *sets) {
    for (const char* regime : {"random", "hot"}) {
      std::string name = "peers/" + set.name + "/" + regime;
      auto ours = CounterOf(results, name, "ours_ns");
      std::string where = set.label + ", " + regime;
      // If one set lacks the Qt figure, Divide returns nothing and this goal becomes unmeasured;
      // the other goals keep their own state and are still judged.
      againstQt.Add(Divide(ours, CounterOf(results, name, "qt_ns")), where);
      againstGettext.Add(Divide(ours, CounterOf(results, name, "gettext_utf16_ns")), where);
      againstStore.Add(Divide(ours, CounterOf(results, name, "prototype_ns")), where);
      // Ours is the divisor here: 32 ns for the wide call against 30 ns gives 1.07, within the
      // limit of 1.1.
      wideAgainstOurs.Add(Divide(CounterOf(results, name, "ours_wide_ns"), ours), where);
    }
    std::string name = "peers/" + set.name + "/threads";
    threads.Add(Divide(CounterOf(results, name, "ours_per_s"), CounterOf(results, name, "qt_per_s")), set.label);
    // The load goal takes only the real catalogues and the second set, which is picked by its
    // position. Changing the order of the sets changes which file is judged, and at() throws if a
    // set that is not real comes in a list of fewer than two.
    if (set.real || &set == &sets->at(1)) loads.Add(LoadAgainstRead(results, set.file), set.label);
    std::string memory = "memory/" + set.file.name + "/tolka2";
    // The memory goals, unlike the load goal, take in every set.
    resident.Add(CounterOf(results, memory, "rss_per_byte"), set.label);
    peak.Add(CounterOf(results, memory, "peak_rss_per_byte"), set.label);
  }
  std::printf("\nGoals, over every peer set (and both regimes for hits):\n");
  againstQt.Print("hit: ours / QTranslator", 0.6);
  againstGettext.Print("hit: ours / gettext + UTF-16", 0.25);
  againstStore.Print("hit: ours / UTF-16 store prototype", 1.6);
  wideAgainstOurs.Print("hit: tkTranslateWideStrW / tkTranslateStrW, same texts", 1.1);
  // 90 million hits per second against 50 million would give 1.8, above the least allowed.
  threads.Print("8 threads, one language: ours / QTranslator hits per second", 1.5);
  loads.Print("load / one read, 16 MiB and real catalogues", 12);
  // Bytes per file byte, so the unit is left empty: for a file of 16,000,000 bytes, 1.35 allows
  // 21.6 million resident, and the 1.5 below allows a peak of 24 million.
  resident.Print("resident bytes after a load per file byte", 1.35, "");
  peak.Print("peak resident bytes during a load per file byte", 1.5, "");
  (void)files;
}

}  // namespace tkbench
