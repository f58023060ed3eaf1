/*
 * Looks up the tab controls and controls of the listed pages in real dialogs and adds up what was
 * found: a flag once set stays set over later dialogs. The record of use is indexed like the page
 * list, which it refers to without copying, so that list must outlive it and keep its size.
 */
#include "tab_pages.h"

#include <commctrl.h>

#include <algorithm>

namespace tkfit {

HWND TabControlOf(HWND dialog, int64_t id) {
  HWND control = GetDlgItem(dialog, static_cast<int>(id));
  if (control == nullptr || GetParent(control) != dialog) return nullptr;
  wchar_t name[64] = L"";
  GetClassNameW(control, name, 64);
  return lstrcmpiW(name, WC_TABCONTROLW) == 0 ? control : nullptr;
}

bool HasControlId(const std::vector<int64_t>& ids, int64_t id) {
  // Only the low 32 bits count, so -1 and 4294967295 are the same id.
  return std::any_of(ids.begin(), ids.end(),
                     [id](int64_t listed) { return static_cast<uint32_t>(listed) == static_cast<uint32_t>(id); });
}

CTabPageUse::CTabPageUse(const std::vector<CTabPage>& pages) : pages_(pages), use_(pages.size()) {
  for (size_t p = 0; p < pages.size(); ++p) use_[p].controlFound.assign(pages[p].controlIds.size(), false);
}

void CTabPageUse::Note(HWND dialog) {
  for (size_t p = 0; p < pages_.size(); ++p) {
    HWND tab = TabControlOf(dialog, pages_[p].tabControlId);
    // A page's controls are looked for only in dialogs that have its tab control.
    if (tab == nullptr) continue;
    CUse& use = use_[p];
    use.tabFound = true;
    int items = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    use.mostItems = std::max(use.mostItems, items);
    if (pages_[p].number <= items) use.itemFound = true;
    for (size_t c = 0; c < pages_[p].controlIds.size(); ++c) {
      HWND control = GetDlgItem(dialog, static_cast<int>(pages_[p].controlIds[c]));
      if (control != nullptr && GetParent(control) == dialog) use.controlFound[c] = true;
    }
  }
}

}  // namespace tkfit
