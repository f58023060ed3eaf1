// The window-manager functions the window calls use, bound from user32.dll
// on first use so that loading the library and the string calls never load
// it.
#pragma once

#include "../platform/kernel.h"

namespace tk {

struct CWindowApi {
  decltype(&::IsWindow) IsWindow;
  decltype(&::GetWindowTextW) GetWindowTextW;
  decltype(&::SetWindowTextW) SetWindowTextW;
  decltype(&::GetClassNameA) GetClassNameA;
  decltype(&::EnumChildWindows) EnumChildWindows;
  decltype(&::SendMessageW) SendMessageW;
  decltype(&::GetWindowLongW) GetWindowLongW;
  decltype(&::SetWindowLongW) SetWindowLongW;
  decltype(&::GetParent) GetParent;
  decltype(&::GetClientRect) GetClientRect;
  decltype(&::GetWindowRect) GetWindowRect;
  decltype(&::MapWindowPoints) MapWindowPoints;
  decltype(&::MoveWindow) MoveWindow;
  decltype(&::IsMenu) IsMenu;
  decltype(&::GetMenuItemCount) GetMenuItemCount;
  decltype(&::GetMenuItemInfoW) GetMenuItemInfoW;
  decltype(&::SetMenuItemInfoW) SetMenuItemInfoW;
  decltype(&::GetWindowThreadProcessId) GetWindowThreadProcessId;
};

// The bound functions, or null when user32.dll or one of them cannot be
// had. The first call binds them, once, however many threads make it at the
// same time (the others wait for it), and allocates nothing to do so; a
// binding that failed is tried again by the next call. The module stays
// loaded for the rest of the process.
const CWindowApi* WindowApi() noexcept;

}  // namespace tk
