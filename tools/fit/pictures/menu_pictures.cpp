/*
 * Pictures a module's menus by opening each pop-up on a real window and capturing both while it is
 * open. An open menu runs its own message loop and holds up the code that opened it, so a timer
 * started beforehand fires inside that loop, where HostProc takes the picture and closes the menu.
 * The two sides share a COpenMenuPicture on the opener's stack, reached through the window's user
 * data. PictureMenu takes one menu from loading through translation to a PNG of all its frames,
 * and WriteMenuPictures repeats that for each menu resource. Everything must run on one thread.
 */
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "fit_pictures.h"
#include "picture_files.h"
#include "window_capture.h"

namespace tkfit {
namespace {

const wchar_t kHostClass[] = L"tolka2-fit menu host";
constexpr UINT_PTR kPictureTimer = 1;
// The time between tries as well as before the first: 20 tries at 150 ms give a pop-up about three
// seconds to appear.
constexpr UINT kPictureDelayMs = 150;
constexpr int kPictureTries = 20;
constexpr int kFrameGap = 8;

// One pop-up menu to picture while it is open, from the timer that fires in
// the menu's own message loop.
struct COpenMenuPicture {
  CRgbImage image;
  std::string error;
  // Still false with an empty error when the menu closed before the timer got to it;
  // PictureOpenPopup then supplies the reason.
  bool taken = false;
  int triesLeft = kPictureTries;
};

// "#32768" is the system's window class for menus. Returning FALSE ends the enumeration at the
// first visible one; `found` is left untouched when there is none.
BOOL CALLBACK FindPopupMenu(HWND window, LPARAM found) {
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32768") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The pop-up menu this thread shows, if any.
HWND OpenPopupMenu() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindPopupMenu, reinterpret_cast<LPARAM>(&found));
  return found;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPictureTimer) {
    auto* picture = reinterpret_cast<COpenMenuPicture*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The user data is set only while PictureOpenPopup is running, so a timer message that arrives
    // late ends here instead of reaching a picture that is gone.
    if (picture == nullptr) return 0;
    HWND popup = OpenPopupMenu();
    // Without a pop-up the timer is left running for another try. The count goes down only on such
    // ticks, and the twentieth falls through to report the failure.
    if (popup == nullptr && --picture->triesLeft > 0) return 0;
    // Stopped before the capture so that no new tick can start a second one meanwhile.
    KillTimer(window, kPictureTimer);
    if (popup != nullptr)
      picture->taken = CaptureShownWindows({window, popup}, picture->image, picture->error);
    else
      picture->error = "the pop-up menu did not open";
    // Ends the menu's message loop, which lets the blocked call in PictureOpenPopup return. It is
    // needed after a failure too, or the run would wait for someone to close the menu.
    EndMenu();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterHostClass() {
  // Registers once per process and remembers the result, a failure included. A class that already
  // exists counts as success.
  static const bool registered = [] {
    WNDCLASSW host = {};
    host.lpfnWndProc = HostProc;
    host.hInstance = GetModuleHandleW(nullptr);
    host.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    host.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    host.lpszClassName = kHostClass;
    return RegisterClassW(&host) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// A menu loaded from a module, destroyed with the object unless a window
// took it over.
class CLoadedMenu {
 public:
  explicit CLoadedMenu(HMENU menu) : menu_(menu) {}
  CLoadedMenu(const CLoadedMenu&) = delete;
  CLoadedMenu& operator=(const CLoadedMenu&) = delete;
  ~CLoadedMenu() {
    if (menu_ != nullptr) DestroyMenu(menu_);
  }
  HMENU get() const { return menu_; }
  // Hands the menu over without destroying it. Call it once a window has the menu as its bar,
  // because DestroyWindow destroys that menu and the destructor would do so again.
  HMENU release() {
    HMENU menu = menu_;
    menu_ = nullptr;
    return menu;
  }

 private:
  HMENU menu_;
};

// The window whose bar the menu is, destroyed (with its menu) at the end.
class CMenuHost {
 public:
  CMenuHost(HMENU bar, bool rightToLeft) {
    if (!RegisterHostClass()) return;
    // The virtual screen's corner can have negative coordinates, when a monitor stands left of or
    // above the primary one.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // A pop-up window with a border and no caption: the bar is all there is
    // to see of it, and no window manager takes it over (whose frame would
    // be missing from the picture, and which would make closing it wait).
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (rightToLeft ? WS_EX_LAYOUTRTL : 0), kHostClass,
                              L"", WS_POPUP | WS_BORDER, left, top,
                              GetSystemMetrics(SM_CXVIRTUALSCREEN) / 2, 200, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Decides who owns the menu: until SetMenu succeeds it is still the caller's, afterwards it
    // goes with the window.
    if (window_ != nullptr) hasMenu_ = SetMenu(window_, bar) != FALSE;
  }
  CMenuHost(const CMenuHost&) = delete;
  CMenuHost& operator=(const CMenuHost&) = delete;
  ~CMenuHost() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  HWND get() const { return window_; }
  bool hasMenu() const { return hasMenu_; }

  // Narrows the window to its bar's items and the bar's height, and shows it.
  void FitToBar(HMENU bar) const {
    RECT window;
    GetWindowRect(window_, &window);
    RECT items = {};
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
      RECT item;
      // Item rectangles are in screen coordinates, like the window's. UnionRect ignores an empty
      // rectangle, so the first item simply replaces the empty start value.
      if (GetMenuItemRect(window_, bar, static_cast<UINT>(i), &item)) UnionRect(&items, &items, &item);
    }
    if (IsRectEmpty(&items)) items = {window.left, window.top, window.left + 100, window.top + 20};
    // The gap above the items is taken as the border and added again below them: with the window's
    // top at 0 and items from 1 to 21, the height is 21 + 1 = 22.
    const int border = items.top > window.top ? static_cast<int>(items.top - window.top) : 0;
    const int width = static_cast<int>(items.right - items.left) + 2 * GetSystemMetrics(SM_CXBORDER) + 16;
    const int height = static_cast<int>(items.bottom - window.top) + border;
    // SWP_NOMOVE makes the zero position ignored, and neither this call nor SW_SHOWNA activates
    // the window.
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, width, height, SWP_NOMOVE | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWNA);
    UpdateWindow(window_);
    DrawMenuBar(window_);
  }

 private:
  HWND window_ = nullptr;
  bool hasMenu_ = false;
};

// The item's mnemonic letter, lower case, or 0 when it has none.
wchar_t MnemonicOf(HMENU bar, int position) {
  wchar_t text[512] = L"";
  if (GetMenuStringW(bar, static_cast<UINT>(position), text, 512, MF_BYPOSITION) <= 0) return 0;
  for (const wchar_t* p = text; *p != 0; ++p) {
    if (*p != L'&') continue;
    // "&&" is a literal ampersand, so both characters are skipped: "Save && &Exit" gives 'e'. A
    // single '&' at the very end gives 0.
    if (p[1] == L'&') {
      ++p;
      continue;
    }
    return p[1] == 0 ? 0 : static_cast<wchar_t>(towlower(p[1]));
  }
  return 0;
}

// Opens the bar's pop-up at `position` and pictures the window with it.
// An item whose mnemonic no other item shares is opened as a user opens it,
// with Alt and the letter; any other is highlighted and its pop-up shown
// where the bar would show it.
bool PictureOpenPopup(const CMenuHost& host, HMENU bar, int position, bool rightToLeft, CRgbImage& image,
                      std::string& error) {
  COpenMenuPicture picture;
  SetWindowLongPtrW(host.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&picture));
  // Must be started before the menu opens, since both ways of opening it return only after it has
  // closed.
  SetTimer(host.get(), kPictureTimer, kPictureDelayMs, nullptr);

  const wchar_t letter = MnemonicOf(bar, position);
  int sharing = 0;
  // The item counts itself, so 1 means that its letter is unique. With "&File", "F&ormat" and
  // "&Find", the first and third share 'f' and take the other branch, as does an item without a
  // mnemonic.
  for (int i = 0, count = GetMenuItemCount(bar); letter != 0 && i < count; ++i) sharing += MnemonicOf(bar, i) == letter;
  if (letter != 0 && sharing == 1) {
    // The default window procedure looks the letter up in the bar and opens that item, the same
    // path as Alt and the letter.
    SendMessageW(host.get(), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(letter));
  } else {
    RECT item;
    GetMenuItemRect(host.get(), bar, static_cast<UINT>(position), &item);
    HiliteMenuItem(host.get(), bar, static_cast<UINT>(position), MF_BYPOSITION | MF_HILITE);
    // The bar item's own rectangle is excluded, so a pop-up that has to be moved to fit the screen
    // does not cover it.
    TPMPARAMS keepClear = {sizeof keepClear, item};
    // A command chosen in the menu comes back as the return value, which is ignored, and the host
    // gets no menu notifications.
    UINT flags = TPM_TOPALIGN | TPM_NONOTIFY | TPM_RETURNCMD | TPM_VERTICAL;
    flags |= rightToLeft ? TPM_RIGHTALIGN | TPM_LAYOUTRTL : TPM_LEFTALIGN;
    TrackPopupMenuEx(GetSubMenu(bar, position), flags, rightToLeft ? item.right : item.left, item.bottom,
                     host.get(), &keepClear);
    HiliteMenuItem(host.get(), bar, static_cast<UINT>(position), MF_BYPOSITION | MF_UNHILITE);
  }
  // HostProc has normally stopped the timer already; this covers a menu that closed before a
  // picture was tried.
  KillTimer(host.get(), kPictureTimer);
  // Has to come before the queue is emptied: a timer message still waiting there would otherwise
  // be handled with a finished picture.
  SetWindowLongPtrW(host.get(), GWLP_USERDATA, 0);
  // What closing the menu left in the queue, before the next one opens.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Peeking removed the quit message, so it is posted again for the caller's own loop. Leaving
      // the loop at once keeps it from being fetched here again.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    DispatchMessageW(&message);
  }
  if (!picture.taken) {
    error = picture.error.empty() ? "the pop-up menu did not open" : picture.error;
    return false;
  }
  image = std::move(picture.image);
  return true;
}

