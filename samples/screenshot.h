// Saves what the screen shows of a window as a 24-bit BMP file.
#pragma once

#include <windows.h>

bool SaveScreenPicture(const RECT& area, const wchar_t* path);
bool SaveWindowPicture(HWND window, const wchar_t* path);

// Opens the menu bar's item at `position` by its mnemonic, as Alt and the
// letter would, and saves the window together with the open menu.
bool SaveOpenMenuPicture(HWND window, int position, const wchar_t* path);
