// The command line of tolka2-export.
#include <cctype>

#include "exchange.h"
#include "exchange_format.h"
#include "input_file.h"
#include "language_reader.h"
#include "po_writer.h"
#include "tool_files.h"
#include "tool_main.h"
#include "xliff.h"

namespace tkexchange {

// Turns one language file into PO, POT or XLIFF text, driven by a command line. RunExport settles
// the options first, then reads and parses the input, picks the format, builds the whole output in
// memory and writes it last, so a failure on the way leaves the output unwritten. The format can
// depend on the parsed entries through IsTemplate, and the language on the format and on
// LanguageOfFileName, so those steps must keep their order. One diagnostics object collects what
// the reader, the XLIFF writer and the output step report, and gives the final exit status.
const char kExportHelp[] =
    "Usage: tolka2-export [OPTIONS] LANGUAGE-FILE\n"
    "\n"
    "Writes a language file (a translation, or a template from tolka2-extract)\n"
    "as a gettext PO file or as XLIFF, for a PO editor, a translation platform\n"
    "or a CAT tool (\"-\" reads the standard input). tolka2-import brings the\n"
    "work back.\n"
    "\n"
    "- Each entry becomes a msgid/msgstr (an XLIFF unit), with the translator's\n"
    "  comments (#), the developer's notes (#.), the places in the sources (#:)\n"
    "  and #, c-format on a text with printf placeholders, so that msgfmt -c\n"
    "  and PO editors check them.\n"
    "- A review pair (// review: ...) becomes a fuzzy entry: the old text as\n"
    "  #| msgid, its translation as the msgstr. In XLIFF, a target to review.\n"
    "  An entry translated since keeps its translation, and the review line\n"
    "  goes in a note \"tolka2-review: ...\" that tolka2-import reads back.\n"
    "- Retired entries (// retired: ...) become obsolete entries (#~). XLIFF\n"
    "  leaves them out: import the XLIFF with --into the language file.\n"
    "- A template (every translation empty, with no other format named, or\n"
    "  --to pot, or an output named .pot) gives a POT file.\n"
    "- A text PO cannot carry as it is (a zero byte, a key's en dash written\n"
    "  after a backslash, bytes that are not UTF-8) is written with escapes,\n"
    "  under the note \"tolka2-escaped: ...\"; keep the escapes when\n"
    "  translating it.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE       write to FILE (default: the standard output)\n"
    "  --to FORMAT             po, pot, xliff (1.2), xliff-1.2 or xliff-2.0\n"
    "                          (default: from the output's extension .po, .pot,\n"
    "                          .xlf or .xliff, else po)\n"
    "  --language LANG         the translation's language (default: from the\n"
    "                          file name, de.lang gives de)\n"
    "  --source-language LANG  the language of the built-in texts (XLIFF;\n"
    "                          default: en)\n"
    "  --strict                warnings make the exit status 1\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "\n"
    "Exit status: 0 when done (warnings allowed), 1 when done with warnings\n"
    "under --strict, 2 when the file cannot be read, has parse errors or the\n"
    "output cannot be written, or the command line is wrong.\n";

// Takes the base name up to its first dot and returns it when it has the shape of a language code,
// else an empty string. For "po/pt_BR.lang" the name is cut to "pt_BR", five characters with '_'
// at index 2, and is returned. "-" (the standard input) is too short and gives "". The test is on
// shape alone: no list of languages is consulted.
std::string LanguageOfFileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  name = name.substr(0, name.find('.'));
  if (name.size() < 2 || name.size() > 15) return "";
  for (size_t i = 0; i < name.size(); ++i) {
    // The character functions take an int that must be an unsigned char value or EOF, so a byte
    // above 0x7F in a file name has to be cast first.
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || ((c == '_' || c == '-' || c == '@') && i >= 2))) return "";
  }
  // The loop lets digits through at any index, so the first two characters are checked again here:
  // "12.lang" gives no language.
  if (!std::isalpha(static_cast<unsigned char>(name[0])) || !std::isalpha(static_cast<unsigned char>(name[1])))
    return "";
  return name;
}

