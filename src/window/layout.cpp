#include "layout.h"

#include "window_api.h"

namespace tk {
namespace {

// The direction rule for one style bit: a set bit stays only for flag 1, a
// clear bit stays only for flag 0; any other flag turns it over. Returns
// true with the new style in `updated` when the style changes.
bool ApplyDirection(LONG style, LONG bit, LPARAM flag, LONG& updated) noexcept {
  const bool set = (style & bit) != 0;
  if (set ? flag == 1 : flag == 0) return false;
  updated = style ^ bit;
  return true;
}

LONG ExtendedStyle(const CWindowApi& api, HWND window) noexcept {
  return api.GetWindowLongW(window, GWL_EXSTYLE);
}

// Moves `child` to the mirror image of its place in its parent's client
// area: its distance from one side becomes its distance from the other.
void MirrorPosition(const CWindowApi& api, HWND child) noexcept {
  HWND parent = api.GetParent(child);
  if (!api.IsWindow(parent)) return;
  RECT client{};
  RECT place{};
  api.GetClientRect(parent, &client);
  api.GetWindowRect(child, &place);
  api.MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  api.MoveWindow(child, client.right - place.right, place.top, place.right - place.left,
                 place.bottom - place.top, FALSE);
}

}  // namespace

BOOL CALLBACK LayoutChildProc(HWND child, LPARAM flag) noexcept {
  const CWindowApi* api = WindowApi();
  if (api == nullptr) return TRUE;
  LONG style = 0;
  if (!ApplyDirection(ExtendedStyle(*api, child), WS_EX_LAYOUTRTL, flag, style)) return TRUE;
  // The reading order turns over with the layout, whatever the flag.
  style ^= WS_EX_RTLREADING;
  api->SetWindowLongW(child, GWL_EXSTYLE, style);
  MirrorPosition(*api, child);
  return TRUE;
}

BOOL CALLBACK TextDirectionChildProc(HWND child, LPARAM flag) noexcept {
  const CWindowApi* api = WindowApi();
  if (api == nullptr) return TRUE;
  LONG style = 0;
  if (ApplyDirection(ExtendedStyle(*api, child), WS_EX_RTLREADING, flag, style))
    api->SetWindowLongW(child, GWL_EXSTYLE, style);
  return TRUE;
}

namespace {

int SwitchTree(HWND window, int flag, LONG bit, WNDENUMPROC childProc) noexcept {
  const CWindowApi* api = WindowApi();
  if (api == nullptr || !api->IsWindow(window)) return 0;
  const LPARAM widened = flag;
  LONG style = 0;
  // A window that keeps its state leaves its descendants as they are.
  if (!ApplyDirection(ExtendedStyle(*api, window), bit, widened, style)) return 1;
  api->SetWindowLongW(window, GWL_EXSTYLE, style);
  api->EnumChildWindows(window, childProc, widened);
  return 1;
}

}  // namespace

int SetDialogLayout(HWND window, int flag) noexcept {
  return SwitchTree(window, flag, WS_EX_LAYOUTRTL, LayoutChildProc);
}

int SetTextDirection(HWND window, int flag) noexcept {
  return SwitchTree(window, flag, WS_EX_RTLREADING, TextDirectionChildProc);
}

}  // namespace tk
