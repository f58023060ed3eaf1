/*
 * Gathers the texts of a dialog's caption, child windows and menu bar into one flat list, each
 * with the place it came from, and prints two such lists against each other. The caller collects
 * once before and once after translation from the same dialog. Entries are paired by index alone,
 * so both walks must meet the same items in the same order.
 */
#include "text_report.h"

#include <commctrl.h>


namespace {

std::wstring WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  // One unit more than the length, for the null that GetWindowTextW writes. The length can be an
  // overestimate, so the text is then cut to what was really copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

void CollectTabItems(HWND tabs, std::vector<ShownText>& out) {
  int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // The size includes the null, so at most 255 characters of a tab's text are recorded.
    item.cchTextMax = 256;
    SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    out.push_back({L"  tab item " + std::to_wstring(i), text});
  }
}

void CollectListItems(HWND list, std::vector<ShownText>& out) {
  int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
    out.push_back({L"  list item " + std::to_wstring(i), text});
  }
}

// Called by EnumChildWindows for each descendant window, with the output list passed through the
// context. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectChild(HWND child, LPARAM context) {
  auto& out = *reinterpret_cast<std::vector<ShownText>*>(context);
  std::wstring name = ClassName(child);
  std::wstring where = name + L" " + std::to_wstring(GetDlgCtrlID(child));
  // Window class names are case-insensitive, so they are compared that way.
  if (lstrcmpiW(name.c_str(), L"Edit") == 0)
    where += (GetWindowLongW(child, GWL_STYLE) & ES_READONLY) ? L" (read-only)" : L" (editable)";
  out.push_back({where, WindowText(child)});
  if (lstrcmpiW(name.c_str(), WC_TABCONTROLW) == 0) CollectTabItems(child, out);
  if (lstrcmpiW(name.c_str(), L"ListBox") == 0) CollectListItems(child, out);
  return TRUE;
}

void CollectMenu(HMENU menu, const std::wstring& path, std::vector<ShownText>& out) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[1024] = L"";
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
    item.dwTypeData = text;
    // GetMenuItemInfoW overwrites this with the length of the text, so it has to be set anew for
    // each item.
    item.cch = 1024;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item)) continue;
    // Builds the place from positions: item 0 of the bar is "menu 0", and item 3 of its submenu,
    // called with that path, is "menu 0.3".
    std::wstring where = path + (path.empty() ? L"menu " : L".") + std::to_wstring(i);
    if (item.fType & MFT_SEPARATOR) {
      out.push_back({where + L" (separator)", L""});
      continue;
    }
    out.push_back({where, text});
    if (item.hSubMenu != nullptr) CollectMenu(item.hSubMenu, where, out);
  }
}

std::wstring Visible(const std::wstring& text) {
  std::wstring shown = L"\"";
  for (wchar_t c : text) {
    if (c == L'\n') shown += L"\\n";
    else if (c == L'\r') shown += L"\\r";
    else if (c == L'\t') shown += L"\\t";
    else shown += c;
  }
  return shown + L"\"";
}

}  // namespace

std::vector<ShownText> CollectTexts(HWND dialog) {
  std::vector<ShownText> out;
  out.push_back({L"caption", WindowText(dialog)});
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&out));
  if (HMENU menu = GetMenu(dialog)) CollectMenu(menu, L"", out);
  return out;
}

void PrintComparison(const std::vector<ShownText>& before, const std::vector<ShownText>& after) {
  std::wstring report;
  for (size_t i = 0; i < before.size(); ++i) {
    const ShownText& old = before[i];
    report += old.where + L": " + Visible(old.text);
    // A text that was empty and stays empty gets no mark at all.
    if (i < after.size() && after[i].text != old.text) report += L"\n      -> " + Visible(after[i].text);
    else if (!old.text.empty()) report += L"  (unchanged)";
    report += L"\n";
  }
  Print(report);
}

void Print(const std::wstring& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // A windowed program may have no standard output; the text is then dropped.
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  // The first call only measures. As the size is passed explicitly, no null is counted, and an
  // empty text gives 0 and ends here.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}
