/*
 * Builds one HTML table of pictures and measured texts as a string, then writes it out as
 * index.html. A first pass over the runs gives each language a column and each dialog, menu or tab
 * page a row; the rows are then sorted so pages follow their dialog, and the table is printed row
 * by row from HTML fragments. Cells point into the caller's runs, so those must stay in place
 * until the string is complete. Texts taken from the runs are escaped at the point where they
 * enter the markup, so titles and captions are passed around unescaped until then.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "fit_pictures.h"
#include "picture_files.h"

namespace tkfit {
namespace {

// Works byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above, so none
// matches a case and they pass unchanged. Both kinds of quote are replaced, which lets the result
// stand inside an attribute too.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Escaped(const std::wstring& text) { return Escaped(Utf8(text)); }

// A relative URL of a file in the folder: '/' between folders, and every
// byte of the UTF-8 name that a URL path may not hold as it is in %XX form.
std::string RelativeUrl(const std::wstring& file) {
  std::string out;
  // The bytes are taken as unsigned so that one above 0x7F prints as two hex digits;
  // sign-extended, 0xC3 would print as FFFFFFC3 and be cut to fit the buffer.
  for (unsigned char c : Utf8(file)) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.' || c == '~';
    if (c == '\\' || c == '/') {
      out += '/';
    } else if (plain) {
      out += static_cast<char>(c);
    } else {
      // Room for '%', two digits and the terminator. A space becomes %20, and '#' becomes %23,
      // which a browser would otherwise take as the start of a fragment.
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    }
  }
  return out;
}

// One cell: a run's plain picture (page -1) or one of its pages'.
struct CSheetCell {
  // Not owned; points into the vector given to ContactSheetHtml. Null makes Cell print "not run".
  const CFitRun* run = nullptr;
  // An index into run->pages, from 0, unlike CSheetRow::pageNumber.
  int page = -1;
};

// One row: a dialog or a menu, by its resource name, or a tab page of a
// dialog.
struct CSheetRow {
  bool isMenu = false;
  std::wstring resourceName;
  std::string scriptName;
  // 0 for the row of a whole dialog or menu. A page needs it beside its number, since two tab
  // controls of one dialog can both have a page 1.
  int64_t tabControlId = 0;
  int pageNumber = 0;      // from 1 for a page's row, else 0
  std::wstring pageTitle;  // as the first run to have the page shows it
  std::vector<CSheetCell> cells;  // one per language, no run where there is none
};

// Returns the index of the first equal element, appending the value when there is none. The list
// therefore keeps first-seen order, and an index equal to the old size tells the caller that the
// value is new.
template <typename T>
size_t PlaceOf(std::vector<T>& list, const T& value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return i;
  list.push_back(value);
  return list.size() - 1;
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string FindingItem(const CFitFinding& finding) {
  std::string kind = finding.kind.empty() ? "control" : finding.kind;
  std::string control = kind;
  if (!finding.idName.empty()) control += " " + finding.idName;
  else if (finding.controlId != 0) control += " " + std::to_string(finding.controlId);

  std::string item;
  // Not being measured outranks the severity, so a built-in text of an unregistered class is
  // styled as unmeasured and still gets its "(built-in text)" mark below.
  std::string cls = !finding.measured ? "unmeasured" : finding.severity == FitSeverity::kNote ? "note" : "warning";
  item += "<li class=\"" + cls + "\">";
  item += "<q class=\"text\" dir=\"auto\">" + Escaped(finding.shown) + "</q> ";
  // Lines are compared before widths: a text wrapped to 3 lines in a control that holds 2 is
  // reported as "needs 3 lines", whatever its widths are. The width wording is what remains when
  // the lines suffice.
  if (!finding.measured) {
    item += "<span class=\"measure\">not measured: its " + Escaped(control) + " is of a class that is not registered</span>";
  } else if (finding.neededLines > finding.availableLines) {
    item += "<span class=\"measure\">needs " + Plural(static_cast<size_t>(finding.neededLines), "line", "lines") +
            ", its " + Escaped(control) + " holds " + std::to_string(finding.availableLines) + "</span>";
  } else {
    item += "<span class=\"measure\">needs " + std::to_string(finding.neededWidth) + " px, its " + Escaped(control) +
            " has " + std::to_string(finding.availableWidth) + " px</span>";
  }
  if (finding.severity == FitSeverity::kNote) item += " <span class=\"built-in\">(built-in text)</span>";
  else if (!finding.builtIn.empty() && finding.builtIn != finding.shown)
    item += " <span class=\"built-in\">for <q dir=\"auto\">" + Escaped(finding.builtIn) + "</q></span>";
  if (!finding.languagePlace.empty() || !finding.scriptPlace.empty()) {
    item += "<br><span class=\"places\">";
    if (!finding.languagePlace.empty()) item += "<code class=\"language-place\">" + Escaped(finding.languagePlace) + "</code>";
    if (!finding.languagePlace.empty() && !finding.scriptPlace.empty()) item += " · ";
    if (!finding.scriptPlace.empty()) item += "<code class=\"script-place\">" + Escaped(finding.scriptPlace) + "</code>";
    item += "</span>";
  }
  item += "</li>\n";
  return item;
}

std::string Cell(const CSheetCell& sheetCell, const std::string& rowTitle) {
  const CFitRun* run = sheetCell.run;
  if (run == nullptr) return "<td class=\"absent\">not run</td>\n";
  size_t fitting = 0;
  std::vector<const CFitFinding*> listed;
  for (const CFitFinding& finding : run->findings) {
    // Both sides are -1 for the plain picture, so the plain cell lists just the findings that
    // belong to no page.
    if (finding.page != sheetCell.page) continue;
    if (finding.measured && finding.fits) ++fitting;
    else listed.push_back(&finding);
  }
  // The index needs no check here because ContactSheetHtml makes a page's cell from the same run
  // whose pages it indexes.
  const std::wstring& picture =
      sheetCell.page < 0 ? run->picture : run->pages[static_cast<size_t>(sheetCell.page)].picture;
  std::string cell = "<td" + std::string(run->rightToLeft ? " class=\"rtl\"" : "") + "><figure>\n";
  if (!picture.empty()) {
    cell += "<a href=\"" + RelativeUrl(picture) + "\"><img src=\"" + RelativeUrl(picture) + "\" alt=\"" +
            Escaped(rowTitle + " in " + run->language) + "\"></a>\n";
  } else {
    cell += "<p class=\"no-picture\">no picture</p>\n";
  }
  std::string caption;
  if (run->rightToLeft) {
    caption += "<p class=\"direction\">right to left";
    if (!run->rtlReason.empty()) caption += " (" + Escaped(run->rtlReason) + ")";
    caption += "</p>";
  }
  // A menu run without findings gets no summary, because "every text fits" would claim a
  // measurement that was not made.
  if (!run->isMenu || !run->findings.empty()) {
    // Unmeasured texts are listed but not counted as problems. With two texts that do not fit, one
    // unmeasured and five that fit, the summary reads "2 texts do not fit, 5 fit" above a list of
    // three.
    size_t problems = 0;
    for (const CFitFinding* finding : listed) problems += finding->measured && !finding->fits;
    caption += "<p class=\"summary\">" + (problems == 0 ? std::string("every text fits")
                                                      : Plural(problems, "text does not fit", "texts do not fit")) +
            (fitting > 0 ? ", " + Plural(fitting, "fits", "fit") : std::string()) + "</p>";
  }
  if (!listed.empty()) {
    caption += "\n<ol class=\"findings\">\n";
    for (const CFitFinding* finding : listed) caption += FindingItem(*finding);
    caption += "</ol>";
  }
  if (!caption.empty()) cell += "<figcaption>" + caption + "</figcaption>\n";
  cell += "</figure></td>\n";
  return cell;
}

// The class names here must match those written by FindingItem, Cell and ContactSheetHtml. The
// text goes into the style element as it is, without escaping.
const char kStyle[] =
    "body{font-family:sans-serif;margin:1em;color:#222}"
    "table{border-collapse:collapse}"
    "th,td{border:1px solid #bbb;padding:.5em;vertical-align:top;text-align:left}"
    "thead th{background:#eee;position:sticky;top:0}"
    "tbody th{background:#f6f6f6;white-space:nowrap}"
    "figure{margin:0}"
    "img{display:block;max-width:100%;border:1px solid #ddd}"
    "figcaption{max-width:36em;font-size:90%}"
    "ol.findings{padding-left:1.5em;margin:.3em 0}"
    "li.warning{color:#b00}li.note{color:#a60}li.unmeasured{color:#555}"
    "li{margin-bottom:.3em}"
    "td.absent,.no-picture{color:#888;font-style:italic}"
    ".page-name{font-style:italic}"
    ".legend .warning{border:2px solid #f00;padding:0 .3em}.legend .note{border:2px solid #ff8c00;padding:0 .3em}";

}  // namespace

std::string ContactSheetHtml(const std::vector<CFitRun>& runs) {
  std::vector<std::string> languages;
  std::vector<CSheetRow> rows;
  // While rows are being added, rowKeys[i] is the key of rows[i]. The sort below moves the rows
  // but leaves this list in first-seen order, which its comparison relies on.
  std::vector<std::tuple<bool, std::wstring, int64_t, int>> rowKeys;
  // Enters a run's picture in the table, adding the row if its key is new. A page of -1 stands for
  // the plain picture, whose key has 0 for both tab control and number.
  const auto place = [&](const CFitRun& run, size_t column, int page) {
    int64_t tab = page < 0 ? 0 : run.pages[static_cast<size_t>(page)].tabControlId;
    int number = page < 0 ? 0 : run.pages[static_cast<size_t>(page)].number;
    size_t row = PlaceOf(rowKeys, std::make_tuple(run.isMenu, run.resourceName, tab, number));
    // PlaceOf has just appended the key if it was new, so its index equals the row count exactly
    // when the row does not exist yet. Each new key must get its row here, or the two lists fall
    // out of step.
    if (row == rows.size()) {
      CSheetRow added;
      added.isMenu = run.isMenu;
      added.resourceName = run.resourceName;
      added.tabControlId = tab;
      added.pageNumber = number;
      if (page >= 0) added.pageTitle = run.pages[static_cast<size_t>(page)].title;
      rows.push_back(added);
    }
    // Any run of the row may supply the script name; the first that is not empty stays.
    if (rows[row].scriptName.empty()) rows[row].scriptName = run.scriptName;
    // The number of languages is not known yet, so a row grows only as far as the column in hand
    // and is padded when it is printed.
    if (rows[row].cells.size() <= column) rows[row].cells.resize(column + 1);
    // The first run for a cell keeps it; a later one for the same row and language does not
    // replace it.
    if (rows[row].cells[column].run == nullptr) rows[row].cells[column] = {&run, page};
  };
  for (const CFitRun& run : runs) {
    size_t column = PlaceOf(languages, run.language);
    place(run, column, -1);
    for (size_t p = 0; p < run.pages.size(); ++p) place(run, column, static_cast<int>(p));
  }
  // A dialog's pages right after the dialog, in the order they came.
  std::stable_sort(rows.begin(), rows.end(), [&rowKeys](const CSheetRow& a, const CSheetRow& b) {
    // Ranks a row by the first key with its menu flag and resource name, so a dialog and its pages
    // rank alike. If the keys came as A, B, A page 1, the ranks are 0, 1, 0, and the stable sort
    // gives A, A page 1, B.
    const auto first = [&rowKeys](const CSheetRow& row) {
      for (size_t i = 0; i < rowKeys.size(); ++i)
        if (std::get<0>(rowKeys[i]) == row.isMenu && std::get<1>(rowKeys[i]) == row.resourceName) return i;
      return rowKeys.size();
    };
    return first(a) < first(b);
  });
  size_t dialogs = 0;
  size_t problems = 0;
  // Page rows are left out: a dialog with two pages has three rows but counts once.
  for (const CSheetRow& row : rows) dialogs += !row.isMenu && row.pageNumber == 0;
  for (const CFitRun& run : runs)
    for (const CFitFinding& finding : run.findings) problems += finding.measured && !finding.fits;

  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>tolka2-fit: " + Plural(dialogs, "dialog", "dialogs") + " in " +
      Plural(languages.size(), "language", "languages") + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  page += "<h1>tolka2-fit</h1>\n<p class=\"legend\">" + Plural(dialogs, "dialog", "dialogs") + " and " +
          Plural(static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const CSheetRow& r) { return r.isMenu; })),
                 "menu", "menus") + " in " + Plural(languages.size(), "language", "languages") +
          ": " + (problems == 0 ? std::string("every text fits") : Plural(problems, "text does not fit", "texts do not fit")) +
          ". Outlined in the pictures: <span class=\"warning\">a translation that does not fit</span> "
          "<span class=\"note\">a built-in text that does not fit</span>.</p>\n";
  page += "<table id=\"contact-sheet\">\n<thead>\n<tr><th scope=\"col\">Dialog or menu</th>";
  for (const std::string& language : languages) page += "<th scope=\"col\">" + Escaped(language) + "</th>";
  page += "</tr>\n</thead>\n<tbody>\n";
  for (CSheetRow& row : rows) {
    // Gives every row a cell under each language heading; the added cells have no run.
    row.cells.resize(languages.size());
    // Unescaped on purpose, since Cell escapes it for the image's alt text. A page's title reads
    // like "dialog IDD_SETTINGS, page 2: Advanced".
    std::string title = std::string(row.isMenu ? "menu " : "dialog ") +
                        (row.scriptName.empty() ? Utf8(row.resourceName) : row.scriptName);
    std::string pageName;
    if (row.pageNumber > 0) {
      pageName = "page " + std::to_string(row.pageNumber);
      if (!row.pageTitle.empty()) pageName += ": " + Utf8(row.pageTitle);
      title += ", " + pageName;
    }
    page += std::string("<tr") + (row.pageNumber > 0 ? " class=\"page\"" : "") + ">\n<th scope=\"row\">" +
            Escaped(row.isMenu ? "menu" : "dialog") + "<br>";
    if (!row.scriptName.empty()) page += "<strong>" + Escaped(row.scriptName) + "</strong><br>";
    if (row.pageNumber > 0) page += "<span class=\"page-name\">" + Escaped(pageName) + "</span><br>";
    // The sort has put the pages next to their dialog, but the search covers all rows and does not
    // depend on that.
    const bool hasPages = std::any_of(rows.begin(), rows.end(), [&row](const CSheetRow& other) {
      return other.pageNumber > 0 && other.isMenu == row.isMenu && other.resourceName == row.resourceName;
    });
    if (row.pageNumber == 0 && hasPages) page += "<span class=\"page-name\">every page at once</span><br>";
    page += "<code>" + Escaped(row.resourceName) + "</code></th>\n";
    for (const CSheetCell& cell : row.cells) page += Cell(cell, title);
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n</body>\n</html>\n";
  return page;
}

// The image links are relative, so `folder` has to be the one the pictures were written to.
bool WriteContactSheet(const std::wstring& folder, const std::vector<CFitRun>& runs, std::string& error) {
  if (!MakeFolder(folder, error)) return false;
  return WriteWholeFile(JoinPath(folder, L"index.html"), ContactSheetHtml(runs), error);
}

}  // namespace tkfit
