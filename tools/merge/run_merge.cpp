// The command line of tolka2-merge.
#include "encoding_detection.h"
#include "language_reader.h"
#include "language_writer.h"
#include "merge.h"
#include "tool_files.h"
#include "tool_main.h"

namespace tkmerge {

// Runs the merge as a command, from the argument list to the exit status. RunMerge parses the
// arguments, reads both files through ReadInput, refuses a template that holds translations,
// merges in memory and only then writes. The order matters because the output may be the
// translation itself: every refusal comes before the first byte is written. The two files travel
// as files[0], the translation, and files[1], the template. One diagnostics object serves the
// whole run, so its counts span both files and the merge.
const char kMergeHelp[] =
    "Usage: tolka2-merge [OPTIONS] TRANSLATION TEMPLATE\n"
    "\n"
    "Brings a translation up to date with a new template (from tolka2-extract)\n"
    "and writes the result, losing no work:\n"
    "\n"
    "- entries in the template's order, each with the template's comments on\n"
    "  where it comes from (// app.rc:17) and the translator's own comments;\n"
    "- a text in both keeps its translation;\n"
    "- a new text gets an empty translation; when an old text is close to it\n"
    "  (a reworded text: a small edit distance, the same placeholders), the\n"
    "  old pair stands above it for review, as a comment the library ignores:\n"
    "      // review: \"Old text\" = \"its translation\"\n"
    "  Write the new translation; the review comment goes once there is one;\n"
    "- a text no longer in the template is kept at the end of the file as a\n"
    "  comment, and comes back with its translation if a later template has\n"
    "  it again:\n"
    "      // retired: \"Old text\" = \"its translation\"\n"
    "\n"
    "Merging the result again with the same template changes nothing. A line\n"
    "on the error stream says how far the translation is (N of M translated,\n"
    "K to review, R retired) and what this merge kept, added and retired.\n"
    "The result keeps the translation's line ends (LF or CR LF) and its\n"
    "byte-order mark. A TEMPLATE that holds translations, review or retired\n"
    "lines is refused: the translation comes first.\n"
    "A file with parse errors is not merged: fix it first (tolka2-check shows\n"
    "where), so that no entry it loses is lost for good.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE  write the result to FILE, which may be TRANSLATION\n"
    "                     itself (default: the standard output)\n"
    "  --strict           warnings make the exit status 1\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 when done (warnings allowed), 1 when done with warnings\n"
    "under --strict, 2 when a file cannot be read, has parse errors or cannot\n"
    "be written, or the command line is wrong.\n";

namespace {

// False means the command line is wrong and `problem` says why. The callback accepts nothing, so
// the merge has no options beyond the common ones. `problem` must come in empty, as the last line
// takes an empty one for success.
bool ParseMergeOptions(const std::vector<std::string>& args, tklang::CCommonOptions& options,
                       std::vector<std::string>& files, std::string& problem) {
  if (!tklang::ParseCommandLine(args, options, files, problem, [](tklang::CArguments&, std::string&) { return false; }))
    return false;
  // Help and version need no files, so the count is checked only without them. RunMerge indexes
  // files[0] and files[1] on the strength of this check.
  if (!options.help && !options.version && files.size() != 2) problem = "give the translation and the template";
  return problem.empty();
}

// Only a space, a tab or a quote brings quotes: de.lang stays bare, my de.lang becomes 'my
// de.lang'.
std::string Quoted(const std::string& argument) {
  return argument.find_first_of(" \t'\"") == std::string::npos ? argument : "'" + argument + "'";
}

// The command line with the two files the other way round.
std::string SwappedCommand(const tklang::CCommonOptions& options, const std::vector<std::string>& files) {
  // Output and strictness are carried over and only the files change places: "-o de.lang app.lang
  // de.lang" is suggested as "-o de.lang de.lang app.lang".
  std::string command = "tolka2-merge";
  if (!options.output.empty()) command += " -o " + Quoted(options.output);
  if (options.strict) command += " --strict";
  return command + " " + Quoted(files[1]) + " " + Quoted(files[0]);
}

// On false the reason has been reported and `file` must not be used: it may hold what was parsed
// before or around an error.
bool ReadInput(const std::string& path, tklang::CLanguageFile& file, tklang::CDiagnostics& diagnostics) {
  std::string bytes, problem;
  if (!tklang::ReadWholeFile(path, bytes, problem)) {
    diagnostics.OnFile(path, tklang::Severity::kError, "the file " + problem);
    return false;
  }
  // The encoding is checked on the raw bytes, before the parser sees them.
  if (tkcheck::ReportEncodingError(path, bytes, diagnostics)) return false;
  // The count so far may include errors of the other file, so only a rise during this parse counts
  // against this one. Warnings do not stop the merge.
  size_t before = diagnostics.errors();
  file = tklang::ReadLanguageFile(path, bytes, diagnostics);
  if (diagnostics.errors() == before) return true;
  diagnostics.OnFile(path, tklang::Severity::kError,
                     "nothing is merged while the file has parse errors, so that no entry they cost is lost");
  return false;
}

}  // namespace

int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  tklang::CCommonOptions options;
  std::vector<std::string> files;
  std::string problem;
  if (!ParseMergeOptions(args, options, files, problem)) {
    err << "tolka2-merge: " << problem << " (see --help)\n";
    return tklang::kExitCannotRun;
  }
  if (options.Answer("tolka2-merge", kMergeHelp, out)) return tklang::kExitDone;
  tklang::CDiagnostics diagnostics(err);
  tklang::CLanguageFile translation, templateFile;
  bool read = ReadInput(files[0], translation, diagnostics);
  // ReadInput stands left of the && so that it runs even when the translation failed: one run then
  // reports the problems of both files.
  read = ReadInput(files[1], templateFile, diagnostics) && read;
  if (!read) return tklang::kExitCannotRun;
  std::string held;
  // Checked before the merge, since with the files swapped and -o naming the translation, the
  // result would replace the translator's work.
  if (HoldsTranslations(templateFile, held)) {
    diagnostics.OnFile(files[1], tklang::Severity::kError,
                       "the template holds " + held + ", as only a translation does, so nothing is merged; "
                       "the translation comes first, were the files given the other way round? " +
                           SwappedCommand(options, files));
    return tklang::kExitCannotRun;
  }

  CMergeCounts counts;
  tklang::CLanguageFile merged = MergeTranslation(translation, files[0], templateFile, counts, diagnostics);
  // With the result on the standard output there is no output path, so messages carry the
  // translation's name.
  const std::string& name = options.output.empty() || options.output == "-" ? files[0] : options.output;
  if (!tklang::WriteOutput(options.output, tklang::WriteLanguageFile(merged), out, diagnostics, problem)) {
    diagnostics.OnFile(name, tklang::Severity::kError, "the output " + problem);
    return tklang::kExitCannotRun;
  }
  // The summary goes to the error stream, which keeps the standard output free for the merged
  // file. The counts tell of this merge, the progress of the whole result.
  err << name << ": " << Summary(counts, tklang::CountProgress(merged)) << '\n';
  return diagnostics.ExitStatus(options.strict);
}

}  // namespace tkmerge