// The frames side by side, top-aligned, on white.
CRgbImage SideBySide(const std::vector<CRgbImage>& frames) {
  int width = 0;
  int height = 0;
  for (const CRgbImage& frame : frames) {
    // The gap is added only between frames: widths of 100 and 150 make 100 + 8 + 150 = 258.
    width += frame.width + (width > 0 ? kFrameGap : 0);
    height = std::max(height, frame.height);
  }
  CRgbImage sheet(width, height);
  // 0xFF in all three colour bytes is white, which stays visible in the gaps and below the shorter
  // frames.
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), 0xFF);
  int left = 0;
  for (const CRgbImage& frame : frames) {
    for (int y = 0; y < frame.height; ++y) {
      const uint8_t* row = frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width) * 3;
      std::copy(row, row + static_cast<size_t>(frame.width) * 3, sheet.At(left, y));
    }
    left += frame.width + kFrameGap;
  }
  return sheet;
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  auto* list = reinterpret_cast<std::vector<std::wstring>*>(names);
  // A numeric id arrives as a number inside the pointer, not as text, and must not be read as a
  // string. It is kept as "#101", the form ResourceId turns back.
  list->push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name);
  return TRUE;
}

// The reverse of CollectName: "#101" becomes the numeric id 101. For other names the result points
// into `name`, which must outlive its use.
LPCWSTR ResourceId(const std::wstring& name) {
  if (!name.empty() && name[0] == L'#')
    return MAKEINTRESOURCEW(static_cast<WORD>(std::wcstoul(name.c_str() + 1, nullptr, 10)));
  return name.c_str();
}

