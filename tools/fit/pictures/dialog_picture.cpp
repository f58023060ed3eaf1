#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "fit_pictures.h"
#include "outline.h"
#include "picture_files.h"
#include "window_capture.h"

namespace tkfit {
namespace {

// A control's rectangle in the dialog's client coordinates (mirrored where
// the dialog is), as a rectangle of the dialog's picture.
RECT PictureArea(HWND dialog, const RECT& windowRect, const RECT& clientArea) {
  RECT area = clientArea;
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&area), 2);
  if (area.left > area.right) std::swap(area.left, area.right);
  if (area.top > area.bottom) std::swap(area.top, area.bottom);
  OffsetRect(&area, -windowRect.left, -windowRect.top);
  return area;
}

// The client area's rectangle in the window's picture.
RECT ClientArea(HWND dialog, const RECT& windowRect) {
  RECT client;
  GetClientRect(dialog, &client);
  return PictureArea(dialog, windowRect, client);
}

// Where a window manager, not the window, draws the frame (Wine's windows
// that an X window manager decorates), the window's own pixels there stay
// black and the picture shows the client area alone. Returns the corner of
// what is kept, in the window's picture.
POINT CropUndrawnFrame(CRgbImage& image, const RECT& client) {
  RECT kept = {std::max<LONG>(client.left, 0), std::max<LONG>(client.top, 0),
               std::min<LONG>(client.right, image.width), std::min<LONG>(client.bottom, image.height)};
  if (kept.right <= kept.left || kept.bottom <= kept.top) return {0, 0};
  if (kept.left == 0 && kept.top == 0 && kept.right == image.width && kept.bottom == image.height) return {0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (x >= kept.left && x < kept.right && y >= kept.top && y < kept.bottom) continue;
      const uint8_t* pixel = image.At(x, y);
      if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) return {0, 0};
    }
  }
  CRgbImage cropped(kept.right - kept.left, kept.bottom - kept.top);
  for (int y = 0; y < cropped.height; ++y) {
    const uint8_t* row = image.At(kept.left, kept.top + y);
    std::copy(row, row + static_cast<size_t>(cropped.width) * 3, cropped.At(0, y));
  }
  image = std::move(cropped);
  return {kept.left, kept.top};
}

std::wstring TabItemText(HWND tab, int item) {
  wchar_t text[256] = L"";
  TCITEMW tabItem = {};
  tabItem.mask = TCIF_TEXT;
  tabItem.pszText = text;
  tabItem.cchTextMax = 256;
  if (tab == nullptr || !SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&tabItem)))
    return L"";
  return tabItem.pszText != nullptr ? tabItem.pszText : L"";
}

// The dialog as each of its pictures shows it: state 0 as it was made,
// state 1 + i with the tab of page i selected, its controls shown and the
// other pages' of that tab control hidden. What it changed is put back
// by Restore, or when it ends.
class CPageStates {
 public:
  CPageStates(HWND dialog, const std::vector<CTabPage>& pages) {
    for (const CTabPage& page : pages) {
      HWND tab = TabControlOf(dialog, page.tabControlId);
      if (tab == nullptr || page.number > SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) continue;
      pages_.push_back(&page);
      if (std::none_of(tabs_.begin(), tabs_.end(), [tab](const CTab& t) { return t.window == tab; }))
        tabs_.push_back({tab, static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0))});
      for (int64_t id : page.controlIds) {
        HWND control = GetDlgItem(dialog, static_cast<int>(id));
        if (control == nullptr || GetParent(control) != dialog) continue;
        if (std::none_of(controls_.begin(), controls_.end(), [control](const CControl& c) { return c.window == control; }))
          controls_.push_back({control, tab, (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0});
      }
    }
    // In the order of the tab items, a tab control's pages together.
    std::stable_sort(pages_.begin(), pages_.end(), [](const CTabPage* a, const CTabPage* b) {
      return a->tabControlId != b->tabControlId ? a->tabControlId < b->tabControlId : a->number < b->number;
    });
  }
  CPageStates(const CPageStates&) = delete;
  CPageStates& operator=(const CPageStates&) = delete;
  ~CPageStates() { Restore(); }

  const std::vector<const CTabPage*>& pages() const { return pages_; }

  void Show(size_t state) {
    Restore();
    if (state == 0 || state > pages_.size()) return;
    const CTabPage& page = *pages_[state - 1];
    HWND tab = nullptr;
    for (const CTab& t : tabs_)
      if (static_cast<uint32_t>(GetDlgCtrlID(t.window)) == static_cast<uint32_t>(page.tabControlId)) tab = t.window;
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(page.number - 1), 0);
    for (const CControl& control : controls_) {
      if (control.tab != tab) continue;
      bool on = HasControlId(page.controlIds, GetDlgCtrlID(control.window));
      ShowWindow(control.window, on ? SW_SHOWNA : SW_HIDE);
    }
    changed_ = true;
  }

  void Restore() {
    if (!changed_) return;
    for (const CTab& tab : tabs_) SendMessageW(tab.window, TCM_SETCURSEL, static_cast<WPARAM>(tab.selected), 0);
    for (const CControl& control : controls_) ShowWindow(control.window, control.visible ? SW_SHOWNA : SW_HIDE);
    changed_ = false;
  }

 private:
  struct CTab {
    HWND window;
    int selected;
  };
  struct CControl {
    HWND window;
    HWND tab;  // the tab control of the page it is on
    bool visible;
  };
  std::vector<const CTabPage*> pages_;
  std::vector<CTab> tabs_;
  std::vector<CControl> controls_;
  bool changed_ = false;
};

}  // namespace

