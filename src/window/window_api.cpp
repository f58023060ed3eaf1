#include "window_api.h"

#include <atomic>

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
  CWindowApi api;
  bool complete;

  // Fills `api` from user32.dll; `complete` says whether every function was
  // found. user32 stays loaded only then.
  void BindAll() noexcept {
    complete = false;
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    if (user32 == nullptr) return;
    complete = Bind(user32, "IsWindow", api.IsWindow) &&
               Bind(user32, "GetWindowTextW", api.GetWindowTextW) &&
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
               Bind(user32, "GetMenuItemInfoW", api.GetMenuItemInfoW) &&
               Bind(user32, "SetMenuItemInfoW", api.SetMenuItemInfoW) &&
               Bind(user32, "GetWindowThreadProcessId", api.GetWindowThreadProcessId);
    if (!complete) FreeLibrary(user32);
  }
};

enum BindState : int { kUnbound, kBinding, kBound };

// Zero-initialised storage: nothing runs at library load, and binding takes
// no lock object or guard of a local static that would first have to be
// allocated, so the first window call works when memory is exhausted.
CBoundApi g_bound;
std::atomic<int> g_bindState{kUnbound};

}  // namespace

const CWindowApi* WindowApi() noexcept {
  int state = g_bindState.load(std::memory_order_acquire);
  while (state != kBound) {
    if (state == kBinding) {
      // Another thread is binding: wait for it to finish.
      SwitchToThread();
      state = g_bindState.load(std::memory_order_acquire);
      continue;
    }
    if (!g_bindState.compare_exchange_weak(state, kBinding, std::memory_order_acquire)) continue;
    g_bound.BindAll();
    // A failed binding is tried again by the next call.
    state = g_bound.complete ? kBound : kUnbound;
    g_bindState.store(state, std::memory_order_release);
    if (state != kBound) return nullptr;
  }
  return &g_bound.api;
}

}  // namespace tk
