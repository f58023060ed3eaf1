# Window translation and layout, built into the Windows DLL only.
set(tolka2_window_sources
  window/dialog_translation.cpp
  window/exports.cpp
  window/layout.cpp
  window/menu_translation.cpp
  window/window_api.cpp
)
