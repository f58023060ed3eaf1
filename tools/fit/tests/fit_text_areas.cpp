// Where the window manager's controls draw their texts, read from their
// pixels, against the layout tolka2-fit measures with: a check box's or
// radio button's text begins past its glyph and gap, a group box's caption
// past its corner and ends a pixel before its right edge, a static's and a
// check box's text runs to the control's edge, and a push button's text is
// clipped only at its edges, inside a frame of two lines. The fixture's
// dialog is shown on the display, its texts set to "W" and to a row of W's
// too long for any control, and each control's ink compared with a static's
// in the same font (whose text begins at its left edge). A tab item's
// padding is read from its rectangle.
// Usage: fit_text_areas FIXTURE.dll
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fit_fixture.h"

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

int failures = 0;

void Expect(const char* what, int got, int expected) {
  std::printf("%s: %d (expected %d)%s\n", what, got, expected, got == expected ? "" : "  <-- wrong");
  if (got != expected) ++failures;
}

// The dialog's client area as it shows on the display.
class CPicture {
 public:
  explicit CPicture(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    width_ = client.right;
    height_ = client.bottom;
    HDC screen = GetDC(dialog);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
    GdiFlush();
    pixels_.assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + width_ * height_);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(dialog, screen);
  }
  uint32_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
  }
  // Dark: text, not the grey of the face or a frame's shadow.
  bool Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    uint32_t p = pixels_[static_cast<size_t>(y) * width_ + x];
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r < 110 && g < 110 && b < 110;
  }
  // The first and last columns with ink in the rows [top, bottom), from
  // `from` on; -1 when none.
  void InkColumns(const RECT& r, int from, int top, int bottom, int& first, int& last) const {
    first = last = -1;
    for (int x = r.left + from; x < r.right; ++x) {
      for (int y = r.top + top; y < r.top + bottom; ++y) {
        if (Ink(x, y)) {
          if (first < 0) first = x - r.left;
          last = x - r.left;
          break;
        }
      }
    }
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

RECT PlaceOf(HWND control, HWND dialog) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

CPicture Show(HWND dialog, const wchar_t* text, const std::vector<int>& ids) {
  for (int id : ids) SetWindowTextW(GetDlgItem(dialog, id), text);
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  DWORD until = GetTickCount() + 300;
  MSG message;
  while (GetTickCount() < until) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  return CPicture(dialog);
}

// Where a check box's or radio button's text begins, as tolka2-fit takes
// it: past the glyph (13 pixels at 96 dots an inch), a pixel and half a
// digit's width.
int TextStart(HWND control, int& lineHeight) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  INT zero = 0;
  GetCharWidth32W(dc, L'0', L'0', &zero);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  lineHeight = metrics.tmHeight;
  int start = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSX), 96) + 1 + 1 + zero / 2;
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return start;
}

