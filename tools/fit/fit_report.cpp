/*
 * Writes the findings of all runs as text or as JSON. The text report prints a line for each
 * finding that IsReported accepts, then a summary line for the built-in texts and one for each
 * language, counted by TallyOf. The JSON report writes every finding and carries IsReported's
 * answer in a field, so both agree on what is reported. Runs are tied to their language by string:
 * "built-in", or the language's path, which must equal the run's language exactly.
 */
#include "fit_report.h"

#include "escape.h"
#include "wide_text.h"

namespace tkfit {

namespace {

using tkcheck::JsonString;

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Where a finding stands: the entry of its translation, else the script's
// place of its control, else the module.
std::string WhereOf(const CFitFinding& f, const std::string& module) {
  if (!f.languagePlace.empty()) return f.languagePlace;
  if (!f.scriptPlace.empty()) return f.scriptPlace;
  return module;
}

// translated is the part of measured that came as warnings; a finding that was not measured is in
// notMeasured alone.
struct CTally {
  size_t dialogs = 0, measured = 0, translated = 0, notFitting = 0, notMeasured = 0;
};

// Menu runs are left out of the counts, though their findings are reported like the others, so a
// text report can hold more warnings than its summary counts.
CTally TallyOf(const std::vector<CFitRun>& runs, const std::string& language) {
  CTally t;
  for (const CFitRun& run : runs) {
    if (run.isMenu || run.language != language) continue;
    ++t.dialogs;
    for (const CFitFinding& f : run.findings) {
      if (!f.measured) {
        ++t.notMeasured;
        continue;
      }
      ++t.measured;
      bool translated = f.severity == FitSeverity::kWarning;
      t.translated += translated ? 1 : 0;
      // A built-in text that does not fit in a language's run adds to measured but not here; it
      // counts only in a built-in run. With 10 measured, 8 of them translated, and one of each
      // kind not fitting, notFitting is 1.
      if (!f.fits && (translated || language == "built-in")) ++t.notFitting;
    }
  }
  return t;
}

std::string Rect(const RECT& r) {
  return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "]";
}

}  // namespace

// A warning is reported by fits alone, measured or not. A note is reported only from a built-in
// run, so a text left untranslated is not repeated for each language; there a control that was not
// measured is reported as well.
bool IsReported(const CFitFinding& f, const CFitRun& run) {
  if (f.severity == FitSeverity::kWarning) return !f.fits;
  return run.language == "built-in" && (!f.fits || !f.measured);
}

void WriteTextReport(std::ostream& out, const std::string& module, const std::vector<CFitRun>& runs,
                     const std::vector<CFitLanguage>& languages) {
  for (const CFitRun& run : runs) {
    for (const CFitFinding& f : run.findings) {
      if (!IsReported(f, run)) continue;
      out << WhereOf(f, module) << ": " << (f.severity == FitSeverity::kWarning ? "warning" : "note") << ": "
          << f.message << " [fit]\n";
    }
  }
  CTally builtIn = TallyOf(runs, "built-in");
  out << module << ": " << Counted(builtIn.dialogs, "dialog", "dialogs") << ", built-in texts: "
      << builtIn.measured << " measured, " << builtIn.notFitting << " not fitting";
  if (builtIn.notMeasured > 0) out << ", " << builtIn.notMeasured << " in controls not measured";
  out << '\n';
  for (const CFitLanguage& language : languages) {
    CTally t = TallyOf(runs, language.path);
    out << language.path << ": " << t.translated << " translated " << (t.translated == 1 ? "text" : "texts")
        << " measured, " << t.notFitting << " not fitting; " << language.rtlReason << '\n';
  }
}

void WriteJsonReport(std::ostream& out, const std::string& module, const std::vector<CFitRun>& runs,
                     const std::vector<CFitLanguage>& languages, int status) {
  // Each list puts its separator before an element, a bare line break for the first and a comma
  // with one for the rest, so no comma trails; an empty list closes on the same line.
  out << "{\"module\": " << JsonString(module) << ",\n \"languages\": [";
  for (size_t i = 0; i < languages.size(); ++i) {
    const CFitLanguage& l = languages[i];
    out << (i == 0 ? "\n" : ",\n") << "  {\"path\": " << JsonString(l.path)
        << ", \"rightToLeft\": " << (l.rightToLeft ? "true" : "false") << ", \"rtlReason\": " << JsonString(l.rtlReason)
        << '}';
  }
  out << (languages.empty() ? "]" : "\n ]") << ",\n \"runs\": [";
  for (size_t r = 0; r < runs.size(); ++r) {
    const CFitRun& run = runs[r];
    out << (r == 0 ? "\n" : ",\n") << "  {\"resource\": " << JsonString(Utf8(run.resourceName))
        << ", \"scriptName\": " << JsonString(run.scriptName) << ", \"menu\": " << (run.isMenu ? "true" : "false")
        << ", \"language\": " << JsonString(run.language) << ", \"rightToLeft\": " << (run.rightToLeft ? "true" : "false")
        << ", \"rtlReason\": " << JsonString(run.rtlReason) << ", \"clientSize\": [" << run.clientSize.cx << ", "
        << run.clientSize.cy << "], \"picture\": " << JsonString(Utf8(run.picture)) << ",\n   \"findings\": [";
    for (size_t i = 0; i < run.findings.size(); ++i) {
      const CFitFinding& f = run.findings[i];
      out << (i == 0 ? "\n" : ",\n") << "    {\"severity\": \""
          << (f.severity == FitSeverity::kWarning ? "warning" : "note") << "\", \"fits\": " << (f.fits ? "true" : "false")
          << ", \"measured\": " << (f.measured ? "true" : "false") << ", \"reported\": "
          << (IsReported(f, run) ? "true" : "false") << ", \"kind\": " << JsonString(f.kind)
          << ", \"controlId\": " << f.controlId << ", \"idName\": " << JsonString(f.idName);
      // The key is written only for an item of a tab control; a negative tabItem leaves it out.
      if (f.tabItem >= 0) out << ", \"tabItem\": " << f.tabItem;
      out << ", \"rect\": " << Rect(f.controlRect) << ",\n     \"builtIn\": " << JsonString(Utf8(f.builtIn))
          << ", \"shown\": " << JsonString(Utf8(f.shown)) << ",\n     \"neededWidth\": " << f.neededWidth
          << ", \"availableWidth\": " << f.availableWidth << ", \"neededLines\": " << f.neededLines
          << ", \"availableLines\": " << f.availableLines << ", \"ellipsis\": " << (f.ellipsis ? "true" : "false")
          << ",\n     \"languagePlace\": " << JsonString(f.languagePlace)
          << ", \"scriptPlace\": " << JsonString(f.scriptPlace) << ", \"message\": " << JsonString(f.message) << '}';
    }
    out << (run.findings.empty() ? "]" : "\n   ]") << '}';
  }
  // status is the caller's number, written as it is and not worked out from the findings.
  out << (runs.empty() ? "]" : "\n ]") << ",\n \"status\": " << status << "}\n";
}

}  // namespace tkfit
