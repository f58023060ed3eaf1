#include "options.h"

#include <tolka2.h>

#include "quality.h"

namespace tkcheck {

const char kHelpText[] =
    "Usage: tolka2-check [OPTIONS] FILE...\n"
    "\n"
    "Checks language files with the parser the library loads them with and\n"
    "reports, for each file, what the library will do with it:\n"
    "\n"
    "  FILE:LINE:COLUMN: error: MESSAGE\n"
    "  FILE:LINE:COLUMN: warning: MESSAGE\n"
    "  FILE: N entries, N first-line aliases, N errors, N warnings\n"
    "\n"
    "Lines and columns count from 1; columns count characters of the UTF-8\n"
    "text. A message ends in [NAME] when --no-NAME turns it off.\n"
    "\n"
    "Errors: every place where the parse fails, with the entry and the lines\n"
    "it loses; a file that ends inside an entry; a file that is empty or\n"
    "cannot be read; a file saved as UTF-16 or UTF-32, or full of zero bytes;\n"
    "the part of a file beyond the 16 MiB the library reads.\n"
    "\n"
    "Warnings: a key given more than once (the later value is used); a\n"
    "translation whose number of '%' signs differs from its built-in text's\n"
    "(never used); a non-ASCII byte in a key other than the en dash; a\n"
    "translation that is not well-formed UTF-8; an empty translation; a file\n"
    "in an 8-bit code page instead of UTF-8; and these, each of which\n"
    "--no-NAME turns off:\n"
    "  mnemonic     the number of '&' markers differs ('&&' is a literal '&')\n"
    "  accelerator  an accelerator after a tab on one side only\n"
    "  whitespace   the leading or trailing whitespace differs\n"
    "  punctuation  the ending punctuation differs (... : ? ! .)\n"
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
    "  --format text|json  diagnostics as text lines (the default) or as one\n"
    "                      JSON document: {\"files\": [{\"path\", \"read\",\n"
    "                      \"entries\", \"aliases\", \"errors\", \"warnings\",\n"
    "                      \"diagnostics\": [{\"path\", \"line\", \"column\",\n"
    "                      \"severity\", \"check\", \"message\"}], and with --dump\n"
    "                      \"dictionary\": [{\"key\", \"value\"}] in the escaped\n"
    "                      form}], \"status\": EXIT STATUS}\n"
    "  --strict            warnings fail the check too\n"
    "  --no-NAME           turn off the quality check NAME (see above)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when no file has errors, 1 when one has (or has warnings\n"
    "under --strict), 2 when a file cannot be read or the command line is\n"
    "wrong.\n";

const char kVersionText[] = "tolka2-check (tolka2) " TOLKA2_VERSION_STRING "\n";

namespace {
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               std::string& problem) {
  const std::string& arg = args[i];
  if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= args.size()) {
    problem = name + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

bool Named(const std::string& arg, const std::string& name) {
  return arg == name || arg.compare(0, name.size() + 1, name + "=") == 0;
}
}  // namespace

bool ParseOptions(const std::vector<std::string>& args, COptions& options, std::string& problem) {
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
      continue;
    }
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
    } else {
      bool known = false;
      for (const CQualityCheckName& check : kQualityChecks) {
        if (arg == std::string("--no-") + check.name) {
          options.quality[static_cast<int>(check.check)] = false;
          known = true;
        }
      }
      if (!known) {
        problem = "unknown option '" + arg + "'";
        return false;
      }
    }
  }
  if (!options.help && !options.version && options.files.empty()) {
    problem = "no file to check";
    return false;
  }
  return true;
}

}  // namespace tkcheck
