// The command line of tolka2-import.
#include "exchange.h"
#include "exchange_format.h"
#include "input_file.h"
#include "language_reader.h"
#include "language_writer.h"
#include "po_reader.h"
#include "tool_files.h"
#include "tool_main.h"
#include "xliff.h"

namespace tkexchange {

// Turns a PO or XLIFF file back into a language file, driven by a command line. RunImport tells
// the two kinds apart by content, lets ReadPo or ReadXliff build the model, and for XLIFF with
// --into merges it into the file that ReadBase loads. Both ways meet in one result, which is
// written after all the reading is over, so the output may name a file that was read. Summary then
// gives the counts for a line on the error stream, and the shared diagnostics decide the exit
// status.
const char kImportHelp[] =
    "Usage: tolka2-import [OPTIONS] FILE\n"
    "\n"
    "Brings back as a language file a PO file (from tolka2-export, a PO editor,\n"
    "a translation platform or msgunfmt) or an XLIFF 1.2 or 2.0 file (\"-\"\n"
    "reads the standard input).\n"
    "\n"
    "- Each msgid/msgstr becomes an entry, with its comments, notes (#.) and\n"
    "  places (#:). A fuzzy entry becomes a review pair (// review: ...), never\n"
    "  an active translation; an obsolete entry (#~) a retired one.\n"
    "- A comment (or XLIFF note) that the language file would read as one of\n"
    "  its own lines (\"# retired: ...\", \"# review: ...\", \"# app.rc:17\")\n"
    "  stays a comment: a warning at its line, a space before it.\n"
    "- The charset the header names is converted to UTF-8.\n"
    "- What the library cannot hold is said at its line: a context (msgctxt)\n"
    "  is dropped and its text imported as a plain entry; a plural entry gives\n"
    "  two entries, the singular with msgstr[0] and the plural with msgstr[1];\n"
    "  Plural-Forms is not kept. Two entries that give one text different\n"
    "  translations are an error naming both lines.\n"
    "- An XLIFF file holds no retired entries: with --into, its translations\n"
    "  go into the language file it was exported from, which keeps them, and\n"
    "  keeps its own comments, notes and places; a translation the XLIFF\n"
    "  empties stays there as a review pair.\n"
    "\n"
    "A line on the error stream counts the entries, those to review and the\n"
    "retired ones, and names what the language file could not keep.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE  write the language file to FILE (default: the\n"
    "                     standard output)\n"
    "  --into FILE        XLIFF: merge the translations into the language\n"
    "                     file FILE (which -o may name too)\n"
    "  --strict           warnings make the exit status 1\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 when done (warnings allowed), 1 when done with errors (a\n"
    "text given two translations), or with warnings under --strict, 2 when a\n"
    "file cannot be read, has syntax errors or bytes that are not text in its\n"
    "charset (nothing is written then), the output cannot be written, or the\n"
    "command line is wrong.\n";

namespace {

// Loads the language file that --into names. On false an error has been reported and the caller
// must not use base, which may be partly filled.
bool ReadBase(const std::string& path, tklang::CLanguageFile& base, tklang::CDiagnostics& diagnostics) {
  std::string bytes, problem;
  if (!ReadInput(path, bytes, problem)) {
    diagnostics.OnFile(path, tklang::Severity::kError, "the file " + problem);
    return false;
  }
  // The diagnostics are shared with the XLIFF read before this, which may have left errors of its
  // own. Comparing the count before and after blames this file only for its own: with 1 error
  // before and 1 after, the base is accepted.
  size_t before = diagnostics.errors();
  base = tklang::ReadLanguageFile(path, bytes, diagnostics);
  if (diagnostics.errors() != before) {
    diagnostics.OnFile(path, tklang::Severity::kError, "nothing is merged into it while it has parse errors");
    return false;
  }
  return true;
}

// The counts overlap: an entry with a translation of its own and a review pair adds one to both,
// and one with neither shows up only in the total. Retired entries are not part of the entry
// total.
std::string Summary(const tklang::CLanguageFile& file) {
  size_t translated = 0, review = 0;
  for (const tklang::CEntry& entry : file.entries) {
    if (!entry.pair.value.empty()) ++translated;
    if (entry.review) ++review;
  }
  return std::to_string(file.entries.size()) + " entries, " + std::to_string(translated) + " translated, " +
         std::to_string(review) + " to review, " + std::to_string(file.retired.size()) + " retired";
}

}  // namespace

int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  tklang::CCommonOptions common;
  std::vector<std::string> files;
  std::string problem, into;
  bool parsed = tklang::ParseCommandLine(args, common, files, problem, [&](tklang::CArguments& a, std::string& p) {
    return a.TakeValue("--into", into, p);
  });
  // The same rule as in the export: exactly one file, unless help or the version is asked for,
  // which are answered before files[0] is used.
  if (parsed && !common.help && !common.version && files.size() != 1) problem = "give one PO or XLIFF file";
  if (!problem.empty()) {
    err << "tolka2-import: " << problem << " (see --help)\n";
    return tklang::kExitCannotRun;
  }
  if (common.Answer("tolka2-import", kImportHelp, out)) return tklang::kExitDone;

