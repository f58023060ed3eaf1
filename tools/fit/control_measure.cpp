#include "control_measure.h"

#include <commctrl.h>

#include <algorithm>

namespace tkfit {

namespace {

// The link control's LM_GETIDEALSIZE (its LM_GETIDEALHEIGHT, which also
// fills a SIZE at lParam for the width in wParam); the headers name it for
// newer systems only.
constexpr UINT kLinkIdealSize = LM_GETIDEALHEIGHT;

// Where the window manager's controls put their texts, in pixels, as
// measured on their drawing: a push button's text is clipped only at its
// edges, so what overruns the frame's two lines is cut; a group box's
// caption runs from past its corner to a pixel before its right edge; a tab
// item pads its text on both sides.
constexpr int kPushButtonInset = 2;
constexpr int kGroupBoxCaptionLeft = 8;
constexpr int kGroupBoxCaptionRight = 1;
constexpr int kTabItemPadding = 6;

bool SameClass(const std::wstring& a, const wchar_t* b) { return lstrcmpiW(a.c_str(), b) == 0; }

// A device context of the control with its font selected, given back at
// the end of the scope.
class CControlDc {
 public:
  explicit CControlDc(HWND control) : control_(control), dc_(GetDC(control)) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    old_ = SelectObject(dc_, font);
    GetTextMetricsW(dc_, &metrics_);
  }
  ~CControlDc() {
    SelectObject(dc_, old_);
    ReleaseDC(control_, dc_);
  }
  CControlDc(const CControlDc&) = delete;
  CControlDc& operator=(const CControlDc&) = delete;

  HDC dc() const { return dc_; }
  int lineHeight() const { return metrics_.tmHeight > 0 ? metrics_.tmHeight : 1; }

  // The text's extent as DrawTextW lays it out within `width` (all on
  // one line for DT_SINGLELINE, or without DT_WORDBREAK, broken only
  // where the text breaks its lines).
  SIZE Extent(const std::wstring& text, UINT format, int width) const {
    RECT r = {0, 0, width, 0};
    if (text.empty()) return SIZE{0, lineHeight()};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  int CharWidth(wchar_t c) const {
    INT width = 0;
    GetCharWidth32W(dc_, c, c, &width);
    return width;
  }

 private:
  HWND control_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
  TEXTMETRICW metrics_ = {};
};

std::wstring TextOf(HWND control) {
  int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int read = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(read > 0 ? read : 0));
  return text;
}

// The text measured in an area of `area` pixels: one line when the area
// holds one (its width then compared), else wrapped lines when `wrap`.
void MeasureIn(const CControlDc& dc, const std::wstring& text, UINT format, bool wrap, SIZE area, CFitFinding& f) {
  int lineHeight = dc.lineHeight();
  f.availableWidth = std::max<LONG>(area.cx, 0);
  f.availableLines = std::max<LONG>(area.cy / lineHeight, 0);
  SIZE oneLine = dc.Extent(text, format & ~static_cast<UINT>(DT_WORDBREAK), 0x7FFF);
  int explicitLines = oneLine.cy / lineHeight;
  if (!wrap || (f.availableLines <= 1 && explicitLines <= 1)) {
    f.neededWidth = oneLine.cx;
    f.neededLines = (format & DT_SINGLELINE) ? 1 : explicitLines;
  } else {
    SIZE wrapped = dc.Extent(text, format | DT_WORDBREAK, f.availableWidth);
    f.neededWidth = wrapped.cx;
    f.neededLines = wrapped.cy / lineHeight;
  }
  if (f.availableLines < 1) f.availableLines = 1;  // a control lower than a line still shows one
  f.fits = f.neededWidth <= f.availableWidth && f.neededLines <= f.availableLines;
}

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

void MeasureStatic(HWND control, DWORD style, DWORD exStyle, const std::wstring& text, CFitFinding& f) {
  CControlDc dc(control);
  RECT client;
  GetClientRect(control, &client);
  UINT format = DT_EXPANDTABS;
  bool wrap = true;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    case SS_SIMPLE: format = DT_SINGLELINE; wrap = false; break;
    case SS_LEFTNOWORDWRAP: wrap = false; break;
    default: break;
  }
  if (exStyle & WS_EX_RIGHT) format = (format & ~static_cast<UINT>(DT_CENTER)) | DT_RIGHT;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  bool ellipsis = (style & SS_ELLIPSISMASK) != 0;
  if ((style & SS_TYPEMASK) != SS_SIMPLE && ((style & SS_CENTERIMAGE) || ellipsis)) {
    format |= DT_SINGLELINE;
    wrap = false;
  }
  MeasureIn(dc, text, format, wrap, SizeOf(client), f);
}

