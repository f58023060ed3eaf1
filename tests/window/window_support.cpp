/*
 * Builds hidden or visible windows for tests, records what is written to them and reads their
 * texts and rectangles back. A DialogTemplate collects 16-bit words in the layout Windows expects,
 * and CreateDialogFrom registers the common controls before handing those words to the system. A
 * WriteWatch then subclasses a window and counts write messages as they pass through. The readers
 * ask the window itself, so they show what a user would see.
 */
#include "window_support.h"

#include <algorithm>
#include <cstdio>

namespace tkwin {

void InitControls() {
  // The static initializer runs the registration on the first call only; its result is not
  // reported to callers.
  static const bool done = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)done;
}

// The words follow the DLGTEMPLATE header. The two DWORDs before the item count take four words,
// so countAt_ is 4, and Add raises that word for each control.
DialogTemplate::DialogTemplate(const wchar_t* caption, DWORD style, DWORD exStyle, short cx, short cy) {
  PutDword(style);
  PutDword(exStyle);
  countAt_ = words_.size();
  words_.push_back(0);  // item count
  words_.push_back(0);  // x
  words_.push_back(0);  // y
  words_.push_back(static_cast<WORD>(cx));
  words_.push_back(static_cast<WORD>(cy));
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the dialog class
  PutString(caption);
}

DialogTemplate& DialogTemplate::Add(const wchar_t* className, const wchar_t* text, WORD id, DWORD style, short x,
                                    short y, short cx, short cy, DWORD exStyle) {
  // Windows expects each item to start on a DWORD boundary. With the caption "?" the header is 11
  // words plus 2 for the text, 13 in all, so one zero word is added and the item starts at word
  // 14.
  Align();
  PutDword(style | WS_CHILD | WS_VISIBLE);
  PutDword(exStyle);
  for (short value : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(value));
  words_.push_back(id);
  PutString(className);
  PutString(text);
  words_.push_back(0);  // no creation data
  ++words_[countAt_];
  return *this;
}

void DialogTemplate::PutDword(DWORD value) {
  // Low word first, as a little-endian DWORD lies in memory.
  words_.push_back(LOWORD(value));
  words_.push_back(HIWORD(value));
}

void DialogTemplate::PutString(const wchar_t* text) {
  for (const wchar_t* p = text; *p != 0; ++p) words_.push_back(static_cast<WORD>(*p));
  words_.push_back(0);
}

void DialogTemplate::Align() {
  if (words_.size() % 2 != 0) words_.push_back(0);
}

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  // TRUE lets the system set the default focus; FALSE leaves a message to the default dialog
  // handling.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Counts a message before passing it on, so the window still acts on it and a write that fails
// counts too. `data` is the address of the watch's counts_.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
  auto* counts = reinterpret_cast<WriteCounts*>(data);
  if (message == WM_SETTEXT) ++counts->texts;
  if (message == TCM_SETITEMW || message == TCM_SETITEMA) ++counts->tabItems;
  return DefSubclassProc(window, message, wParam, lParam);
}

// Procedure and id together name a subclass. A second watch on the same window would only replace
// the first one's data pointer, so a window takes one watch at a time.
constexpr UINT_PTR kWatchId = 0x746b;

}  // namespace

HWND CreateDialogFrom(const DialogTemplate& dialogTemplate, HWND parent) {
  InitControls();
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate.get(), parent, PlainDialogProc, 0);
}

void RegisterSuperclass(const wchar_t* base, const wchar_t* name) {
  InitControls();
  WNDCLASSEXW existing{sizeof(existing)};
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return;
  WNDCLASSEXW copy{sizeof(copy)};
  // A null instance looks up the classes available to the whole process; if `base` is unknown,
  // `name` stays unregistered and creating a window of it fails.
  if (!GetClassInfoExW(nullptr, base, &copy)) return;
  copy.hInstance = GetModuleHandleW(nullptr);
  copy.lpszClassName = name;
  // Keeps the copy local to this module, although the base class may be global.
  copy.style &= ~static_cast<UINT>(CS_GLOBALCLASS);
  RegisterClassExW(&copy);
}

const wchar_t* PaneClass() {
  static const wchar_t* name = [] {
    WNDCLASSEXW pane{sizeof(pane)};
    pane.lpfnWndProc = DefWindowProcW;
    pane.hInstance = GetModuleHandleW(nullptr);
    pane.lpszClassName = L"tolka2TestPane";
    RegisterClassExW(&pane);
    return pane.lpszClassName;
  }();
  return name;
}

// The subclass keeps the address of counts_, so the watch must stay where it is until its
// destructor removes the subclass. Create it on the window's own thread, as subclassing does not
// work across threads.
WriteWatch::WriteWatch(HWND window) : window_(window) {
  SetWindowSubclass(window_, CountingProc, kWatchId, reinterpret_cast<DWORD_PTR>(&counts_));
}

WriteWatch::~WriteWatch() { RemoveWindowSubclass(window_, CountingProc, kWatchId); }

std::wstring WindowText(HWND window) {
  wchar_t text[8192];
  int n = GetWindowTextW(window, text, 8192);
  return std::wstring(text, static_cast<size_t>(std::max(n, 0)));
}

std::wstring TabItemText(HWND tab, int position) {
  wchar_t text[8192] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 8192;
  if (!SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item)))
    return L"<unreadable>";
  // The control may point pszText at its own text instead of filling the buffer, so the result is
  // read through the item and not from `text`.
  return item.pszText;
}

void AddTabItem(HWND tab, const wchar_t* text) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(text);
  // The current count is the index just past the last tab, so the new item is appended.
  LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item));
}

LONG ExStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }
void SetExStyle(HWND window, LONG style) { SetWindowLongW(window, GWL_EXSTYLE, style); }

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientScreenRect(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // In a mirrored (right-to-left) window the client's left edge maps to the larger screen x, so
  // the corners are sorted below.
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  ClientToScreen(window, &corners[0]);
  ClientToScreen(window, &corners[1]);
  return RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
              std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char escape[12];
      std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out;
}

}  // namespace tkwin