void CheckDialog(HWND dialog) {
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  const std::vector<int> ids = {IDC_LEFT_MISSES, IDC_CHECK_MISSES, IDC_RADIO_MISSES, IDC_GROUP_MISSES, IDC_PUSH_MISSES};
  HWND check = GetDlgItem(dialog, IDC_CHECK_MISSES);
  int lineHeight = 0;
  int start = TextStart(check, lineHeight);
  int glyph = start - 4;  // columns of the glyph alone, whatever the gap

  RECT left = PlaceOf(GetDlgItem(dialog, IDC_LEFT_MISSES), dialog);
  RECT box = PlaceOf(check, dialog);
  RECT radio = PlaceOf(GetDlgItem(dialog, IDC_RADIO_MISSES), dialog);
  RECT group = PlaceOf(GetDlgItem(dialog, IDC_GROUP_MISSES), dialog);
  RECT push = PlaceOf(GetDlgItem(dialog, IDC_PUSH_MISSES), dialog);
  int pushTextTop = (push.bottom - push.top - lineHeight) / 2;
  int first = 0, last = 0, bearing = 0, unused = 0;

  // One W: where each text begins.
  CPicture one = Show(dialog, L"W", ids);
  one.InkColumns(left, 0, 0, left.bottom - left.top, bearing, unused);
  one.InkColumns(box, glyph, 0, box.bottom - box.top, first, unused);
  Expect("check box: its text begins at", first - bearing, start);
  one.InkColumns(radio, glyph, 0, radio.bottom - radio.top, first, unused);
  Expect("radio button: its text begins at", first - bearing, start);
  one.InkColumns(group, 0, 0, lineHeight, first, unused);
  Expect("group box: its caption begins at", first - bearing, 8);
  // The push button without text: its frame's lines, each side, in colours
  // other than its face's.
  CPicture none = Show(dialog, L"", ids);
  int middle = push.top + (push.bottom - push.top) / 2;
  int centre = (push.left + push.right) / 2;
  int frameLeft = 0, frameRight = 0;
  while (frameLeft < 8 && none.Pixel(push.left + frameLeft, middle) != none.Pixel(centre, middle)) ++frameLeft;
  while (frameRight < 8 && none.Pixel(push.right - 1 - frameRight, middle) != none.Pixel(centre, middle)) ++frameRight;
  Expect("push button: the lines of its frame on the left", frameLeft, 2);
  Expect("push button: the lines of its frame on the right", frameRight, 2);

  // W's beyond every control's width: where each text is clipped.
  CPicture many = Show(dialog, std::wstring(60, L'W').c_str(), ids);
  many.InkColumns(left, 0, 0, left.bottom - left.top, unused, last);
  Expect("static: its text is clipped at", last + 1, left.right - left.left);
  many.InkColumns(box, glyph, 0, box.bottom - box.top, unused, last);
  Expect("check box: its text is clipped at", last + 1, box.right - box.left);
  many.InkColumns(group, 0, 0, lineHeight, unused, last);
  Expect("group box: its caption is clipped at", last + 1, group.right - group.left - 1);
  many.InkColumns(push, 0, pushTextTop, pushTextTop + lineHeight, first, last);
  Expect("push button: its text is clipped on the left at", first, 0);
  Expect("push button: its text is clipped on the right at", last + 1, push.right - push.left);
}

// A tab item is as wide as its text and a padding of 6 pixels a side.
void CheckTabItem(HWND dialog) {
  HWND tabs = GetDlgItem(dialog, IDC_TABS_MISS);
  const wchar_t text[] = L"Reiter der Mitte";
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(text);
  SendMessageW(tabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  RECT r = {};
  SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  HDC dc = GetDC(tabs);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tabs, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(tabs, dc);
  Expect("tab item: its width beyond its text", (r.right - r.left) - size.cx, 2 * 6);
  SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
}

// In a font of the dialog's own, larger than the system's.
void CheckBigFont(HWND dialog) {
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  HWND check = GetDlgItem(dialog, IDC_BIG_CHECK_MISSES);
  int lineHeight = 0;
  int start = TextStart(check, lineHeight);
  RECT left = PlaceOf(GetDlgItem(dialog, IDC_BIG_MISSES), dialog);
  RECT box = PlaceOf(check, dialog);
  int first = 0, bearing = 0, unused = 0;
  CPicture one = Show(dialog, L"W", {IDC_BIG_MISSES, IDC_BIG_CHECK_MISSES});
  one.InkColumns(left, 0, 0, left.bottom - left.top, bearing, unused);
  one.InkColumns(box, start - 4, 0, box.bottom - box.top, first, unused);
  Expect("check box in a large font: its text begins at", first - bearing, start);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSW grid = {};
  grid.lpfnWndProc = DefWindowProcW;
  grid.hInstance = GetModuleHandleW(nullptr);
  grid.lpszClassName = L"FitGridOfItsOwn";
  grid.style = CS_GLOBALCLASS;
  RegisterClassW(&grid);
  HMODULE fixture = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  HWND dialog = fixture != nullptr ? CreateDialogParamW(fixture, MAKEINTRESOURCEW(IDD_FIT_CONTROLS), nullptr, Quiet, 0)
                                   : nullptr;
  if (dialog == nullptr) {
    std::fprintf(stderr, "fit_text_areas: cannot create the fixture's dialog (no display?)\n");
    return 2;
  }
  HWND big = CreateDialogParamW(fixture, MAKEINTRESOURCEW(IDD_FIT_BIG_FONT), nullptr, Quiet, 0);
  if (big == nullptr) return 2;
  CheckDialog(dialog);
  CheckTabItem(dialog);
  ShowWindow(dialog, SW_HIDE);
  CheckBigFont(big);
  DestroyWindow(big);
  DestroyWindow(dialog);
  return failures == 0 ? 0 : 1;
}
