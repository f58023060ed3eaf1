// Right-to-left layout and reading order of a window and its descendants.
#pragma once

#include "../platform/kernel.h"

namespace tk {

// Enumeration callbacks; `flag` is the caller's direction flag widened
// with its sign. Both always continue.
BOOL CALLBACK LayoutChildProc(HWND child, LPARAM flag) noexcept;
BOOL CALLBACK TextDirectionChildProc(HWND child, LPARAM flag) noexcept;

// The bodies of tkSetDialogLayout and tkSetTextDirection: 0 when `window`
// is not a window or the window manager cannot be bound, else 1.
int SetDialogLayout(HWND window, int flag) noexcept;
int SetTextDirection(HWND window, int flag) noexcept;

}  // namespace tk
