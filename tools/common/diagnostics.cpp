/*
 * Counts findings and formats each as one line, which goes straight to the stream or, while held,
 * into a list. Counting happens before writing, so the exit status covers held findings too. A
 * hold has to end with Release, which sorts the list, writes it and returns to direct output.
 */
#include "diagnostics.h"

#include <algorithm>

namespace tklang {

namespace {
const char* NameOf(Severity severity) { return severity == Severity::kError ? "error" : "warning"; }
}  // namespace

void CDiagnostics::Count(Severity severity) { ++(severity == Severity::kError ? errors_ : warnings_); }

void CDiagnostics::Write(CSourcePosition position, std::string line) {
  if (held_) {
    heldFindings_.push_back({position, std::move(line)});
  } else {
    err_ << line;
  }
}

void CDiagnostics::Release() {
  // The sort is stable so that findings at the same position keep the order in which they were
  // reported.
  std::stable_sort(heldFindings_.begin(), heldFindings_.end(), [](const CHeldFinding& a, const CHeldFinding& b) {
    return a.position.line != b.position.line ? a.position.line < b.position.line
                                              : a.position.column < b.position.column;
  });
  for (const CHeldFinding& finding : heldFindings_) err_ << finding.line;
  heldFindings_.clear();
  held_ = false;
}

void CDiagnostics::At(const std::string& path, CSourcePosition position, Severity severity,
                      const std::string& message) {
  Count(severity);
  Write(position, path + ':' + std::to_string(position.line) + ':' + std::to_string(position.column) + ": " +
                      NameOf(severity) + ": " + message + '\n');
}

void CDiagnostics::OnFile(const std::string& path, Severity severity, const std::string& message) {
  Count(severity);
  // Real positions count from 1, so 0:0 puts a held whole-file finding ahead of them.
  Write({0, 0}, path + ": " + NameOf(severity) + ": " + message + '\n');
}

int CDiagnostics::ExitStatus(bool strict) const {
  return errors_ > 0 || (strict && warnings_ > 0) ? kExitFindings : kExitDone;
}

}  // namespace tklang
