// The benchmark groups and the summary that sets their figures side by side.
#pragma once

#include "bench_files.h"
#include "results.h"

namespace tkbench {

void RegisterLoadBenchmarks(const BenchFiles& files);
// The read and the load of one more file.
void RegisterFileLoadBenchmarks(const LanguageFile& file);

// Loads the languages the lookups use and registers the lookup benchmarks.
// Returns false, with the reason in `problem`, when the setup fails.
bool RegisterLookupBenchmarks(const BenchFiles& files, std::string& problem);
// Releases the languages loaded for the lookups.
void FinishLookupBenchmarks();

// Thread scaling, lookups during loads and memory per file byte. The
// Register calls return false, with the reason in `problem`, when the
// setup fails; the Finish calls release the languages they loaded.
bool RegisterScalingBenchmarks(const BenchFiles& files, std::string& problem);
void FinishScalingBenchmarks();
bool RegisterLatencyBenchmarks(const BenchFiles& files, std::string& problem);
void FinishLatencyBenchmarks();
void RegisterMemoryBenchmarks(const BenchFiles& files);
// What a load of one more file holds, for tolka2 alone.
void RegisterFileMemoryBenchmark(const LanguageFile& file);
// The memory benchmarks measure in a fresh process: this program started
// again with the probe's arguments.
bool IsMemoryProbe(int argc, char** argv);
int RunMemoryProbe(int argc, char** argv);

// tolka2-merge on reworded texts, beside reading and writing the files.
void RegisterMergeBenchmarks(const BenchFiles& files);
void FinishMergeBenchmarks();
// Hits side by side with QTranslator, gettext + UTF-16 and a UTF-16 store
// on every peer data set (peer_bench.cpp); registered last, after every
// other benchmark has used gettext. Returns false, with the reason in
// `problem`, when the setup fails.
struct PeerSet;
bool RegisterPeerBenchmarks(const BenchFiles& files, std::string& problem);
void FinishPeerBenchmarks();
// The sets the peer benchmarks ran on, or none before they were set up.
const std::vector<PeerSet>* PeerDataSets();
void PrintPeers(const BenchFiles& files, const CResultsReporter& results);

void PrintSummary(const BenchFiles& files, const CResultsReporter& results);
void PrintScaling(const CResultsReporter& results);
void PrintDuringLoads(const CResultsReporter& results);
void PrintMemory(const BenchFiles& files, const CResultsReporter& results);
// Verdicts on thread scaling, lookups during loads, memory and load time.
void PrintPerformanceTargets(const BenchFiles& files, const CResultsReporter& results);

// Thread counts of the scaling benchmarks.
constexpr int kThreadCounts[] = {1, 2, 4, 8};

}  // namespace tkbench
