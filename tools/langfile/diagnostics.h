// The findings of a tool run, written as they come in the form editors and
// build tools read (`path:line:col: error|warning: message`), and the exit
// status they lead to.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tklang {

constexpr int kExitDone = 0;       // done; warnings, if any, were not fatal
constexpr int kExitFindings = 1;   // done, with errors, or with warnings under --strict
constexpr int kExitCannotRun = 2;  // a bad command line, or an input or output that failed

struct CSourcePosition {
  uint32_t line = 1;  // from 1
  uint32_t column = 1;  // from 1, in characters
};

enum class Severity { kError, kWarning };

class CDiagnostics {
 public:
  explicit CDiagnostics(std::ostream& err) : err_(err) {}

  void At(const std::string& path, CSourcePosition position, Severity severity, const std::string& message);
  // A finding about a whole file: `path: error: message`.
  void OnFile(const std::string& path, Severity severity, const std::string& message);

  size_t errors() const { return errors_; }
  size_t warnings() const { return warnings_; }
  // 0 or 1, for a run that was done.
  int ExitStatus(bool strict) const;

 private:
  void Count(Severity severity);

  std::ostream& err_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

}  // namespace tklang
