// The findings of a tool run, written as they come in the form editors and
// build tools read (`path:line:col: error|warning: message`), and the exit
// status they lead to.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

  // While held, findings wait; Release writes them sorted by position (a
  // reader that finds things in more than one pass reports in file order).
  void Hold() { held_ = true; }
  void Release();

  size_t errors() const { return errors_; }
  size_t warnings() const { return warnings_; }
  // 0 or 1, for a run that was done.
  int ExitStatus(bool strict) const;

 private:
  struct CHeldFinding {
    CSourcePosition position;
    std::string line;
  };
  void Count(Severity severity);
  void Write(CSourcePosition position, std::string line);

  std::ostream& err_;
  bool held_ = false;
  std::vector<CHeldFinding> heldFindings_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

}  // namespace tklang
