#include "menu_translation.h"

#include <cstdint>
#include <cstring>

#include "../registry/dictionary_table.h"
#include "../translate/translate_string.h"

namespace tk {
namespace {

// Per level: item texts are read into 1024 units and cut to 1023.
constexpr int32_t kItemTextSize = 1024;

}  // namespace

int TranslateMenuItems(const CWindowApi& api, CDictionary* dictionary, HMENU menu) noexcept {
  if (!api.IsMenu(menu)) return 0;
  int count = api.GetMenuItemCount(menu);
  if (count <= 0) return 1;

  // Item texts are read as UTF-16, so that a character outside the ANSI
  // code page is looked up as itself.
  WCHAR itemText[kItemTextSize];
  WCHAR wideText[kItemTextSize];
  for (int i = 0; i < count; ++i) {
    const UINT position = static_cast<UINT>(i);
    // The string itself, not the item's type: a string item that also shows
    // a bitmap reports its text this way, where an item-type read reports
    // the bitmap and writes nothing into the buffer.
    MENUITEMINFOW reading{};
    reading.cbSize = sizeof(reading);
    reading.fMask = MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
    reading.dwTypeData = itemText;
    reading.cch = kItemTextSize;
    // Only what this read writes is looked up, never an earlier item's text.
    std::memset(itemText, 0, sizeof(itemText));
    // An item that cannot be read is neither looked up nor entered.
    if (!api.GetMenuItemInfoW(menu, position, TRUE, &reading)) continue;

    // Separators and owner-drawn items show no text of the menu's own.
    const bool shown = (reading.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) == 0;
    if (shown && reading.cch != 0 && reading.dwTypeData == itemText) {
      // A text as long as the buffer comes back without a terminator.
      itemText[kItemTextSize - 1] = 0;
      if (itemText[0] != 0 && TranslateWideString(*dictionary, wideText, kItemTextSize, itemText, 0) > 0) {
        // Only the text: the item keeps its type flags and its bitmap.
        MENUITEMINFOW writing{};
        writing.cbSize = sizeof(writing);
        writing.fMask = MIIM_STRING;
        writing.dwTypeData = wideText;
        api.SetMenuItemInfoW(menu, position, TRUE, &writing);
      }
    }
    if (reading.hSubMenu != nullptr) TranslateMenuItems(api, dictionary, reading.hSubMenu);
  }
  return 1;
}

int TranslateMenuItems(CDictionary* dictionary, HMENU menu) noexcept {
  const CWindowApi* api = WindowApi();
  return api != nullptr ? TranslateMenuItems(*api, dictionary, menu) : 0;
}

int TranslateMenu(int index, HMENU menu) noexcept {
  CDictionaryPin dictionary = Registry().GetDictionary(index);
  if (!dictionary) return 0;
  return TranslateMenuItems(dictionary.get(), menu);
}

}  // namespace tk
