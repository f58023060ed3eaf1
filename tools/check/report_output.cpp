/*
 * Writes finished reports to a stream the caller supplies, either as lines of text or as one JSON
 * document. The text writers each handle a single diagnostic or report, while WriteJson takes all
 * reports at once because it opens and closes the enclosing array itself. Both forms share the
 * severity words.
 */
#include "report_output.h"

#include "escape.h"

namespace tkcheck {

namespace {
const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  // Reached only by a value outside the enum, which is then shown as an error.
  return "error";
}
}  // namespace

void WriteDiagnostic(std::ostream& out, const CDiagnostic& d) {
  out << d.path << ':';
  if (d.hasPosition) out << d.position.line << ':' << d.position.column << ':';
  out << ' ' << SeverityName(d.severity) << ": " << d.message;
  // The check's name is shown just for a switchable diagnostic; WriteJson gives it for every one.
  if (d.switchable) out << " [" << d.check << ']';
  out << '\n';
}

void WriteSummary(std::ostream& out, const CFileReport& report) {
  out << report.path << ": " << Counted(report.entries, "entry", "entries") << ", "
      << Counted(report.aliases, "first-line alias", "first-line aliases") << ", "
      << Counted(report.Count(Severity::kError), "error", "errors") << ", "
      << Counted(report.Count(Severity::kWarning), "warning", "warnings");
  if (report.Count(Severity::kNote) > 0) out << ", " << Counted(report.Count(Severity::kNote), "note", "notes");
  // Progress is left out of the line for a file that was not loaded, whereas WriteJson writes its
  // progress numbers in any case.
  if (report.loaded) {
    const CProgress& p = report.progress;
    out << "; " << p.translated << " of " << p.texts << " translated, " << p.toReview << " to review, "
        << p.retired << " retired";
  }
  out << '\n';
}

// Keeps the order of the report's dictionary. Reading a line back relies on EscapeText to escape
// quotation marks and line breaks inside a text.
void WriteDump(std::ostream& out, const CFileReport& report) {
  for (const CStoredPair& pair : report.dictionary) {
    out << '"' << EscapeText(pair.key) << "\" = \"" << EscapeText(pair.value) << "\"\n";
  }
}

void WriteJson(std::ostream& out, const std::vector<CFileReport>& reports, bool withDictionary, int status) {
  out << "{\"files\": [";
  for (size_t f = 0; f < reports.size(); ++f) {
    const CFileReport& r = reports[f];
    // The separator goes before each element, so no comma follows the last one, which JSON would
    // not allow. The inner arrays do the same.
    out << (f == 0 ? "\n" : ",\n") << "  {\"path\": " << JsonString(r.path)
        << ", \"read\": " << (r.read ? "true" : "false") << ", \"entries\": " << r.entries
        << ", \"aliases\": " << r.aliases << ", \"errors\": " << r.Count(Severity::kError)
        << ", \"warnings\": " << r.Count(Severity::kWarning) << ", \"notes\": " << r.Count(Severity::kNote)
        << ",\n   \"texts\": " << r.progress.texts << ", \"translated\": " << r.progress.translated
        << ", \"review\": " << r.progress.toReview << ", \"retired\": " << r.progress.retired
        << ",\n   \"diagnostics\": [";
    for (size_t i = 0; i < r.diagnostics.size(); ++i) {
      const CDiagnostic& d = r.diagnostics[i];
      out << (i == 0 ? "\n" : ",\n") << "    {\"path\": " << JsonString(d.path);
      if (d.hasPosition) out << ", \"line\": " << d.position.line << ", \"column\": " << d.position.column;
      out << ", \"severity\": \"" << SeverityName(d.severity) << "\", \"check\": " << JsonString(d.check)
          << ", \"message\": " << JsonString(d.message) << '}';
    }
    // An empty array closes on the same line as "[]"; otherwise the bracket gets a line of its
    // own.
    out << (r.diagnostics.empty() ? "]" : "\n   ]");
    if (withDictionary) {
      out << ",\n   \"dictionary\": [";
      for (size_t i = 0; i < r.dictionary.size(); ++i) {
        // Escaped twice: a newline first becomes a backslash and an n, then JsonString escapes
        // that backslash. After parsing the JSON, a reader has the dump's escaped form, not the
        // stored bytes.
        out << (i == 0 ? "\n" : ",\n") << "    {\"key\": " << JsonString(EscapeText(r.dictionary[i].key))
            << ", \"value\": " << JsonString(EscapeText(r.dictionary[i].value)) << '}';
      }
      out << (r.dictionary.empty() ? "]" : "\n   ]");
    }
    out << '}';
  }
  out << (reports.empty() ? "]" : "\n]") << ", \"status\": " << status << "}\n";
}

}  // namespace tkcheck
