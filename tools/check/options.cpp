/*
 * Turns the command line into a COptions and supplies the help and version texts. ParseOptions
 * walks the arguments once: Named recognises an option that carries a value, TakeValue fetches
 * that value from either spelling, and the first problem ends the walk. Rules that need the whole
 * command line, such as reading the standard input only once, are tested after the loop. Help and
 * version are only flagged here, for the caller to act on.
 */
#include "options.h"

#include <tolka2.h>

#include <algorithm>

#include "check_names.h"
#include "code_page.h"
#include "library_load.h"

namespace tkcheck {

namespace {

// HelpText adds one line for each switchable check right after this text, so its last sentence has
// to stay the introduction to that list.
const char kHelpBeforeChecks[] =
    "Usage: tolka2-check [OPTIONS] FILE...\n"
    "\n"
    "Checks language files with the parser the library loads them with and\n"
    "reports, for each file, what the library will do with it:\n"
    "\n"
    "  FILE:LINE:COLUMN: error: MESSAGE\n"
    "  FILE:LINE:COLUMN: warning: MESSAGE\n"
    "  FILE:LINE:COLUMN: note: MESSAGE\n"
    "  FILE: N entries, N first-line aliases, N errors, N warnings[, N notes];\n"
    "        N of M translated, N to review, N retired\n"
    "\n"
    "A FILE (or REFERENCE) of - is the standard input, named <stdin>. Lines and\n"
    "columns count from 1; columns count characters of the UTF-8 text (bytes\n"
    "with --column-unit=byte). A message ends in [NAME] when --no-NAME turns\n"
    "it off.\n"
    "\n"
    "The summary: the entries are the texts the library holds. A first-line\n"
    "alias is an entry the library adds for each entry whose key and\n"
    "translation both span several lines: from the key's first line to the\n"
    "translation's first line, so that a program that shows only the first\n"
    "line of such a text finds its translation too. \"N of M translated\"\n"
    "counts the texts whose translation is not empty; \"to review\" the\n"
    "untranslated texts with a \"// review:\" line above them (the old\n"
    "translation of a reworded text, from tolka2-merge); \"retired\" the\n"
    "\"// retired:\" lines the file keeps.\n"
    "\n"
    "Errors: every place where the parse fails, with the entry and the lines\n"
    "it loses; a translation missing after '=' (the library takes the next\n"
    "line's key for it); lines that end in CR alone where the library reads\n"
    "on over them and loses entries; a file that ends inside an entry; a file\n"
    "that is empty, cannot be read, or holds no entry at all; a file saved as\n"
    "UTF-16 or UTF-32, or full of zero bytes, or in an 8-bit code page instead\n"
    "of UTF-8; the part of a file beyond the 16 MiB the library reads; and a\n"
    "translation whose placeholders differ in kind or order from its built-in\n"
    "text's [format], which garbles the text or crashes the program that\n"
    "fills it in.\n"
    "\n"
    "These findings, every warning among them, are turned off with --no-NAME:\n";

// Begins with a newline to leave a blank line after the list of checks. Backslashes and quotation
// marks are escaped for C++ here, so each printed backslash takes two in the source.
const char kHelpAfterChecks[] =
    "\n"
    "Options:\n"
    "  --dump              print the dictionary the library holds after loading\n"
    "                      (escapes decoded, en dashes in keys as the byte 0x96,\n"
    "                      first-line aliases added), one \"key\" = \"value\" a line,\n"
    "                      sorted by key bytes; the diagnostics then go to the\n"
    "                      error stream. Texts are escaped as \\\\ \\\" \\n \\r \\t \\b\n"
    "                      \\0, other control bytes and bytes that are not UTF-8\n"
    "                      as \\xHH. With several files each dump follows a\n"
    "                      \"// FILE\" line.\n"
    "  --against REFERENCE\n"
    "                      also report the keys of REFERENCE missing from each\n"
    "                      file and the keys of each file not in REFERENCE\n"
    "                      (stale), as warnings\n"
    "  --code-page N       the ANSI code page of the hosts, which decides the\n"
    "                      characters a key may hold (default 1252). The\n"
    "                      Windows builds take any code page the system has;\n"
    "                      the native build knows 1252 only.\n"
    "  --column-unit=char|byte\n"
    "                      count columns in characters (the default) or in\n"
    "                      bytes, as Vim's quickfix list expects\n"
    "  --format text|json  diagnostics as text lines (the default) or as one\n"
    "                      JSON document: {\"files\": [{\"path\", \"read\",\n"
    "                      \"entries\", \"aliases\", \"errors\", \"warnings\",\n"
    "                      \"notes\", \"texts\", \"translated\", \"review\",\n"
    "                      \"retired\", \"diagnostics\": [{\"path\", \"line\",\n"
    "                      \"column\", \"severity\", \"check\", \"message\"}], and\n"
    "                      with --dump \"dictionary\": [{\"key\", \"value\"}] in\n"
    "                      the escaped form}], \"status\": EXIT STATUS}. A\n"
    "                      reference that cannot be read is an error of each\n"
    "                      file.\n"
    "  --strict            warnings fail the check too (notes do not)\n"
    "  --no-NAME           turn off the finding NAME (see above)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when no file has errors, 1 when one has (or has warnings\n"
    "under --strict, or REFERENCE is saved as UTF-16 or UTF-32), 2 when a file\n"
    "cannot be read or the command line is wrong.\n";

// Takes the value from "--name=value" or from the next argument. In the second form `i` moves on
// to the value, so that the caller's loop does not read it again as a file or an option: with
// "--format", "json", "a.txt" and i = 0, value becomes "json", i becomes 1, and the loop goes on
// at "a.txt".
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               std::string& problem) {
  const std::string& arg = args[i];
  // "--format=" matches as well and gives an empty value with a true result, so a caller that
  // cannot use an empty value has to refuse it itself.
  if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= args.size()) {
    problem = name + " needs a value";
    return false;
  }
  // The next argument is taken as it stands, even with a leading dash, which is what lets
  // "--against -" name the standard input.
  value = args[++i];
  return true;
}

