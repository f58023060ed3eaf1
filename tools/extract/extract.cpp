#include "extract.h"

#include <algorithm>

#include "c_reader.h"
#include "diagnostics.h"
#include "language_writer.h"
#include "rc_reader.h"
#include "template_builder.h"
#include "tool_files.h"
#include "tool_main.h"
#include "utf8.h"

namespace tkextract {

const char kExtractHelp[] =
    "Usage: tolka2-extract [OPTIONS] FILE...\n"
    "\n"
    "Writes a template: a language file of every text the program hands to\n"
    "the library, each with an empty translation and, above it, a comment for\n"
    "each place it comes from (// app.rc:17). Copy it to start a language;\n"
    "tolka2-merge brings a translation up to date with a newer template.\n"
    "\n"
    "Resource scripts (.rc, .rc2, .dlg): the captions and control texts of\n"
    "DIALOG and DIALOGEX (static texts, buttons of every kind, links, and\n"
    "read-only edits given with CONTROL), the items and popups of MENU and\n"
    "MENUEX, and the strings of STRINGTABLE. A script is read in code page\n"
    "1252 until a #pragma code_page(N) says otherwise (1252 and 65001 are\n"
    "read); one saved as UTF-16 or with a UTF-8 byte-order mark says what it\n"
    "is. Strings take the resource compiler's escapes: \"\" and \\\" for a\n"
    "quotation mark, \\n \\r \\t \\a \\b \\f \\v \\\\ \\' \\?, octal and \\xHH; with\n"
    "any other character the backslash stays (a warning).\n"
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
    "Texts are written in UTF-8. A character that the host's code page cannot\n"
    "hold is a warning at its place: no host in that code page can pass it.\n"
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
    "  -o, --output FILE       write the template to FILE (default: the\n"
    "                          standard output)\n"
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

namespace {

}  // namespace

SourceKind KindOf(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return SourceKind::kUnknown;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const char* rc : {"rc", "rc2", "dlg"}) {
    if (extension == rc) return SourceKind::kResourceScript;
  }
  for (const char* c : {"c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx", "inl"}) {
    if (extension == c) return SourceKind::kCSource;
  }
  return SourceKind::kUnknown;
}

namespace {

// A resource script saved as UTF-16 (with its byte-order mark), made UTF-8.
bool FromUtf16(std::string& bytes) {
  if (bytes.size() < 2) return false;
  unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
  bool little = a == 0xFF && b == 0xFE;
  if (!little && !(a == 0xFE && b == 0xFF)) return false;
  const auto unit = [&](size_t i) -> char32_t {
    unsigned char x = static_cast<unsigned char>(bytes[i]), y = static_cast<unsigned char>(bytes[i + 1]);
    return little ? static_cast<char32_t>(x | (y << 8)) : static_cast<char32_t>((x << 8) | y);
  };
  std::string utf8;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    utf8 += tkcheck::EncodeUtf8(c);
  }
  bytes = std::move(utf8);
  return true;
}

struct CExtractOptions {
  tklang::CCommonOptions common;
  CSourceSettings source;
  std::vector<std::string> files;
};

bool ParseExtractOptions(const std::vector<std::string>& args, CExtractOptions& options, std::string& problem) {
  const auto takeOwn = [&](tklang::CArguments& cursor, std::string& problem) {
    std::string value;
    if (cursor.TakeValue("--keyword", value, problem) || cursor.TakeValue("-k", value, problem)) {
      CKeyword keyword;
      if (problem.empty() && !ParseKeyword(value, keyword))
        problem = "--keyword " + value + " is not NAME, NAME:ARG or NAME:ARG,wide";
      options.source.keywords.push_back(keyword);
    } else if (const std::string& current = cursor.Current();
               current == "--add-comments" || current.rfind("--add-comments=", 0) == 0 || current.rfind("-c", 0) == 0) {
      size_t tag = current[1] == 'c' ? 2 : std::min(current.size(), sizeof("--add-comments"));
      options.source.addComments = true;
      options.source.commentTag = current.substr(tag);
      cursor.Next();
    } else if (cursor.TakeValue("--source-encoding", value, problem)) {
      if (problem.empty() && !tklang::ParseEncodingName(value, options.source.encoding))
        problem = "--source-encoding " + value + " is not UTF-8 or 1252";
    } else if (cursor.TakeValue("--code-page", value, problem)) {
      if (problem.empty()) tktext::ParseCodePageNumber(value, options.source.hostCodePage, problem);
    } else {
      return false;
    }
    return true;
  };
  if (!tklang::ParseCommandLine(args, options.common, options.files, problem, takeOwn)) return false;
  if (!options.common.help && !options.common.version && options.files.empty()) problem = "no input files";
  return problem.empty();
}

