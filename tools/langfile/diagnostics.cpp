/*
 * Writes each finding to the stream as it arrives and counts it by severity, so that the exit
 * status can be taken from the two counts once the run is over.
 */
#include "diagnostics.h"

namespace tklang {

namespace {
const char* NameOf(Severity severity) { return severity == Severity::kError ? "error" : "warning"; }
}  // namespace

void CDiagnostics::Count(Severity severity) { ++(severity == Severity::kError ? errors_ : warnings_); }

void CDiagnostics::At(const std::string& path, CSourcePosition position, Severity severity,
                      const std::string& message) {
  Count(severity);
  err_ << path << ':' << position.line << ':' << position.column << ": " << NameOf(severity) << ": " << message
       << '\n';
}

void CDiagnostics::OnFile(const std::string& path, Severity severity, const std::string& message) {
  Count(severity);
  err_ << path << ": " << NameOf(severity) << ": " << message << '\n';
}

int CDiagnostics::ExitStatus(bool strict) const {
  // Two warnings and no error give 0, or 1 when strict; kExitCannotRun is never returned here.
  return errors_ > 0 || (strict && warnings_ > 0) ? kExitFindings : kExitDone;
}

}  // namespace tklang