// The comparison includes the '=', so a longer word with the same beginning does not match:
// "--formatted" is not "--format".
bool Named(const std::string& arg, const std::string& name) {
  return arg == name || arg.compare(0, name.size() + 1, name + "=") == 0;
}
}  // namespace

// Joined by the compiler from adjacent literals, so TOLKA2_VERSION_STRING must be a string literal
// and not a number or a variable.
const char kVersionText[] = "tolka2-check (tolka2) " TOLKA2_VERSION_STRING "\n";

std::string HelpText() {
  std::string text = kHelpBeforeChecks;
  for (size_t i = 0; i < kSwitchableCheckCount; ++i) {
    std::string name = kSwitchableChecks[i].name;
    // Pads the name to 13 characters so that the descriptions line up: "utf8" gets 9 spaces. A
    // name of 13 or more characters still gets one space, and its description starts further
    // right.
    text += "  " + name + std::string(name.size() < 13 ? 13 - name.size() : 1, ' ') + kSwitchableChecks[i].help + "\n";
  }
  return text + kHelpAfterChecks;
}

// Files and options may come in any order. Files and switched-off checks add up, while for the
// other options the last one wins: "--format json --format text" gives text. On failure `options`
// keeps what was set before the problem, so it should not be used then. A --help does not end the
// walk, so a bad option after it still fails.
bool ParseOptions(const std::vector<std::string>& args, COptions& options, std::string& problem) {
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a file here, not an option, and an empty argument is passed on as a file name
    // too, for the load to report as unreadable or missing. After "--" even "--strict" names a
    // file.
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
      continue;
    }
    // The first "--" is consumed; a second one is already past the switch and counts as a file.
    if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--dump") {
      options.dump = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (Named(arg, "--against")) {
      if (!TakeValue(args, i, "--against", options.against, problem)) return false;
      // An empty string in `against` means that there is no reference, so "--against=" would
      // silently drop the comparison if it were let through.
      if (options.against.empty()) {
        problem = "--against needs a file";
        return false;
      }
    } else if (Named(arg, "--format")) {
      std::string format;
      if (!TakeValue(args, i, "--format", format, problem)) return false;
      if (format == "text") {
        options.format = OutputFormat::kText;
      } else if (format == "json") {
        options.format = OutputFormat::kJson;
      } else {
        problem = "unknown format '" + format + "' (text or json)";
        return false;
      }
    } else if (Named(arg, "--code-page")) {
      std::string page;
      if (!TakeValue(args, i, "--code-page", page, problem)) return false;
      if (!tktext::ParseCodePageNumber(page, options.check.codePage, problem)) return false;
    } else if (Named(arg, "--column-unit")) {
      std::string unit;
      if (!TakeValue(args, i, "--column-unit", unit, problem)) return false;
      if (unit == "char") {
        options.check.columns = ColumnUnit::kCharacter;
      } else if (unit == "byte") {
        options.check.columns = ColumnUnit::kByte;
      } else {
        problem = "unknown column unit '" + unit + "' (char or byte)";
        return false;
      }
    } else if (arg.compare(0, 5, "--no-") == 0 && IsSwitchable(std::string_view(arg).substr(5))) {
      // Stored without the "--no-" prefix, as the checks ask for their names: "--no-utf8" inserts
      // "utf8". A name that cannot be switched off fails the condition above and ends as an
      // unknown option instead of being ignored.
      options.check.off.insert(arg.substr(5));
    } else {
      problem = "unknown option '" + arg + "'";
      return false;
    }
  }
  // The files and the reference would share one input stream, and a second read would find it at
  // its end. "- a.txt --against -" counts 2 and is refused; so is "-" given twice as a file.
  size_t fromInput = static_cast<size_t>(std::count(options.files.begin(), options.files.end(), kStandardInput)) +
                     (options.against == kStandardInput ? 1 : 0);
  if (fromInput > 1) {
    problem = "the standard input ('-') can be read only once";
    return false;
  }
  // Help and version need no file, so the demand for one is made only without them.
  if (!options.help && !options.version && options.files.empty()) {
    problem = "no file to check";
    return false;
  }
  return true;
}

}  // namespace tkcheck