namespace {

struct CExportOptions {
  tklang::CCommonOptions common;
  std::string file;
  // Empty until --to is given; RunExport then falls back on the output's name and, failing that,
  // on the file's contents.
  std::string format;
  std::string language;
  std::string sourceLanguage = "en";
};

// One translation, review pair or retired entry is enough to make the file a translation. A file
// with no entries at all counts as a template.
bool IsTemplate(const tklang::CLanguageFile& file) {
  if (!file.retired.empty()) return false;
  for (const tklang::CEntry& entry : file.entries) {
    if (!entry.pair.value.empty() || entry.review) return false;
  }
  return true;
}

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CExportOptions options;
  std::vector<std::string> files;
  std::string problem;
  bool parsed = tklang::ParseCommandLine(args, options.common, files, problem, [&](tklang::CArguments& a, std::string& p) {
    return a.TakeValue("--to", options.format, p) || a.TakeValue("--language", options.language, p) ||
           a.TakeValue("--source-language", options.sourceLanguage, p);
  });
  // PO stands unless --to, the output's name or the template test below replaces it.
  Format format = Format::kPo;
  if (parsed && !options.format.empty() && !ParseFormatName(options.format, format))
    problem = "unknown format " + options.format + " (po, pot, xliff, xliff-1.2, xliff-2.0)";
  // --help and --version need no file, so the count is checked only without them; files[0] further
  // down relies on this check.
  if (parsed && problem.empty() && !options.common.help && !options.common.version && files.size() != 1)
    problem = "give one language file";
  if (!problem.empty()) {
    err << "tolka2-export: " << problem << " (see --help)\n";
    return tklang::kExitCannotRun;
  }
  if (options.common.Answer("tolka2-export", kExportHelp, out)) return tklang::kExitDone;
  // A template gives a POT unless the format or the output's name says otherwise.
  bool formatNamed = !options.format.empty() || FormatOfFileName(options.common.output, format);

  const std::string& path = files[0];
  tklang::CDiagnostics diagnostics(err);
  std::string bytes;
  if (!ReadInput(path, bytes, problem)) {
    diagnostics.OnFile(path, tklang::Severity::kError, "the file " + problem);
    return tklang::kExitCannotRun;
  }
  tklang::CLanguageFile file = tklang::ReadLanguageFile(path, bytes, diagnostics);
  // Stops on errors but not on warnings: what a broken line held would otherwise be missing from
  // the export without a trace there.
  if (diagnostics.errors() > 0) {
    diagnostics.OnFile(path, tklang::Severity::kError, "nothing is exported while the file has parse errors");
    return tklang::kExitCannotRun;
  }
  if (!formatNamed && IsTemplate(file)) format = Format::kPot;
  // An explicit --language wins for every format. The file name is tried only for a translation,
  // so a template called "app.lang" does not get the language "app".
  std::string language = options.language.empty() && format != Format::kPot ? LanguageOfFileName(path) : options.language;

  std::string written;
  if (format == Format::kPo || format == Format::kPot) {
    CPoOptions po;
    po.templateFile = format == Format::kPot;
    po.language = language;
    po.generator = tklang::VersionText("tolka2-export");
    // HeaderEntry ends the X-Generator field with its own line end, so the version text goes in
    // without its last character; it must not be empty here.
    po.generator.pop_back();
    written = WritePo(file, po);
  } else {
    CXliffOptions xliff;
    xliff.version = format;
    xliff.sourceLanguage = options.sourceLanguage;
    xliff.targetLanguage = language;
    // Just the base name goes into the XLIFF, without the directories of the path.
    size_t slash = path.find_last_of("/\\");
    xliff.original = path.substr(slash == std::string::npos ? 0 : slash + 1);
    written = WriteXliff(file, xliff, path, diagnostics);
    // Written straight to the error stream and not through the diagnostics, so it does not count
    // as a warning and --strict does not fail on it.
    if (!file.retired.empty()) {
      err << path << ": " << file.retired.size()
          << " retired entries are not in the XLIFF; import it with --into " << path << " to keep them\n";
    }
  }
  // When the text goes to the standard output there is no output name to report, so a write error
  // is put on the input's path.
  const std::string& name = options.common.output.empty() || options.common.output == "-" ? path : options.common.output;
  if (!tklang::WriteOutput(options.common.output, written, out, diagnostics, problem)) {
    diagnostics.OnFile(name, tklang::Severity::kError, "the output " + problem);
    return tklang::kExitCannotRun;
  }
  return diagnostics.ExitStatus(options.common.strict);
}

}  // namespace tkexchange
