/*
 * Runs the extraction tool from its command line to the written template. The arguments become one
 * settings object, and a first pass over the C and C++ sources collects the names that keyword
 * calls initialise. A second pass then reads each input in command-line order and hands its texts
 * to one shared builder, whose language file is written once at the end. An input of unknown kind
 * or one that cannot be read ends the run before anything is written, while problems inside a file
 * go to the shared diagnostics, which decide the exit status.
 */
#include "extract.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "c_reader.h"
#include "diagnostics.h"
#include "language_writer.h"
#include "rc_file.h"
#include "rc_reader.h"
#include "template_builder.h"
#include "tool_files.h"
#include "tool_main.h"
#include "utf8.h"

namespace tkextract {

// ParseExtractOptions matches the option names by hand, so a new or renamed option has to be
// changed in both places. The defaults stated here for the keyword argument, the source encoding
// and the code page are the initial values of the fields in CKeyword and CSourceSettings.
const char kExtractHelp[] =
    "Usage: tolka2-extract [OPTIONS] FILE...\n"
    "\n"
    "Writes a template: a language file of every text the program hands to\n"
    "the library, each with an empty translation and, above it, a comment for\n"
    "each place it comes from (// app.rc:17). Copy it to start a language;\n"
    "tolka2-merge brings a translation up to date with a newer template.\n"
    "\n"
    "Resource scripts (.rc, .rc2, .dlg): the captions and control texts of\n"
    "DIALOG and DIALOGEX (static texts that show no picture, buttons of every\n"
    "kind, links, and read-only edits given with CONTROL, styles read as\n"
    "numbers or names), the items and popups of MENU and MENUEX (not\n"
    "separators or pictures), and the strings of STRINGTABLE (whole, zeros\n"
    "and all). A script is preprocessed first, as the resource compiler\n"
    "does: #include (the including file's folder, then each -I folder),\n"
    "macros, #if/#ifdef/#elif/#else, #undef, #error and #line; RC_INVOKED\n"
    "is defined. windows.h, winres.h, afxres.h, commctrl.h and the other\n"
    "system headers scripts include are built in when no -I folder has\n"
    "them. Files of C declarations (.h, .c) give only their definitions. A\n"
    "text from a macro names the place of its string, in the header when it\n"
    "is there. A script is read in code page 1252 until a\n"
    "#pragma code_page(N) says otherwise (1252 and 65001 are read), as the\n"
    "resource compiler reads it: one saved as UTF-8 without the pragma is a\n"
    "warning (the program would show mojibake), one saved as UTF-16 needs\n"
    "its byte-order mark. Strings take the resource compiler's escapes: \"\"\n"
    "and \\\" for a quotation mark, \\n \\r \\t \\a \\b \\f \\v \\\\ \\' \\?, octal\n"
    "and \\xHH; with any other character the backslash stays (a warning).\n"
    "\n"
    "C and C++ sources (.c .cc .cpp .cxx .h .hh .hpp .hxx .inl): the string\n"
    "literal that is argument ARG of each call of a keyword, adjacent literals\n"
    "joined, with C escapes; each literal result of a conditional there\n"
    "(Tr(n == 1 ? \"file\" : \"files\")); calls in macro definitions too, but not\n"
    "under #if 0 (other conditions: every branch is read). A call whose\n"
    "argument is not a literal is a warning (no text can be extracted from it)\n"
    "unless it is a name that a keyword call initialises in one of the sources\n"
    "(const char* kTitle = BUILT_IN(\"Title\"); ... Tr(kTitle)).\n"
    "Numeric escapes in 8-bit literals are bytes of the host's code page\n"
    "(\"\\x96\" is the en dash in 1252). A wide literal (L\"...\") is a text as it\n"
    "stands when the keyword is declared wide (NAME:ARG,wide), and a warning\n"
    "otherwise: the library's 8-bit calls look texts up by their 8-bit form.\n"
    "\n"
    "Texts are written in UTF-8. A character of a C or C++ literal that the\n"
    "host's code page cannot hold is a warning at its place: no host in that\n"
    "code page can pass it (resource texts reach the library as UTF-16).\n"
    "Empty texts and menu separators are not texts.\n"
    "\n"
    "Options:\n"
    "  --keyword NAME[:ARG][,wide]\n"
    "                          a call whose argument ARG (default 1) is a text;\n"
    "                          ',wide' when it takes wide strings (a Unicode\n"
    "                          program's call); may be given many times\n"
    "                          (--keyword Tr, --keyword tkTranslateStrW:4)\n"
    "  -c, --add-comments[=TAG]\n"
    "                          the comments right before a keyword call go\n"
    "                          above its texts as notes for translators (//.\n"
    "                          lines); with TAG, from the comment line that\n"
    "                          begins with it on (-cTRANSLATORS:)\n"
    "  --source-encoding ENC   how C and C++ sources are saved: UTF-8 (the\n"
    "                          default, as MinGW reads them) or 1252\n"
    "  --code-page N           the host's ANSI code page (default 1252; the\n"
    "                          Windows builds know the system's code pages, the\n"
    "                          Linux build 1252 alone)\n"
    "  -I, --include-dir DIR   a folder to look in for included files, after\n"
    "                          the including file's own; may be given many\n"
    "                          times, as to the resource compiler\n"
    "  -D, --define NAME[=VALUE]\n"
    "                          define a macro for resource scripts (VALUE 1\n"
    "                          when none is given)\n"
    "  -U, --undefine NAME     undefine a macro (RC_INVOKED, _WIN32 or one\n"
    "                          defined before by -D)\n"
    "  --no-preprocess         read resource scripts without preprocessing:\n"
    "                          no includes, macros or conditions\n"
    "  -c, --add-comments[=TAG]\n"
    "                          put the comment right before a text's\n"
    "                          statement or call into the template, above the\n"
    "                          entry (//. lines); with TAG only a comment that\n"
    "                          begins with it (-cTAG, --add-comments=TAG)\n"
    "  -o, --output FILE       write the template to FILE (default: the\n"
    "                          standard output); it cannot be an input\n"
    "  --strict                warnings make the exit status 1\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "\n"
    "Diagnostics go to the error stream as FILE:LINE:COLUMN: error|warning:\n"
    "MESSAGE (columns count characters). A statement that cannot be read is an\n"
    "error at its place, and the rest of the file is still read.\n"
    "\n"
    "Exit status: 0 when done (warnings allowed), 1 when done with errors (or\n"
    "with warnings under --strict), 2 when an input cannot be read, the output\n"
    "cannot be written or the command line is wrong.\n";

SourceKind KindOf(const std::string& path) { return tklang::KindOfSource(path); }

namespace {

// settings.notes holds the comment options for both kinds of input; ExtractSource copies them into
// the C reader's own fields.
struct CExtractOptions {
  tklang::CCommonOptions common;
  CExtractSettings settings;
  std::vector<std::string> files;
};

bool ParseExtractOptions(const std::vector<std::string>& args, CExtractOptions& options, std::string& problem) {
  // Tries the options of this tool: true means the argument was taken, even when its value was
  // wrong and problem was set; false means it is none of these. The inner problem is the lambda's
  // parameter and hides the outer one.
  const auto takeOwn = [&](tklang::CArguments& cursor, std::string& problem) {
    std::string value;
    const std::string& current = cursor.Current();
    // The tag must be attached, since a separate word would be read as an input file. Every
    // argument that begins with -c lands here, whatever follows it.
    if (current == "--add-comments" || current.rfind("--add-comments=", 0) == 0 || current.rfind("-c", 0) == 0) {
      options.settings.notes.wanted = true;
      // "--add-comments" has 14 characters, so in "--add-comments=TAG" the equals sign is at index
      // 14 and the tag starts at 15. For "-cTAG" the tag starts at 2. With nothing after the
      // equals sign the tag is empty, the same as when none is given.
      options.settings.notes.tag = current[1] == 'c' ? current.substr(2)
                                   : current.size() > 14 ? current.substr(15)
                                                         : std::string();
      // Moves on only after the tag is copied, because current is a reference obtained from the
      // cursor.
      cursor.Next();
      return true;
    }
    if (cursor.TakeFlag("--no-preprocess")) {
      options.settings.preprocess.preprocess = false;
    } else if (cursor.TakeValue("--include-dir", value, problem) || cursor.TakeValue("-I", value, problem)) {
      options.settings.preprocess.includeFolders.push_back(value);
    } else if (cursor.TakeValue("--define", value, problem) || cursor.TakeValue("-D", value, problem)) {
      CRcDefine define;
      // A problem that is already set is kept, and the value is then not parsed. The entry is
      // added below even when it is malformed, which does no harm because a non-empty problem
      // makes the whole parse fail.
      if (problem.empty() && !ParseDefine(value, define)) problem = "-D " + value + " is not NAME or NAME=VALUE";
      options.settings.preprocess.defines.push_back(define);
    } else if (cursor.TakeValue("--undefine", value, problem) || cursor.TakeValue("-U", value, problem)) {
      CRcDefine define;
      // ParseDefine also accepts NAME=VALUE, so the equals sign has to be ruled out separately: -U
      // DEBUG passes, -U DEBUG=1 does not.
      if (problem.empty() && (!ParseDefine(value, define) || value.find('=') != std::string::npos))
        problem = "-U " + value + " is not the name of a macro";
      define.undefine = true;
      // Goes into the same list as the -D entries, so the order of the command line is kept: -D A
      // -U A and -U A -D A are different requests.
      options.settings.preprocess.defines.push_back(define);
    } else if (cursor.TakeValue("--keyword", value, problem) || cursor.TakeValue("-k", value, problem)) {
      CKeyword keyword;
      if (problem.empty() && !ParseKeyword(value, keyword))
        problem = "--keyword " + value + " is not NAME, NAME:ARG or NAME:ARG,wide";
      options.settings.source.keywords.push_back(keyword);
    } else if (cursor.TakeValue("--source-encoding", value, problem)) {
      if (problem.empty() && !tklang::ParseEncodingName(value, options.settings.source.encoding))
        problem = "--source-encoding " + value + " is not UTF-8 or 1252";
    } else if (cursor.TakeValue("--code-page", value, problem)) {
      // The result is not looked at here; a bad number is reported through problem.
      if (problem.empty()) tktext::ParseCodePageNumber(value, options.settings.source.hostCodePage, problem);
    } else {
      return false;
    }
    return true;
  };
  if (!tklang::ParseCommandLine(args, options.common, options.files, problem, takeOwn)) return false;
  // Help and version are answered without any input, so only a real run needs a file.
  if (!options.common.help && !options.common.version && options.files.empty()) problem = "no input files";
  return problem.empty();
}

// The names that keyword calls initialise in any of the C and C++ sources,
// for the calls of the others that pass them on. A file that cannot be
// read is reported when it is read for its texts.
void MarkNames(const std::vector<std::string>& files, CSourceSettings& settings) {
  // Counts before reading anything, since each source passed over here is read from disk again for
  // its texts. Two sources and at least one keyword are needed for the pass to be of use.
  size_t sources = 0;
  for (const std::string& path : files) sources += KindOf(path) == SourceKind::kCSource ? 1 : 0;
  if (sources < 2 || settings.keywords.empty()) return;  // one source marks its own
  for (const std::string& path : files) {
    std::string bytes, problem;
    // This problem is local and dropped on purpose: RunExtract reads the same path later and
    // reports the failure there.
    if (KindOf(path) != SourceKind::kCSource || !tklang::ReadWholeFile(path, bytes, problem)) continue;
    // The set being filled is the one inside settings, so the names of earlier sources are already
    // in the settings when the next source is scanned.
    CollectMarkedNames(CSourceFile(path, std::move(bytes)), settings, settings.markedNames);
  }
}

}  // namespace

void ExtractSource(const std::string& path, SourceKind kind, std::string bytes, const CExtractSettings& settings,
                   const tktext::CCodePage& host, CTemplateBuilder& builder, tklang::CDiagnostics& diagnostics) {
  (void)host;  // resource texts reach the library as UTF-16, whatever the host's code page
  if (kind == SourceKind::kResourceScript) {
    // Works on bytes in place and has to come before the test for a missing mark, which is made
    // only for scripts that were not converted.
    bool fromUtf16 = ConvertUtf16(bytes);
    if (!fromUtf16 && LooksLikeUtf16WithoutMark(bytes)) {
      diagnostics.OnFile(path, tklang::Severity::kError,
                         "this file looks like UTF-16 without a byte-order mark: save it with a mark (as the "
                         "resource compiler wants a UTF-16 script), or as UTF-8; nothing is read from it");
      // Only this script is given up; RunExtract goes on with the next input and still writes a
      // template.
      return;
    }
    CRcFiles files;
    files.push_back(std::make_unique<CRcFile>(path, std::move(bytes), fromUtf16));
    CRcReadSettings reading;
    reading.preprocess = settings.preprocess;
    reading.notes = settings.notes;
    // Comes before the reader, which calls Add once for each text it finds. The path handed over
    // is that of the script on the command line, also for a text whose string is in a header.
    builder.Start();
    ReadResourceScript(files, reading, diagnostics, [&](const CFoundText& found) { builder.Add(path, found); });
  } else if (kind == SourceKind::kCSource) {
    // Paired with the Release below. A return added between the two would leave the diagnostics
    // held for the files that follow.
    diagnostics.Hold();
    CSourceFile file(path, std::move(bytes));
    // One option asks both readers for notes.
    CSourceSettings source = settings.source;
    // Set on a copy, as the settings are shared by all inputs and are const here.
    source.addComments = settings.notes.wanted;
    source.commentTag = settings.notes.tag;
    builder.Add(path, ReadCSource(file, source, diagnostics));
    diagnostics.Release();
  }
}

namespace {

// True when `output` names one of `inputs` (the same file, by any path).
bool NamesAnInput(const std::string& output, const std::vector<std::string>& inputs) {
  // An empty name or "-" stands for the standard output, which cannot clash with an input.
  if (output.empty() || output == "-") return false;
  for (const std::string& input : inputs) {
    std::error_code error;
    // equivalent compares the files themselves, so ./a.rc, a link to a.rc and a.rc count as one.
    // With an error code it returns false instead of throwing, for example when the output does
    // not exist yet, so a new file name passes.
    if (input == output || std::filesystem::equivalent(output, input, error)) return true;
  }
  return false;
}

}  // namespace

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CExtractOptions options;
  std::string problem;
  if (!ParseExtractOptions(args, options, problem)) {
    err << "tolka2-extract: " << problem << " (see --help)\n";
    return tklang::kExitCannotRun;
  }
  // Has to come before the work on files, because the list may be empty when help or the version
  // was asked for.
  if (options.common.Answer("tolka2-extract", kExtractHelp, out)) return tklang::kExitDone;

