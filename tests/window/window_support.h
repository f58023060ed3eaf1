// Real windows and menus for the window tests: dialogs from in-memory
// templates, superclasses, counters of text writes, and read-back helpers.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace tkwin {

// Registers the tab and link control classes once per process.
void InitControls();

// A dialog template built in memory, as hosts build them.
class DialogTemplate {
 public:
  DialogTemplate(const wchar_t* caption, DWORD style, DWORD exStyle, short cx, short cy);
  // Adds a control; positions and sizes are in dialog units.
  DialogTemplate& Add(const wchar_t* className, const wchar_t* text, WORD id, DWORD style, short x, short y,
                      short cx, short cy, DWORD exStyle = 0);
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void PutDword(DWORD value);
  void PutString(const wchar_t* text);
  void Align();
  std::vector<WORD> words_;
  size_t countAt_ = 0;
};

// A window destroyed with the object.
class ScopedWindow {
 public:
  explicit ScopedWindow(HWND window = nullptr) : window_(window) {}
  ~ScopedWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// A modeless dialog from `dialogTemplate`, a child of `parent` if given.
HWND CreateDialogFrom(const DialogTemplate& dialogTemplate, HWND parent = nullptr);

// Registers `name` as a copy of the class `base` (a superclass) once.
void RegisterSuperclass(const wchar_t* base, const wchar_t* name);

// A plain container window class for nesting child windows.
const wchar_t* PaneClass();

// Counts the text writes (WM_SETTEXT) and tab item writes (TCM_SETITEMW)
// a window receives while it is watched.
struct WriteCounts {
  int texts = 0;
  int tabItems = 0;
};
class WriteWatch {
 public:
  explicit WriteWatch(HWND window);
  ~WriteWatch();
  WriteWatch(const WriteWatch&) = delete;
  WriteWatch& operator=(const WriteWatch&) = delete;
  const WriteCounts& counts() const { return counts_; }

 private:
  HWND window_;
  WriteCounts counts_;
};

std::wstring WindowText(HWND window);
std::wstring TabItemText(HWND tab, int position);
void AddTabItem(HWND tab, const wchar_t* text);
LONG ExStyle(HWND window);
void SetExStyle(HWND window, LONG style);

// A window's rectangle in screen coordinates, and its parent's client area
// in screen coordinates, left edge below right edge whatever the layout.
RECT ScreenRect(HWND window);
RECT ClientScreenRect(HWND window);

// Readable UTF-16 text for failure messages.
std::string Narrow(const std::wstring& text);

}  // namespace tkwin
