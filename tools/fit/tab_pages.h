// The pages of a tab control as the program shows them (--page): the
// controls of each page, all in the one dialog, the other pages' hidden
// while one page's tab is selected.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace tkfit {

struct CTabPage {
  int64_t tabControlId = 0;
  int number = 0;  // the page's tab item, from 1
  std::vector<int64_t> controlIds;
};

// The tab control of `dialog` (a direct child) of that id, or null when
// there is none or the control of that id is not a tab control.
HWND TabControlOf(HWND dialog, int64_t id);

// Whether `id` is one of `ids`, compared as a dialog compares control ids.
bool HasControlId(const std::vector<int64_t>& ids, int64_t id);

// What the dialogs had of each page: its tab control, its tab item and
// each of its controls, for the warnings about the ones that name nothing.
class CTabPageUse {
 public:
  explicit CTabPageUse(const std::vector<CTabPage>& pages);
  // A dialog as measured, its tab items inserted.
  void Note(HWND dialog);
  bool TabFound(size_t page) const { return use_[page].tabFound; }
  bool ItemFound(size_t page) const { return use_[page].itemFound; }
  // The most items a tab control of the page's id had.
  int MostItems(size_t page) const { return use_[page].mostItems; }
  bool ControlFound(size_t page, size_t control) const { return use_[page].controlFound[control]; }

 private:
  struct CUse {
    bool tabFound = false;
    bool itemFound = false;
    int mostItems = 0;
    std::vector<bool> controlFound;
  };
  const std::vector<CTabPage>& pages_;
  std::vector<CUse> use_;
};

}  // namespace tkfit
