// The benchmark groups and the summary that sets their figures side by side.
#pragma once

#include "bench_files.h"
#include "results.h"

namespace tkbench {

void RegisterLoadBenchmarks(const BenchFiles& files);

// Loads the languages the lookups use and registers the lookup benchmarks.
// Returns false, with the reason in `problem`, when the setup fails.
bool RegisterLookupBenchmarks(const BenchFiles& files, std::string& problem);
// Releases the languages loaded for the lookups.
void FinishLookupBenchmarks();

void PrintSummary(const BenchFiles& files, const CResultsReporter& results);

// Thread counts of the scaling benchmarks.
constexpr int kThreadCounts[] = {1, 2, 4, 8};

}  // namespace tkbench
