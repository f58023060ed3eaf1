#include "checker.h"

#include <set>

#include "escape.h"
#include "file_check.h"
#include "options.h"
#include "report_output.h"

namespace tkcheck {

namespace {

// Keys of the reference missing from the file, at their place in the
// reference, and keys of the file not in the reference, at theirs.
void CompareWithReference(CFileReport& report, const CFileReport& reference, const CCheckSettings& settings) {
  std::set<std::string> mine, theirs;
  for (const CKeyPlace& place : report.keys) mine.insert(place.key);
  for (const CKeyPlace& place : reference.keys) theirs.insert(place.key);
  const auto add = [&](const std::string& path, const CPosition& position, const char* check,
                       std::string message) {
    if (!settings.On(check)) return;
    CDiagnostic d;
    d.path = path;
    d.position = position;
    d.severity = Severity::kWarning;
    d.check = check;
    d.message = std::move(message);
    d.switchable = true;
    report.diagnostics.push_back(std::move(d));
  };
  for (const CKeyPlace& place : reference.keys) {
    if (mine.count(place.key) == 0) {
      add(reference.path, place.position, "missing",
          "key " + QuoteText(place.written) + " is missing from " + report.path +
              "; the library shows the built-in text");
    }
  }
  for (const CKeyPlace& place : report.keys) {
    if (theirs.count(place.key) == 0) {
      add(report.path, place.position, "stale",
          "key " + QuoteText(place.written) + " is not in the reference " + reference.path + " (stale)");
    }
  }
}

}  // namespace

int RunChecker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  COptions options;
  std::string problem;
  if (!ParseOptions(args, options, problem)) {
    err << "tolka2-check: " << problem << " (see --help)\n";
    return kExitUnreadable;
  }
  if (options.help) {
    out << HelpText();
    return kExitClean;
  }
  if (options.version) {
    out << kVersionText;
    return kExitClean;
  }
  const CCheckSettings& settings = options.check;

  bool unreadable = false;
  CFileReport reference;
  std::vector<CDiagnostic> referenceFailures;
  if (!options.against.empty()) {
    reference = CheckLanguageFile(options.against, settings);
    // Only a reference that cannot be read, is empty or is no 8-bit text
    // at all is worth a word here: no key can be compared with it.
    for (const CDiagnostic& d : reference.diagnostics) {
      if (d.check == "read" || (reference.notText && d.check == "encoding")) {
        WriteDiagnostic(err, d);
        referenceFailures.push_back(d);
      }
    }
    if (!reference.read) unreadable = true;
  }

  std::vector<CFileReport> reports;
  for (const std::string& path : options.files) {
    reports.push_back(CheckLanguageFile(path, settings));
    CFileReport& report = reports.back();
    if (!report.read) unreadable = true;
    // A file that is no 8-bit text has its one error: its keys say nothing.
    if (!options.against.empty() && report.read && !report.notText && reference.read && !reference.notText)
      CompareWithReference(report, reference, settings);
    // A JSON reader sees why the comparison failed in each file's findings.
    if (options.format == OutputFormat::kJson)
      report.diagnostics.insert(report.diagnostics.begin(), referenceFailures.begin(), referenceFailures.end());
  }

  // A reference that is no 8-bit text is read but useless: its error fails the check.
  bool failed = reference.notText;
  for (const CFileReport& report : reports) {
    if (report.Count(Severity::kError) > 0 || (options.strict && report.Count(Severity::kWarning) > 0))
      failed = true;
  }
  int status = unreadable ? kExitUnreadable : failed ? kExitFindings : kExitClean;

  if (options.format == OutputFormat::kJson) {
    WriteJson(out, reports, options.dump, status);
    return status;
  }
  // With --dump the dictionary is the output and the findings go aside.
  std::ostream& findings = options.dump ? err : out;
  for (const CFileReport& report : reports) {
    for (const CDiagnostic& d : report.diagnostics) WriteDiagnostic(findings, d);
    WriteSummary(findings, report);
    if (options.dump) {
      if (reports.size() > 1) out << "// " << report.path << '\n';
      WriteDump(out, report);
    }
  }
  return status;
}

}  // namespace tkcheck
