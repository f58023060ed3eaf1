// tolka2-fit's pictures: a PNG of every dialog and menu in every language,
// the texts that do not fit outlined, and the contact sheet (index.html)
// that shows them all, a row per dialog or menu and a column per language.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "fit_results.h"
#include "tab_pages.h"

namespace tkfit {

// All three run on the thread that made the dialogs (they show, paint and
// pump the messages of the windows they picture), on a display: under Wine
// without one, in xvfb-run. Under Wine with no window manager, putting a
// shown dialog back out of sight (or destroying it) takes Wine about two
// seconds, waiting for a window manager to answer.

// Writes a PNG of `dialog` (created hidden, translated, mirrored where its
// language is right to left and measured) into `folder`, made if missing,
// and sets `run.picture` to its file name there. Each finding that was
// measured and does not fit is outlined: a 2-pixel rectangle along the
// inside of its controlRect (red for a warning, orange for a note). The
// dialog is shown for the picture and is hidden again after, where it was.
// The picture is the dialog's window; where a window manager draws the
// frame instead (an X window manager, under Wine) and the window's own
// frame pixels stay black, it is the client area alone.
// False with the reason in `error` (run.picture then left empty).
bool WriteDialogPicture(HWND dialog, CFitRun& run, const std::wstring& folder, std::string& error);

// As WriteDialogPicture, and for each of `pages` whose tab control the
// dialog has, with a tab item of its number, one more picture while the
// dialog is shown: that tab selected, the page's controls shown and the
// other pages' of that tab control hidden (the controls no page names
// stay as they are), all put back after. run.pages lists them, in the
// order of the tab items; each finding whose control is on a page is
// outlined on that page's picture alone (finding.page), the others on
// the plain picture.
bool WriteDialogPictures(HWND dialog, CFitRun& run, const std::vector<CTabPage>& pages, const std::wstring& folder,
                         std::string& error);

// One language for the menus: what the runs are labelled with, and how a
// menu is translated (empty: the built-in texts are pictured).
struct CMenuLanguage {
  std::string language;  // as CFitRun::language
  bool rightToLeft = false;
  std::string rtlReason;
  std::function<bool(HMENU menu, std::string& error)> translate;
};

// For every menu resource of `module` (loaded as a data file will do): the
// menu loaded, translated, set as the bar of a window of its own (mirrored
// when right to left), and pictured once with each of its pop-up menus
// open, side by side in one PNG. A run for each menu, in the module's
// order; a menu that could not be pictured has an empty picture and its
// reason in `problems`.
std::vector<CFitRun> WriteMenuPictures(HMODULE module, const CMenuLanguage& language, const std::wstring& folder,
                                       std::vector<std::string>& problems);

// Writes `folder`\index.html: one table, a row per dialog or menu (in the
// order the runs first name them; a dialog's tab pages each in a row of
// its own after the dialog's), a column per language (likewise), each
// cell the run's picture with its findings listed under it (a page's
// under the page's picture, the others under the plain one).
bool WriteContactSheet(const std::wstring& folder, const std::vector<CFitRun>& runs, std::string& error);

// The page itself, as WriteContactSheet writes it.
std::string ContactSheetHtml(const std::vector<CFitRun>& runs);

}  // namespace tkfit
