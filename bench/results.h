// What each benchmark measured, kept by a console reporter so that the
// summary can print every figure beside its peer with their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tkbench {

struct Measurement {
  double nanosecondsPerIteration = 0;  // wall time
  double iterations = 0;
  std::map<std::string, double> counters;  // final values (rates per second)
};

class CResultsReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The run of benchmark `name` (without the timing suffixes) with
  // `threads` threads, when it ran without error.
  std::optional<Measurement> Find(const std::string& name, int threads = 1) const;
  // The errors reported, as "name: message".
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::map<std::string, Measurement> results_;
  std::vector<std::string> errors_;
};

}  // namespace tkbench
