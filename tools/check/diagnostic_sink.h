// Adds diagnostics with positions in one file to that file's report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "check_names.h"
#include "file_report.h"
#include "source_map.h"

namespace tkcheck {

// Holds a reference to the report, so the report must outlive the sink.
class CDiagnosticSink {
 public:
  CDiagnosticSink(CFileReport& report, std::string_view bytes, uint32_t firstByte, ColumnUnit columns)
      : report_(report), map_(bytes, firstByte, columns) {}

  const CSourceMap& map() const { return map_; }

  // Adds the finding even when its check is turned off: it only marks it as switchable, and
  // CheckLanguageFile removes the unwanted ones at the end. `offset` is a byte offset that the map
  // turns into a position.
  void At(uint32_t offset, Severity severity, const char* check, std::string message) {
    CDiagnostic d;
    d.path = report_.path;
    d.position = map_.PositionOf(offset);
    d.severity = severity;
    d.check = check;
    d.message = std::move(message);
    d.switchable = IsSwitchable(check);
    report_.diagnostics.push_back(std::move(d));
  }

 private:
  CFileReport& report_;
  CSourceMap map_;
};

}  // namespace tkcheck
