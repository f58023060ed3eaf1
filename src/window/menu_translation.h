// Translation of a menu's item texts in place, submenus included.
#pragma once

#include "../dictionary/dictionary.h"
#include "../platform/kernel.h"
#include "window_api.h"

namespace tk {

// Translates the items of `menu` and, through itself, of its submenus with
// the given window-manager functions. 0 when `menu` is not a menu, else 1.
int TranslateMenuItems(const CWindowApi& api, CDictionary* dictionary, HMENU menu) noexcept;

// As above with the bound functions; 0 when they cannot be bound.
int TranslateMenuItems(CDictionary* dictionary, HMENU menu) noexcept;

// The body of tkTranslateMenuW: 0 when `index` names no language, else the
// walk's result.
int TranslateMenu(int index, HMENU menu) noexcept;

}  // namespace tk
