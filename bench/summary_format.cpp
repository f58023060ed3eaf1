/*
 * Turns measurements into the cells and verdict lines of the summary. A missing measurement
 * travels on as an empty optional or ends as n/a, except in Counter, which gives 0.
 */
#include "summary_format.h"

#include <cstdio>

namespace tkbench {

std::string Figure(const char* format, double value) {
  // snprintf cuts a longer text at 63 characters and still terminates it.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Ratio(std::optional<Measurement> a, std::optional<Measurement> b) {
  if (!a || !b || b->nanosecondsPerIteration <= 0) return "n/a";
  return Figure("%.2fx", a->nanosecondsPerIteration / b->nanosecondsPerIteration);
}

std::string Milliseconds(std::optional<Measurement> m) {
  return m ? Figure("%.2f", m->nanosecondsPerIteration / 1e6) : "n/a";
}

std::string Nanoseconds(std::optional<Measurement> m) {
  return m ? Figure("%.1f", m->nanosecondsPerIteration) : "n/a";
}

double Counter(const std::optional<Measurement>& m, const char* name) {
  if (!m) return 0;
  auto it = m->counters.find(name);
  return it == m->counters.end() ? 0 : it->second;
}

std::optional<double> Divide(std::optional<double> a, std::optional<double> b) {
  // A divisor of zero or less counts as not measured, so no infinite ratio reaches a verdict.
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

void Verdict(const char* what, std::optional<double> value, double limit, Bound bound, const char* unit) {
  if (!value) {
    std::printf("  %-62s n/a (not measured)\n", what);
    return;
  }
  // The limit itself passes. The unrounded value is compared: 1.004 against at most 1 prints as
  // 1.00x and NOT MET.
  bool met = bound == Bound::kAtMost ? *value <= limit : *value >= limit;
  std::printf("  %-62s %7.2f%-2s %s %g%s  %s\n", what, *value, unit, bound == Bound::kAtMost ? "at most " : "at least",
              limit, unit, met ? "met" : "NOT MET");
}

}  // namespace tkbench
