// Writes the fit tests' language file and the findings tolka2-fit must
// report on it. It creates the fixture's dialogs itself, reads each
// control's font and size, and makes translations whose width, measured
// in that font, is exactly what the control gives its text (they fit) or
// one pixel more (they do not fit), or that wrap to exactly the lines a
// multi-line static holds or to one more.
// Usage: fit_fixture_texts FIXTURE.dll LANGFILE EXPECTED
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fit_fixture.h"

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), n, nullptr, nullptr);
  bytes.resize(static_cast<size_t>(n - 1));
  return bytes;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fit_fixture_texts: %s\n", why.c_str());
  std::exit(2);
}

// A device context with a control's own font.
struct CFontDc {
  explicit CFontDc(HWND control) : window(control), dc(GetDC(control)) {
    old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc, &metrics);
  }
  ~CFontDc() {
    SelectObject(dc, old);
    ReleaseDC(window, dc);
  }
  int Width(const std::wstring& text) const {
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  HWND window;
  HDC dc;
  HGDIOBJ old;
  TEXTMETRICW metrics = {};
};

// `start` and letters after it so that the whole is exactly `target` pixels
// wide in the font (the letters' advance widths add up: a subset sum).
std::wstring TextOfWidth(const CFontDc& font, const std::wstring& start, int target) {
  const std::wstring letters = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  int base = font.Width(start);
  int need = target - base;
  if (need < 0) Fail("the control is too small for its test text");
  std::vector<int> from(static_cast<size_t>(need) + 1, -1);  // the letter that reached each width
  from[0] = 0;
  for (int w = 0; w < need; ++w) {
    if (from[static_cast<size_t>(w)] < 0) continue;
    for (size_t l = 0; l < letters.size(); ++l) {
      int next = w + font.Width(std::wstring(1, letters[l]));
      if (next <= need && from[static_cast<size_t>(next)] < 0) from[static_cast<size_t>(next)] = static_cast<int>(l) + 1;
    }
  }
  if (from[static_cast<size_t>(need)] < 0) Fail("no text is " + std::to_string(target) + " px wide");
  std::wstring tail;
  for (int w = need; w > 0;) {
    wchar_t c = letters[static_cast<size_t>(from[static_cast<size_t>(w)] - 1)];
    tail.insert(tail.begin(), c);
    w -= font.Width(std::wstring(1, c));
  }
  std::wstring text = start + tail;
  if (font.Width(text) != target) Fail("the letters' widths do not add up in this font");
  return text;
}