  // Checked before any work: the template is written last and would otherwise replace a source
  // that had just been read.
  if (NamesAnInput(options.common.output, options.files)) {
    err << "tolka2-extract: the output " << options.common.output
        << " is also an input; nothing is written (name another file with -o)\n";
    return tklang::kExitCannotRun;
  }
  tklang::CDiagnostics diagnostics(err);
  tktext::CCodePage host(options.settings.source.hostCodePage);
  CTemplateBuilder builder;
  // Has to finish before the loop, because a call may stand in an earlier file than its name:
  // a.cpp can hold Tr(kTitle) while b.cpp, read later, initialises kTitle.
  MarkNames(options.files, options.settings.source);
  bool warnedNoKeyword = false;
  for (const std::string& path : options.files) {
    SourceKind kind = KindOf(path);
    if (kind == SourceKind::kUnknown) {
      diagnostics.OnFile(path, tklang::Severity::kError,
                         "not a resource script (.rc, .rc2, .dlg) or a C or C++ source; nothing is extracted");
      // Leaves without writing, so the texts already gathered from earlier files are dropped and
      // an existing output file is left as it was.
      return tklang::kExitCannotRun;
    }
    std::string bytes;
    if (!tklang::ReadWholeFile(path, bytes, problem)) {
      diagnostics.OnFile(path, tklang::Severity::kError, "the file " + problem);
      return tklang::kExitCannotRun;
    }
    // Given once for the whole run, at the first such source. The file is still read afterwards.
    if (kind == SourceKind::kCSource && options.settings.source.keywords.empty() && !warnedNoKeyword) {
      diagnostics.OnFile(path, tklang::Severity::kWarning, "no --keyword given, so C and C++ sources give no texts");
      warnedNoKeyword = true;
    }
    ExtractSource(path, kind, std::move(bytes), options.settings, host, builder, diagnostics);
  }
  // Reached also when files had errors inside them, so the template then holds the texts that
  // could be read. A failed write is reported under the output's name, or "-" for the standard
  // output.
  if (!tklang::WriteOutput(options.common.output, tklang::WriteLanguageFile(builder.file()), out, diagnostics, problem)) {
    diagnostics.OnFile(options.common.output.empty() ? "-" : options.common.output, tklang::Severity::kError,
                       "the output " + problem);
    return tklang::kExitCannotRun;
  }
  // The status comes from what was reported over all files, with strict making warnings count too.
  return diagnostics.ExitStatus(options.common.strict);
}

}  // namespace tkextract