  const std::string& path = files[0];
  tklang::CDiagnostics diagnostics(err);
  std::string bytes;
  if (!ReadInput(path, bytes, problem)) {
    diagnostics.OnFile(path, tklang::Severity::kError, "the file " + problem);
    return tklang::kExitCannotRun;
  }
  tklang::CLanguageFile result;
  std::vector<std::string> notKept;
  // The kind is judged from the bytes, not from the file's extension, so it also works for the
  // standard input, which has no name to go by.
  if (LooksLikeXml(bytes)) {
    CXliffRead read = ReadXliff(path, bytes, diagnostics);
    // Returning here, before --into is even read, leaves both the base and the output as they
    // were.
    if (!read.ok) return tklang::kExitCannotRun;
    if (!into.empty()) {
      tklang::CLanguageFile base;
      // The base is read whole into memory and not changed on disk; it is replaced only when -o
      // names it too.
      if (!ReadBase(into, base, diagnostics)) return tklang::kExitCannotRun;
      result = MergeIntoBase(base, read, path, diagnostics);
    } else {
      result = std::move(read.file);
    }
  } else {
    // Refused before the PO is parsed, rather than ignored, since the user would otherwise expect
    // a merge that does not take place.
    if (!into.empty()) {
      err << "tolka2-import: --into is for XLIFF; a PO file holds the whole language file (see --help)\n";
      return tklang::kExitCannotRun;
    }
    CPoRead read = ReadPo(path, bytes, diagnostics);
    if (!read.readable) {
      // Written anyway, the file would lack what the errors cost, and -o may
      // name the translation itself.
      diagnostics.OnFile(path, tklang::Severity::kError, "nothing is imported while the file has these errors");
      return tklang::kExitCannotRun;
    }
    // The read result is not used again, so its entries are moved out. Errors that leave the file
    // readable, such as one text with two translations, do not stop here: the file is still
    // written and the exit status tells of them.
    result = std::move(read.file);
    notKept = std::move(read.notKept);
  }
  // The name to report a write error on: the input's path when the text goes to the standard
  // output.
  const std::string& name = common.output.empty() || common.output == "-" ? path : common.output;
  if (!tklang::WriteOutput(common.output, tklang::WriteLanguageFile(result), out, diagnostics, problem)) {
    diagnostics.OnFile(name, tklang::Severity::kError, "the output " + problem);
    return tklang::kExitCannotRun;
  }
  // This goes to the error stream because the standard output may be carrying the language file
  // itself.
  std::string line = path + ": " + Summary(result);
  // The first item opens the list and later ones get a comma: two fields A and B give "; not kept:
  // A, B". For XLIFF the list stays empty and nothing is added.
  for (size_t i = 0; i < notKept.size(); ++i) line += (i == 0 ? "; not kept: " : ", ") + notKept[i];
  err << line << '\n';
  return diagnostics.ExitStatus(common.strict);
}

}  // namespace tkexchange
