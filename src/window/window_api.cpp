#include "window_api.h"

namespace tk {
namespace {

template <class Function>
bool Bind(HMODULE module, const char* name, Function& function) noexcept {
  FARPROC address = GetProcAddress(module, name);
  // Through the generic function type, which converts to any other.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return address != nullptr;
}

struct CBoundApi {
  CWindowApi api{};
  bool complete = false;

  CBoundApi() noexcept {
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    if (user32 == nullptr) return;
    complete = Bind(user32, "IsWindow", api.IsWindow) &&
               Bind(user32, "GetWindowTextA", api.GetWindowTextA) &&
               Bind(user32, "SetWindowTextW", api.SetWindowTextW) &&
               Bind(user32, "GetClassNameA", api.GetClassNameA) &&
               Bind(user32, "EnumChildWindows", api.EnumChildWindows) &&
               Bind(user32, "SendMessageW", api.SendMessageW) &&
               Bind(user32, "GetWindowLongW", api.GetWindowLongW) &&
               Bind(user32, "SetWindowLongW", api.SetWindowLongW) &&
               Bind(user32, "GetParent", api.GetParent) &&
               Bind(user32, "GetClientRect", api.GetClientRect) &&
               Bind(user32, "GetWindowRect", api.GetWindowRect) &&
               Bind(user32, "MapWindowPoints", api.MapWindowPoints) &&
               Bind(user32, "MoveWindow", api.MoveWindow) &&
               Bind(user32, "IsMenu", api.IsMenu) &&
               Bind(user32, "GetMenuItemCount", api.GetMenuItemCount) &&
               Bind(user32, "GetMenuItemInfoA", api.GetMenuItemInfoA) &&
               Bind(user32, "SetMenuItemInfoW", api.SetMenuItemInfoW) &&
               Bind(user32, "GetWindowThreadProcessId", api.GetWindowThreadProcessId);
    if (!complete) FreeLibrary(user32);
  }
};

}  // namespace

const CWindowApi* WindowApi() noexcept {
  // Initialised once; threads arriving meanwhile wait for it.
  static const CBoundApi bound;
  return bound.complete ? &bound.api : nullptr;
}

}  // namespace tk
