# Window translation and layout, built into the Windows DLL only.
set(tolka2_window_sources
  window/exports.cpp
)