// A button's text area within its client rectangle.
void MeasureButton(HWND control, const std::string& kind, DWORD style, const std::wstring& text, CFitFinding& f) {
  CControlDc dc(control);
  RECT area;
  GetClientRect(control, &area);
  if (kind == "check box" || kind == "radio button") {
    // The glyph (13 pixels at 96 dots an inch) and a gap of a pixel and
    // half a digit's width, as the controls draw them.
    int glyph = MulDiv(12, GetDeviceCaps(dc.dc(), LOGPIXELSX), 96) + 1;
    int gap = 1 + dc.CharWidth(L'0') / 2;
    if (style & BS_LEFTTEXT) {
      area.right -= glyph + gap;
    } else {
      area.left += glyph + gap;
    }
  } else if (kind == "group box") {
    // The caption stands on the box's top line, inside its corners.
    area.left += kGroupBoxCaptionLeft;
    area.right -= kGroupBoxCaptionRight;
    area.bottom = area.top + dc.lineHeight();
  } else {
    InflateRect(&area, -kPushButtonInset, -kPushButtonInset);
  }
  bool multiLine = (style & BS_MULTILINE) != 0 && kind != "group box";
  UINT format = multiLine ? DT_WORDBREAK : DT_SINGLELINE;
  MeasureIn(dc, text, format, multiLine, SizeOf(area), f);
}

void MeasureLink(HWND control, const std::wstring& text, CFitFinding& f) {
  CControlDc dc(control);
  RECT client;
  GetClientRect(control, &client);
  SIZE area = SizeOf(client);
  int lineHeight = dc.lineHeight();
  f.availableWidth = area.cx;
  f.availableLines = std::max<LONG>(area.cy / lineHeight, 1);
  SIZE unbroken = {};
  SendMessageW(control, kLinkIdealSize, 0x7FFF, reinterpret_cast<LPARAM>(&unbroken));
  if (f.availableLines <= 1 || unbroken.cy <= lineHeight) {
    f.neededWidth = unbroken.cx;
    f.neededLines = std::max<LONG>(unbroken.cy / lineHeight, 1);
  } else {
    SIZE wrapped = {};
    SendMessageW(control, kLinkIdealSize, static_cast<WPARAM>(area.cx), reinterpret_cast<LPARAM>(&wrapped));
    f.neededWidth = wrapped.cx;
    f.neededLines = std::max<LONG>(wrapped.cy / lineHeight, 1);
  }
  (void)text;
  f.fits = f.neededWidth <= f.availableWidth && f.neededLines <= f.availableLines;
}

void MeasureEdit(HWND control, DWORD style, const std::wstring& text, CFitFinding& f) {
  CControlDc dc(control);
  RECT area = {};
  SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  bool multiLine = (style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0;
  MeasureIn(dc, text, DT_NOPREFIX | DT_EXPANDTABS | (multiLine ? 0 : DT_SINGLELINE), multiLine, SizeOf(area), f);
}

}  // namespace

std::string KindOfControl(const std::wstring& className, DWORD style) {
  if (SameClass(className, L"Static")) {
    switch (style & SS_TYPEMASK) {
      case SS_LEFT: case SS_CENTER: case SS_RIGHT: case SS_SIMPLE: case SS_LEFTNOWORDWRAP: return "static";
      default: return std::string();
    }
  }
  if (SameClass(className, L"Button")) {
    DWORD type = style & BS_TYPEMASK;
    if ((style & BS_PUSHLIKE) && type != BS_GROUPBOX) return "push button";
    switch (type) {
      case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON: return "push button";
      case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: return "check box";
      case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return "radio button";
      case BS_GROUPBOX: return "group box";
      default: return std::string();  // owner-drawn and user buttons draw their own
    }
  }
  if (SameClass(className, WC_LINK)) return "link";
  if (SameClass(className, L"Edit")) return (style & ES_READONLY) ? "read-only edit" : std::string();
  return std::string();
}

void MeasureControl(HWND control, const std::string& kind, CFitFinding& finding) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
  std::wstring text = TextOf(control);
  if (kind == "static") {
    MeasureStatic(control, style, exStyle, text, finding);
    finding.ellipsis = (style & SS_ELLIPSISMASK) != 0 && !finding.fits;
  } else if (kind == "link") {
    MeasureLink(control, text, finding);
  } else if (kind == "read-only edit") {
    MeasureEdit(control, style, text, finding);
  } else {
    MeasureButton(control, kind, style, text, finding);
  }
}

void MeasureTabItems(HWND tabs, std::vector<CFitFinding>& findings) {
  CControlDc dc(tabs);
  RECT client;
  GetClientRect(tabs, &client);
  // A row of tabs wider than the control gets scroll arrows, which cover
  // the items beneath them.
  int rowRight = client.right;
  HWND arrows = FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr);
  if (arrows != nullptr && (GetWindowLongW(arrows, GWL_STYLE) & WS_VISIBLE)) {
    RECT a = {};
    GetWindowRect(arrows, &a);
    MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&a), 2);
    rowRight = std::min(a.left, a.right);
  }
  int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text;
    if (!TabItemText(tabs, i, text)) continue;
    RECT r = {};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    CFitFinding f;
    f.kind = "tab item";
    f.tabItem = i;
    f.shown = text;
    // The item's text between its paddings, as far as the control shows it.
    int shownRight = std::min<LONG>(r.right, rowRight);
    f.availableWidth = std::max<LONG>(shownRight - r.left - 2 * kTabItemPadding, 0);
    f.neededWidth = dc.Extent(f.shown, DT_SINGLELINE, 0x7FFF).cx;
    f.fits = f.neededWidth <= f.availableWidth;
    f.controlRect = r;
    findings.push_back(f);
  }
}

bool TabItemText(HWND tabs, int index, std::wstring& text) {
  wchar_t buffer[1024] = {};
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  bool read = SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
  text = read ? buffer : L"";
  return read;
}

}  // namespace tkfit