bool WriteDialogPicture(HWND dialog, CFitRun& run, const std::wstring& folder, std::string& error) {
  return WriteDialogPictures(dialog, run, {}, folder, error);
}

bool WriteDialogPictures(HWND dialog, CFitRun& run, const std::vector<CTabPage>& pages, const std::wstring& folder,
                         std::string& error) {
  run.picture.clear();
  run.pages.clear();
  for (CFitFinding& finding : run.findings) finding.page = -1;
  if (!IsWindow(dialog)) {
    error = "the dialog is not a window";
    return false;
  }
  if (!MakeFolder(folder, error)) return false;

  CPageStates states(dialog, pages);
  for (const CTabPage* page : states.pages()) {
    CPagePicture picture;
    picture.tabControlId = page->tabControlId;
    picture.number = page->number;
    picture.title = TabItemText(TabControlOf(dialog, page->tabControlId), page->number - 1);
    run.pages.push_back(picture);
  }
  for (CFitFinding& finding : run.findings) {
    for (size_t p = 0; p < states.pages().size() && finding.page < 0; ++p)
      if (HasControlId(states.pages()[p]->controlIds, finding.controlId)) finding.page = static_cast<int>(p);
  }

  // Where the outlines go, read while the dialog is where it was made:
  // for each picture (the plain one first, then a page's each), those of
  // its controls.
  RECT windowRect;
  GetWindowRect(dialog, &windowRect);
  const size_t count = 1 + run.pages.size();
  std::vector<std::vector<RECT>> notes(count), warnings(count);
  for (const CFitFinding& finding : run.findings) {
    if (!finding.measured || finding.fits) continue;
    auto& outlines = finding.severity == FitSeverity::kNote ? notes : warnings;
    outlines[static_cast<size_t>(finding.page + 1)].push_back(PictureArea(dialog, windowRect, finding.controlRect));
  }

  const RECT client = ClientArea(dialog, windowRect);

  std::vector<CRgbImage> images;
  if (!CaptureWindowStates(dialog, count, [&states](size_t state) { states.Show(state); }, images, error))
    return false;
  states.Restore();
  for (size_t i = 0; i < count; ++i) {
    CRgbImage& image = images[i];
    const POINT corner = CropUndrawnFrame(image, client);
    for (auto* outlines : {&notes[i], &warnings[i]})
      for (RECT& area : *outlines) OffsetRect(&area, -corner.x, -corner.y);
    // A warning's outline is drawn over a note's.
    for (const RECT& area : notes[i]) DrawOutline(image, area, kNoteOutline);
    for (const RECT& area : warnings[i]) DrawOutline(image, area, kWarningOutline);

    std::string png;
    if (!EncodePng(image, png, error)) return false;
    std::wstring name = PictureFileName(run.resourceName, run.isMenu, run.language, i == 0 ? 0 : run.pages[i - 1].number);
    if (!WriteWholeFile(JoinPath(folder, name), png, error)) return false;
    (i == 0 ? run.picture : run.pages[i - 1].picture) = name;
  }
  return true;
}

}  // namespace tkfit
