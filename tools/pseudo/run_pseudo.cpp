// The command line of tolka2-pseudo.
#include "encoding_detection.h"
#include "language_reader.h"
#include "language_writer.h"
#include "pseudo.h"
#include "tool_files.h"
#include "tool_main.h"

namespace tkpseudo {

// Turns one template into a language file whose values are pseudo-translations of its keys.
// RunPseudo takes the command line, reads the template's bytes, checks their encoding, parses
// them, fills a second CLanguageFile entry by entry and writes it out. A wrong command line, or a
// file that can't be read, decoded or written, ends the run at once with kExitCannotRun. Parse
// errors don't stop it: they gather in the diagnostics object, which gives the exit status at the
// end.
const char kPseudoHelp[] =
    "Usage: tolka2-pseudo [OPTIONS] TEMPLATE\n"
    "\n"
    "Fills every translation of a template (from tolka2-extract, or any\n"
    "language file) with a pseudo-translation, so that truncated texts and\n"
    "encoding problems show before any translator starts:\n"
    "\n"
    "  \"&Open archive...\\tCtrl+O\" = \"[&Oþéñ åŕçĥîṽé~~~~]...\\tCtrl+O\"\n"
    "\n"
    "Letters become accented look-alikes, each line a third longer and in\n"
    "brackets. Kept exactly: each '&' with its letter or digit ('&&' too; a\n"
    "placeholder or markup after a '&' stays as it is), the tab and the\n"
    "accelerator after it, printf placeholders, link markup (<a ...> and\n"
    "</a>), line breaks, whitespace and ending punctuation at the ends of each\n"
    "line, and the pieces after a zero byte (\\0), such as a file dialog's\n"
    "patterns. The result loads, and passes the library's placeholder guard\n"
    "and tolka2-check.\n"
    "\n"
    "Options:\n"
    "  --rtl              a right-to-left pseudo-language, for trying\n"
    "                     tkSetDialogLayout and tkSetTextDirection: each line\n"
    "                     shows mirrored (a right-to-left override), and ending\n"
    "                     punctuation carries a right-to-left mark\n"
    "  -o, --output FILE  write the result to FILE (default: the standard\n"
    "                     output)\n"
    "  --strict           warnings make the exit status 1\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 when done, 1 when TEMPLATE has parse errors (the entries\n"
    "they cost are left out), 2 when a file cannot be read or written, is not\n"
    "UTF-8 text (UTF-16, or an 8-bit code page such as Windows-1252: nothing\n"
    "is written), or the command line is wrong.\n";

int RunPseudo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  tklang::CCommonOptions options;
  CPseudoSettings settings;
  std::vector<std::string> files;
  std::string problem;
  // Returns true just when --rtl was taken: the assignment yields true, so setting the option and
  // claiming the argument are one expression.
  const auto takeOwn = [&](tklang::CArguments& cursor, std::string&) {
    return cursor.TakeFlag("--rtl") && (settings.rightToLeft = true);
  };
  // The file count matters only for a real run, so --help works without a template. A failed parse
  // skips this check, and its own message in `problem` is kept.
  if (tklang::ParseCommandLine(args, options, files, problem, takeOwn) && !options.help && !options.version &&
      files.size() != 1)
    problem = "give one template";
  if (!problem.empty()) {
    err << "tolka2-pseudo: " << problem << " (see --help)\n";
    return tklang::kExitCannotRun;
  }
  // Has to come before files[0] is used, since with --help or --version the list may be empty.
  if (options.Answer("tolka2-pseudo", kPseudoHelp, out)) return tklang::kExitDone;

  tklang::CDiagnostics diagnostics(err);
  std::string bytes;
  if (!tklang::ReadWholeFile(files[0], bytes, problem)) {
    diagnostics.OnFile(files[0], tklang::Severity::kError, "the file " + problem);
    return tklang::kExitCannotRun;
  }
  // Works on the raw bytes before parsing, and returns before the output is touched.
  if (tkcheck::ReportEncodingError(files[0], bytes, diagnostics)) return tklang::kExitCannotRun;
  tklang::CLanguageFile input = tklang::ReadLanguageFile(files[0], bytes, diagnostics);
  tklang::CLanguageFile pseudo;
  pseudo.header.push_back(std::string(" Pseudo-translation") + (settings.rightToLeft ? ", right to left," : "") +
                          " made by tolka2-pseudo: accented letters, a third longer, in brackets.");
  for (const tklang::CEntry& entry : input.entries) {
    tklang::CEntry filled;
    // Copies the whole pair, then overwrites the value. The text is made from the key, so a
    // translation already in the input has no effect on the result.
    filled.pair = entry.pair;  // the key as the library stores it too
    filled.pair.value = PseudoTranslate(entry.pair.key, settings);
    filled.comments = entry.comments;
    filled.notes = entry.notes;
    filled.references = entry.references;
    // Comes after the copies: run earlier, anything it took out of them could come back.
    tklang::DropReview(filled);
    pseudo.entries.push_back(std::move(filled));
  }
  // An empty options.output stands for the standard output, which the error message shows as "-".
  if (!tklang::WriteOutput(options.output, tklang::WriteLanguageFile(pseudo), out, diagnostics, problem)) {
    diagnostics.OnFile(options.output.empty() ? "-" : options.output, tklang::Severity::kError, "the output " + problem);
    return tklang::kExitCannotRun;
  }
  return diagnostics.ExitStatus(options.strict);
}

}  // namespace tkpseudo
