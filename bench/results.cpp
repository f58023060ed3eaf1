/*
 * Prints runs as the console reporter does, and keeps the successful ones under function name and
 * thread count, the same key that the lookup builds again later.
 */
#include "results.h"

namespace tkbench {

namespace {

std::string KeyOf(const std::string& name, long long threads) { return name + "#" + std::to_string(threads); }

double NanosecondsPer(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return 1;
    case benchmark::kMicrosecond: return 1e3;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kSecond: return 1e9;
  }
  return 1;
}

}  // namespace

void CResultsReporter::ReportRuns(const std::vector<Run>& runs) {
  benchmark::ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Aggregates such as a mean share the name and thread count, and would overwrite the run
    // itself.
    if (run.run_type != Run::RT_Iteration) continue;
    const std::string& name = run.run_name.function_name;
    if (run.error_occurred) {
      errors_.push_back(name + ": " + run.error_message);
      continue;
    }
    Measurement measurement;
    // The adjusted time is already per iteration but in the run's own unit: 2.5 in milliseconds is
    // stored as 2.5e6.
    measurement.nanosecondsPerIteration = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
    measurement.iterations = static_cast<double>(run.iterations);
    for (const auto& [counter, value] : run.counters) measurement.counters[counter] = value.value;
    // A later run with the same key replaces the earlier one.
    results_[KeyOf(name, run.threads)] = measurement;
  }
}

std::optional<Measurement> CResultsReporter::Find(const std::string& name, int threads) const {
  auto it = results_.find(KeyOf(name, threads));
  if (it == results_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tkbench