struct COutput {
  std::string lang;
  std::vector<std::string> expected;
  int line = 1;
  void Entry(const std::wstring& builtIn, const std::wstring& translation) {
    lang += "\"" + Utf8(builtIn) + "\" = \"" + Utf8(translation) + "\"\n";
    ++line;
  }
  std::string Place() const { return "fixture.lang:" + std::to_string(line) + ":1"; }
};

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// The part of the control that its text gets, by the layout of the
// window manager's controls.
int Available(HWND control, const char* kind, const CFontDc& font) {
  RECT r;
  GetClientRect(control, &r);
  std::string k = kind;
  if (k == "push button") return r.right - 2 * 2;  // inside its frame
  if (k == "check box" || k == "radio button") {
    INT zero = 0;
    GetCharWidth32W(font.dc, L'0', L'0', &zero);
    return r.right - (MulDiv(12, GetDeviceCaps(font.dc, LOGPIXELSX), 96) + 1) - 1 - zero / 2;
  }
  if (k == "group box") return r.right - 8 - 1;
  if (k == "read-only edit") {
    RECT area = {};
    SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return area.right - area.left;
  }
  return r.right;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) Fail("usage: fit_fixture_texts FIXTURE.dll LANGFILE EXPECTED");
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_LINK_CLASS | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSW grid = {};
  grid.lpfnWndProc = DefWindowProcW;
  grid.hInstance = GetModuleHandleW(nullptr);
  grid.lpszClassName = L"FitGridOfItsOwn";
  grid.style = CS_GLOBALCLASS;
  RegisterClassW(&grid);
  HMODULE fixture = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (fixture == nullptr) Fail("cannot load the fixture");
  HWND dialog = CreateDialogParamW(fixture, MAKEINTRESOURCEW(IDD_FIT_CONTROLS), nullptr, Quiet, 0);
  HWND big = CreateDialogParamW(fixture, MAKEINTRESOURCEW(IDD_FIT_BIG_FONT), nullptr, Quiet, 0);
  if (dialog == nullptr || big == nullptr) Fail("cannot create the fixture's dialogs (no display?)");

  COutput out;
  out.lang = "// Made by fit_fixture_texts: translations that fit by one pixel or miss by one.\n";
  // The built-in text of the control whose class is not registered: a note.
  // The template holds the class's name as windres writes it, in capitals.
  out.expected.push_back("fit_fixture.rc:@IDC_GRID@: note: built-in text \"Grid of a class of its own\" is not measured: "
                         "its control of the class \"FITGRIDOFITSOWN\" (fit_fixture.rc:@IDC_GRID@, IDC_GRID) is not "
                         "registered here and was created as a placeholder [fit]");
  struct CPair {
    int fits, misses;
    const char* kind;
    const char* missName;
    const wchar_t* start;
  };
  const CPair singles[] = {
      {IDC_LEFT_FITS, IDC_LEFT_MISSES, "static", "IDC_LEFT_MISSES", L"Links"},
      {IDC_CENTRE_FITS, IDC_CENTRE_MISSES, "static", "IDC_CENTRE_MISSES", L"Mitte"},
      {IDC_RIGHT_FITS, IDC_RIGHT_MISSES, "static", "IDC_RIGHT_MISSES", L"Rechts"},
  };
  auto single = [&](HWND in, const CPair& p) {
    for (int id : {p.fits, p.misses}) {
      HWND control = GetDlgItem(in, id);
      CFontDc font(control);
      int available = Available(control, p.kind, font);
      bool misses = id == p.misses;
      std::wstring start = p.start;
      // An & marks the next letter and is not drawn, unless SS_NOPREFIX
      // says that it is a letter of its own.
      bool prefixes = (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) == 0 || std::string(p.kind) != "static";
      size_t amp = prefixes ? start.find(L'&') : std::wstring::npos;
      std::wstring plain = start;
      if (amp != std::wstring::npos) plain.erase(amp, 1);
      std::wstring translation = TextOfWidth(font, plain, available + (misses ? 1 : 0));
      if (amp != std::wstring::npos) translation.insert(amp, 1, L'&');
      std::wstring builtIn = TextOf(control);
      if (std::string(p.kind) == "link") translation = L"<a>" + translation + L"</a>";
      out.Entry(builtIn, translation);
      if (misses) {
        out.expected.push_back(out.Place() + ": warning: \"" + Utf8(translation) + "\" needs " +
                               std::to_string(available + 1) + " px, its " + p.kind + " (fit_fixture.rc:@" +
                               p.missName + "@, " + p.missName + ") has " + std::to_string(available) + " px" +
                               (std::string(p.missName) == "IDC_ELLIPSIS_MISSES" ? " and cuts it with an ellipsis" : "") +
                               " [fit]");
      }
    }
  };
  for (const CPair& p : singles) single(dialog, p);

  // A static of two lines, and a multi-line push button whose text gets
  // two: two words of a full line each, or a first line of two words one
  // pixel too wide, which then breaks into three lines.
  struct CLines {
    int fits, misses;
    const char* kind;
    const char* missName;
    int inset;  // of the text's area on each side
  };
  for (const CLines& p : {CLines{IDC_LINES_FIT, IDC_LINES_MISS, "static", "IDC_LINES_MISS", 0},
                          CLines{IDC_MULTI_FITS, IDC_MULTI_MISSES, "push button", "IDC_MULTI_MISSES", 2}}) {
    for (int id : {p.fits, p.misses}) {
      HWND control = GetDlgItem(dialog, id);
      CFontDc font(control);
      RECT r;
      GetClientRect(control, &r);
      InflateRect(&r, -p.inset, -p.inset);
      int width = r.right - r.left;
      if ((r.bottom - r.top) / font.metrics.tmHeight != 2) Fail(std::string("the ") + p.missName + " control does not hold two lines");
      bool misses = id == p.misses;
      std::wstring first = misses ? TextOfWidth(font, L"Zwei W", width + 1) : TextOfWidth(font, L"Zeile", width);
      std::wstring translation = first + L" " + TextOfWidth(font, L"Zweite", width);
      out.Entry(TextOf(control), translation);
      if (misses) {
        out.expected.push_back(out.Place() + ": warning: \"" + Utf8(translation) + "\" needs 3 lines, its " + p.kind +
                               " (fit_fixture.rc:@" + p.missName + "@, " + p.missName + ") holds 2 [fit]");
      }
    }
  }
  const CPair buttons[] = {
      {IDC_PUSH_FITS, IDC_PUSH_MISSES, "push button", "IDC_PUSH_MISSES", L"Knopf"},
      {IDC_CHECK_FITS, IDC_CHECK_MISSES, "check box", "IDC_CHECK_MISSES", L"&Kreuz"},
      {IDC_RADIO_FITS, IDC_RADIO_MISSES, "radio button", "IDC_RADIO_MISSES", L"Punkt"},
      {IDC_GROUP_FITS, IDC_GROUP_MISSES, "group box", "IDC_GROUP_MISSES", L"Gruppe"},
      {IDC_LINK_FITS, IDC_LINK_MISSES, "link", "IDC_LINK_MISSES", L"Verweis"},
  };
  for (const CPair& p : buttons) single(dialog, p);

  // A tab control with one item, which the control makes as wide as its
  // text and its paddings (6 pixels a side). The widest text that the
  // control shows without scroll arrows fits; one a pixel wider gets the
  // arrows, which cover the item's end.
  for (int id : {IDC_TABS_FIT, IDC_TABS_MISS}) {
    HWND tabs = GetDlgItem(dialog, id);
    CFontDc font(tabs);
    auto show = [&](const std::wstring& text) {
      SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
      TCITEMW item = {};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(text.c_str());
      SendMessageW(tabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      HWND arrows = FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr);
      return arrows != nullptr && (GetWindowLongW(arrows, GWL_STYLE) & WS_VISIBLE) ? arrows : nullptr;
    };
    RECT client = {};
    GetClientRect(tabs, &client);
    int widest = 0;
    for (int width = font.Width(L"Reiter") + 20; width <= client.right; ++width) {
      if (show(TextOfWidth(font, L"Reiter", width)) != nullptr) break;
      widest = width;
    }
    bool misses = id == IDC_TABS_MISS;
    std::wstring translation = TextOfWidth(font, L"Reiter", widest + (misses ? 1 : 0));
    HWND arrows = show(translation);
    if ((arrows != nullptr) != misses) Fail("the tab control's arrows do not come at one pixel more");
    out.Entry(misses ? L"Tab misses" : L"Tab fits", translation);
    if (misses) {
      RECT itemRect = {}, a = {};
      SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&itemRect));
      GetWindowRect(arrows, &a);
      MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&a), 2);
      int available = a.left - itemRect.left - 2 * 6;
      out.expected.push_back(out.Place() + ": warning: \"" + Utf8(translation) + "\" needs " +
                             std::to_string(widest + 1) + " px, its tab item 1 (fit_fixture.rc:@IDC_TABS_MISS@, "
                             "IDC_TABS_MISS) has " + std::to_string(available) + " px [fit]");
    }
    SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
  }
  single(dialog, {IDC_ELLIPSIS_FITS, IDC_ELLIPSIS_MISSES, "static", "IDC_ELLIPSIS_MISSES", L"Auslassung"});
  single(dialog, {IDC_EDIT_FITS, IDC_EDIT_MISSES, "read-only edit", "IDC_EDIT_MISSES", L"Feld"});
  single(dialog, {IDC_NOPREFIX_FITS, IDC_NOPREFIX_MISSES, "static", "IDC_NOPREFIX_MISSES", L"A&B"});
  // A dialog in a font of its own.
  single(big, {IDC_BIG_FITS, IDC_BIG_MISSES, "static", "IDC_BIG_MISSES", L"Gross"});
  single(big, {IDC_BIG_CHECK_FITS, IDC_BIG_CHECK_MISSES, "check box", "IDC_BIG_CHECK_MISSES", L"Kasten"});

  DestroyWindow(big);
  DestroyWindow(dialog);
  std::ofstream lang(argv[2], std::ios::binary);
  lang << out.lang;
  std::ofstream expected(argv[3], std::ios::binary);
  for (const std::string& line : out.expected) expected << line << '\n';
  return lang && expected ? 0 : 2;
}