bool PictureMenu(HMODULE module, const std::wstring& name, const CMenuLanguage& language,
                 const std::wstring& folder, CFitRun& run, std::string& error) {
  CLoadedMenu menu(LoadMenuW(module, ResourceId(name)));
  if (menu.get() == nullptr) {
    error = "cannot load it (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Translated before it becomes a window's bar, so the bar is measured and fitted with the
  // translated texts.
  if (language.translate && !language.translate(menu.get(), error)) {
    if (error.empty()) error = "it could not be translated";
    return false;
  }
  CMenuHost host(menu.get(), language.rightToLeft);
  if (host.get() == nullptr || !host.hasMenu()) {
    error = "cannot make a window for it (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // From here the window owns the menu, so every return below frees it through `host`; `bar` stays
  // usable for as long as `host` exists.
  HMENU bar = menu.release();
  host.FitToBar(bar);
  RECT client;
  GetClientRect(host.get(), &client);
  run.clientSize = {client.right, client.bottom};

  std::vector<CRgbImage> frames;
  for (int i = 0, count = GetMenuItemCount(bar); i < count; ++i) {
    // An item without a pop-up, such as a plain command on the bar, gets no frame of its own.
    if (GetSubMenu(bar, i) == nullptr) continue;
    CRgbImage frame;
    if (!PictureOpenPopup(host, bar, i, language.rightToLeft, frame, error)) {
      error = "pop-up menu " + std::to_string(i + 1) + ": " + error;
      return false;
    }
    frames.push_back(std::move(frame));
  }
  // Where no item has a pop-up, the bar is pictured alone, so SideBySide is given at least one
  // frame.
  if (frames.empty()) {
    CRgbImage frame;
    if (!CaptureShownWindows({host.get()}, frame, error)) return false;
    frames.push_back(std::move(frame));
  }
  std::string png;
  if (!EncodePng(SideBySide(frames), png, error)) return false;
  std::wstring file = PictureFileName(run.resourceName, true, run.language);
  if (!WriteWholeFile(JoinPath(folder, file), png, error)) return false;
  // Set only after the file is written, so a failure leaves it empty and the contact sheet says
  // "no picture".
  run.picture = file;
  return true;
}

}  // namespace

std::vector<CFitRun> WriteMenuPictures(HMODULE module, const CMenuLanguage& language, const std::wstring& folder,
                                       std::vector<std::string>& problems) {
  std::vector<CFitRun> runs;
  std::vector<std::wstring> names;
  EnumResourceNamesW(module, reinterpret_cast<LPCWSTR>(RT_MENU), CollectName, reinterpret_cast<LONG_PTR>(&names));
  // A module without menus returns before the folder is made.
  if (names.empty()) return runs;
  std::string error;
  if (!MakeFolder(folder, error)) {
    problems.push_back(error);
    return runs;
  }
  for (const std::wstring& name : names) {
    CFitRun run;
    run.resourceName = name;
    run.isMenu = true;
    run.language = language.language;
    run.rightToLeft = language.rightToLeft;
    run.rtlReason = language.rtlReason;
    // Cleared for each menu, because PictureMenu supplies a default reason only when the string is
    // empty.
    error.clear();
    if (!PictureMenu(module, name, language, folder, run, error))
      problems.push_back("menu " + Utf8(name) + " in " + language.language + ": " + error);
    // Added after a failure as well, so the menu keeps its place in the contact sheet.
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace tkfit
