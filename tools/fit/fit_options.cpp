/*
 * Turns the command line into a CFitOptions and holds the help text. ParseFitOptions hands
 * tklang::ParseCommandLine a function that takes this tool's own options, and gets back the
 * operands: first the module, then the language files. Values with a form of their own go through
 * ParseTab, ParsePage or tkextract::ParseDefine as they are met. What depends on the whole line, a
 * module being given and each --rtl naming a listed file, is checked afterwards.
 */
#include "fit_options.h"

#include <algorithm>

namespace tkfit {

// The example's literal is split after \xBC because a hex escape takes every hex digit that
// follows it, and the f of the next letters is one.
const char kFitHelp[] =
    "Usage: tolka2-fit [OPTION]... MODULE [LANGFILE]...\n"
    "Creates every dialog of MODULE (a program's .exe or .dll, loaded as a data\n"
    "file: nothing of the program runs) hidden, as the program would, once with\n"
    "its built-in texts and once for each language file, translated by tolka2.dll\n"
    "and mirrored for a right-to-left language, and measures each control's\n"
    "text as the control draws it: its font, alignment and word breaking, a\n"
    "check box's glyph, a push button's frame, a group box's corners, a tab\n"
    "item's rectangle, a link's ideal size. Reports every translated text that\n"
    "does not fit (wider than its control, or more lines than its height\n"
    "holds), at the line of its entry in the language file:\n"
    "  de.lang:57:1: warning: \"Zuletzt gepr\xC3\xBC" "ft:\" needs 96 px, its static\n"
    "  (app.rc:57, IDC_LAST_CHECK) has 80 px [fit]\n"
    "Built-in texts that do not fit are notes. Controls of classes that are not\n"
    "registered are created as placeholders and reported as not measured.\n"
    "Windows need a display: under Wine run it with xvfb-run -a.\n"
    "\n"
    "Options:\n"
    "  --script FILE.rc        the module's resource script, so that findings\n"
    "                          name the control's place and id (app.rc:57,\n"
    "                          IDC_LAST_CHECK); may be given many times\n"
    "  -I, --include-dir DIR   a folder for the scripts' included files\n"
    "  -D, --define NAME[=VALUE]\n"
    "                          define a macro for the scripts\n"
    "  -U, --undefine NAME     undefine a macro for the scripts\n"
    "  --rtl LANGFILE          LANGFILE is written right to left: its dialogs\n"
    "                          are mirrored (without it, a language whose\n"
    "                          translations are mostly Hebrew, Arabic, Syriac,\n"
    "                          Thaana or N'Ko letters is taken for one)\n"
    "  --tab CONTROL=TEXT[|TEXT]...\n"
    "                          the items the program puts into the tab control\n"
    "                          CONTROL (its id, or its name in a script) at run\n"
    "                          time, in its built-in texts\n"
    "  --page CONTROL:N=ID[,ID]...\n"
    "                          the controls (ids, or names in a script) that\n"
    "                          the program shows on the Nth page (from 1) of\n"
    "                          the tab control CONTROL, the other pages'\n"
    "                          hidden; with --pictures the dialog is pictured\n"
    "                          once for each page too, its tab selected and\n"
    "                          only its controls shown; once for each page\n"
    "  --format FORMAT         text (the default) or json\n"
    "  --pictures DIR          write a picture of every dialog in every\n"
    "                          language and a contact sheet, index.html\n"
    "  -o, --output FILE       write the report to FILE (default: the standard\n"
    "                          output)\n"
    "  --strict                built-in texts that do not fit make the exit\n"
    "                          status 1 too\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "\n"
    "Exit status: 0 when every translated text fits, 1 when one does not, 2\n"
    "when the command line is wrong, an input cannot be read or a dialog\n"
    "cannot be created.\n";

namespace {

// Splits at the first =, so a later = belongs to the texts. Empty texts between bars are kept, so
// the items after them keep their positions: 7=General||Log gives control 7 and the texts General,
// an empty one and Log.
bool ParseTab(const std::string& written, CTabOption& tab) {
  size_t equals = written.find('=');
  // Refuses an empty control and an empty list, so 7= fails while 7=| gives two empty items.
  if (equals == std::string::npos || equals == 0 || equals + 1 >= written.size()) return false;
  tab.control = written.substr(0, equals);
  for (size_t from = equals + 1;;) {
    size_t bar = written.find('|', from);
    tab.texts.push_back(written.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return true;
}

// For tabs:2=10,11 the = is at 6 and the colon at 4, which gives the control tabs, number 2 and
// the controls 10 and 11. The fields are filled as the parts are read, so after false the page may
// be partly filled.
bool ParsePage(const std::string& written, CPageOption& page) {
  page.written = written;
  size_t equals = written.find('=');
  if (equals == std::string::npos) return false;
  // Searched backwards from the =, so a colon among the ids is not taken for this one, and
  // a:b:2=10 has the control a:b.
  size_t colon = written.rfind(':', equals);
  if (colon == std::string::npos || colon == 0) return false;
  page.control = written.substr(0, colon);
  const std::string number = written.substr(colon + 1, equals - colon - 1);
  // Digits alone, four at most, keep std::stoi from throwing: a sign, a space or 99999 is refused
  // here, and 0 after the conversion.
  if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos) return false;
  page.number = std::stoi(number);
  if (page.number < 1) return false;
  for (size_t from = equals + 1;;) {
    size_t comma = written.find(',', from);
    std::string id = written.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    // Unlike an item of --tab, an id may not be empty: 10,,11 and a trailing comma are refused.
    if (id.empty()) return false;
    page.controls.push_back(id);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return true;
}

}  // namespace

bool ParseFitOptions(const std::vector<std::string>& args, CFitOptions& options, std::string& problem) {
  std::vector<std::string> operands;
  // Returns true for an option it has taken even when its value is bad; the reason is then in
  // problem. False means only that the option is none of these. A reason already set by TakeValue
  // is not replaced, since the checks test problem first.
  const auto takeOwn = [&](tklang::CArguments& cursor, std::string& problem) {
    std::string value;
    if (cursor.TakeValue("--script", value, problem)) {
      options.scripts.push_back(value);
    } else if (cursor.TakeValue("--include-dir", value, problem) || cursor.TakeValue("-I", value, problem)) {
      options.preprocess.includeFolders.push_back(value);
    } else if (cursor.TakeValue("--define", value, problem) || cursor.TakeValue("-D", value, problem)) {
      tkextract::CRcDefine define;
      if (problem.empty() && !tkextract::ParseDefine(value, define)) problem = "-D " + value + " is not NAME or NAME=VALUE";
      options.preprocess.defines.push_back(define);
    } else if (cursor.TakeValue("--undefine", value, problem) || cursor.TakeValue("-U", value, problem)) {
      tkextract::CRcDefine define;
      // ParseDefine also takes NAME=VALUE, so the = needs a test of its own: -U A=1 is refused.
      if (problem.empty() && (!tkextract::ParseDefine(value, define) || value.find('=') != std::string::npos))
        problem = "-U " + value + " is not the name of a macro";
      define.undefine = true;
      // Goes into the same list as the -D options, so their order on the command line is kept: -D
      // A -U A is two entries, the undefine last.
      options.preprocess.defines.push_back(define);
    } else if (cursor.TakeValue("--rtl", value, problem)) {
      options.rightToLeft.push_back(value);
    } else if (cursor.TakeValue("--tab", value, problem)) {
      CTabOption tab;
      if (problem.empty() && !ParseTab(value, tab)) problem = "--tab " + value + " is not CONTROL=TEXT[|TEXT]...";
      options.tabs.push_back(tab);
    } else if (cursor.TakeValue("--page", value, problem)) {
      CPageOption page;
      if (problem.empty() && !ParsePage(value, page))
        problem = "--page " + value + " is not CONTROL:N=ID[,ID]... with N from 1";
      options.pages.push_back(page);
    } else if (cursor.TakeValue("--format", value, problem)) {
      if (value == "text") {
        options.format = FitFormat::kText;
      } else if (value == "json") {
        options.format = FitFormat::kJson;
      } else if (problem.empty()) {
        problem = "--format " + value + " is not text or json";
      }
    } else if (cursor.TakeValue("--pictures", value, problem)) {
      options.pictures = value;
    } else {
      return false;
    }
    return true;
  };
  if (!tklang::ParseCommandLine(args, options.common, operands, problem, takeOwn)) return false;
  // Comes before the operands are looked at, so that --help or --version needs no module.
  if (options.common.help || options.common.version) return true;
  if (operands.empty()) {
    problem = "no module is given";
    return false;
  }
  options.module = operands[0];
  options.languages.assign(operands.begin() + 1, operands.end());
  // Waits until all operands are known, as --rtl may stand before its file. The names are compared
  // as strings, so ./he.lang does not match he.lang.
  for (const std::string& rtl : options.rightToLeft) {
    if (std::find(options.languages.begin(), options.languages.end(), rtl) == options.languages.end()) {
      problem = "--rtl " + rtl + " names no language file of the command line";
      return false;
    }
  }
  return true;
}

}  // namespace tkfit
