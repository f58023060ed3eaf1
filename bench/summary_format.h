// Formatting shared by the parts of the summary: figures, ratios of two
// measurements, and verdicts against targets.
#pragma once

#include <optional>
#include <string>

#include "results.h"

namespace tkbench {

std::string Figure(const char* format, double value);
// a's time against b's, as "1.23x", or "n/a".
std::string Ratio(std::optional<Measurement> a, std::optional<Measurement> b);
std::string Milliseconds(std::optional<Measurement> m);
std::string Nanoseconds(std::optional<Measurement> m);
// The counter's final value, 0 when absent.
double Counter(const std::optional<Measurement>& m, const char* name);
std::optional<double> Divide(std::optional<double> a, std::optional<double> b);

enum class Bound { kAtMost, kAtLeast };
// One line: what was measured, its value, the target and whether it is met.
void Verdict(const char* what, std::optional<double> value, double limit, Bound bound = Bound::kAtMost,
             const char* unit = "x");

}  // namespace tkbench