// The names that keyword calls initialise in any of the C and C++ sources,
// for the calls of the others that pass them on. A file that cannot be
// read is reported when it is read for its texts.
void MarkNames(const std::vector<std::string>& files, CSourceSettings& settings) {
  size_t sources = 0;
  for (const std::string& path : files) sources += KindOf(path) == SourceKind::kCSource ? 1 : 0;
  if (sources < 2 || settings.keywords.empty()) return;  // one source marks its own
  for (const std::string& path : files) {
    std::string bytes, problem;
    if (KindOf(path) != SourceKind::kCSource || !tklang::ReadWholeFile(path, bytes, problem)) continue;
    CollectMarkedNames(CSourceFile(path, std::move(bytes)), settings, settings.markedNames);
  }
}

}  // namespace

void ExtractSource(const std::string& path, SourceKind kind, std::string bytes, const CSourceSettings& settings,
                   const tktext::CCodePage& host, CTemplateBuilder& builder, tklang::CDiagnostics& diagnostics) {
  diagnostics.Hold();
  if (kind == SourceKind::kResourceScript) {
    CRcLexSettings lexing;
    if (FromUtf16(bytes)) {
      lexing.encoding = tklang::Encoding::kUtf8;
      lexing.encodingFixed = true;
    }
    CSourceFile file(path, std::move(bytes));
    builder.Add(path, ReadResourceScript(file, lexing, host, diagnostics));
  } else if (kind == SourceKind::kCSource) {
    CSourceFile file(path, std::move(bytes));
    builder.Add(path, ReadCSource(file, settings, diagnostics));
  }
  diagnostics.Release();
}

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CExtractOptions options;
  std::string problem;
  if (!ParseExtractOptions(args, options, problem)) {
    err << "tolka2-extract: " << problem << " (see --help)\n";
    return tklang::kExitCannotRun;
  }
  if (options.common.Answer("tolka2-extract", kExtractHelp, out)) return tklang::kExitDone;

  tklang::CDiagnostics diagnostics(err);
  tktext::CCodePage host(options.source.hostCodePage);
  CTemplateBuilder builder;
  MarkNames(options.files, options.source);
  bool warnedNoKeyword = false;
  for (const std::string& path : options.files) {
    SourceKind kind = KindOf(path);
    if (kind == SourceKind::kUnknown) {
      diagnostics.OnFile(path, tklang::Severity::kError,
                         "not a resource script (.rc, .rc2, .dlg) or a C or C++ source; nothing is extracted");
      return tklang::kExitCannotRun;
    }
    std::string bytes;
    if (!tklang::ReadWholeFile(path, bytes, problem)) {
      diagnostics.OnFile(path, tklang::Severity::kError, "the file " + problem);
      return tklang::kExitCannotRun;
    }
    if (kind == SourceKind::kCSource && options.source.keywords.empty() && !warnedNoKeyword) {
      diagnostics.OnFile(path, tklang::Severity::kWarning, "no --keyword given, so C and C++ sources give no texts");
      warnedNoKeyword = true;
    }
    ExtractSource(path, kind, std::move(bytes), options.source, host, builder, diagnostics);
  }
  if (!tklang::WriteOutput(options.common.output, tklang::WriteLanguageFile(builder.file()), out, diagnostics, problem)) {
    diagnostics.OnFile(options.common.output.empty() ? "-" : options.common.output, tklang::Severity::kError,
                       "the output " + problem);
    return tklang::kExitCannotRun;
  }
  return diagnostics.ExitStatus(options.common.strict);
}

}  // namespace tkextract
