// Dialogs and menus whose texts the host set with the ANSI calls from
// Windows-1252 bytes, translated with a UTF-8 language file and read back as
// UTF-16.
#include <gtest/gtest.h>

#include "language_file.h"
#include "non_ascii_language.h"
#include "window_support.h"

using tktest::kNonAsciiLanguage;
using tktest::LoadedLanguage;
using tkwin::DialogTemplate;
using tkwin::Narrow;
using tkwin::ScopedWindow;
using tkwin::WindowText;

namespace {

// The expected texts hold where the ANSI code page is Windows-1252. There the byte 0x96 is an en
// dash, so it reads back as U+2013.
struct TextCase {
  const char* ansi;        // set with the ANSI call
  const wchar_t* expected;  // read back with the wide call
};

// The last one has no entry and keeps its text.
const TextCase kTexts[] = {
    {"Don\x92t save", L"Nicht speichern"},
    {"Loading\x85", L"Wird geladen\u2026"},
    {"Copyright \xA9 2026", L"Urheberrecht \u00a9 2026"},
    {"Caf\xE9 \x96 menu", L"Caf\u00e9 \u2013 Men\u00fc"},
    {"Caf\xE9 closed", L"Caf\u00e9 closed"},
};

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr WORD kFirstId = 100;
constexpr WORD kTabId = 200;

TEST(AnsiTexts, DialogCaptionControlsAndTabItemsAreTranslated) {
  LoadedLanguage language(kNonAsciiLanguage);
  DialogTemplate dialog(L"", kDialogStyle, 0, 200, 160);
  WORD id = kFirstId;
  short y = 2;
  // Even rows become statics and odd rows buttons, with the ids 100 to 104 in table order. y
  // leaves the loop at 62, which puts the tab control below them.
  for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i, y += 12)
    dialog.Add(i % 2 == 0 ? L"Static" : L"Button", L"", id++, 0, 4, y, 150, 10);
  dialog.Add(L"SysTabControl32", L"", kTabId, 0, 4, y, 190, 40);
  ScopedWindow window(tkwin::CreateDialogFrom(dialog));
  ASSERT_NE(window.get(), nullptr);
  // The template takes wide strings, so the ANSI bytes have to be set after the dialog exists.
  SetWindowTextA(window.get(), "Caf\xE9 mode");
  id = kFirstId;
  for (const TextCase& text : kTexts) SetWindowTextA(GetDlgItem(window.get(), id++), text.ansi);
  HWND tab = GetDlgItem(window.get(), kTabId);
  for (const TextCase& text : kTexts) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(text.ansi);
    // Inserting at the current item count appends, so tab item i holds row i of the table.
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)),
                 reinterpret_cast<LPARAM>(&item));
  }
  // Watches the row without an entry, id 104. It starts after the setup has set the text, so that
  // write is not counted.
  tkwin::WriteWatch untouched(GetDlgItem(window.get(), kFirstId + 4));

  ASSERT_EQ(tkTranslateDialogW(language.index(), window.get()), 1);
  EXPECT_EQ(WindowText(window.get()), L"Caf\u00e9-Modus");
  id = kFirstId;
  int position = 0;
  for (const TextCase& text : kTexts) {
    EXPECT_EQ(Narrow(WindowText(GetDlgItem(window.get(), id++))), Narrow(text.expected)) << text.ansi;
    EXPECT_EQ(Narrow(tkwin::TabItemText(tab, position++)), Narrow(text.expected)) << text.ansi;
  }
  EXPECT_EQ(untouched.counts().texts, 0) << "a text without entry is not written";
}

// Reads by position because the table's items share the command id 1. A failed read returns 0 and
// gives an empty string.
std::wstring MenuText(HMENU menu, int position) {
  wchar_t text[256] = {};
  int n = GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return std::wstring(text, static_cast<size_t>(n > 0 ? n : 0));
}

TEST(AnsiTexts, MenuItemsAndSubmenusAreTranslated) {
  LoadedLanguage language(kNonAsciiLanguage);
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  for (const TextCase& text : kTexts) AppendMenuA(popup, MF_STRING, 1, text.ansi);
  // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
  // would become part of \xDF.
  AppendMenuA(popup, MF_STRING, 2, "&Gr\xFC\xDF" "e\tCtrl+G");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Caf\xE9 mode");

  // Only the bar is passed, so the popup's texts change only if the call descends into submenus.
  ASSERT_EQ(tkTranslateMenuW(language.index(), bar), 1);
  EXPECT_EQ(Narrow(MenuText(bar, 0)), Narrow(L"Caf\u00e9-Modus"));
  int position = 0;
  for (const TextCase& text : kTexts) EXPECT_EQ(Narrow(MenuText(popup, position++)), Narrow(text.expected)) << text.ansi;
  // The loop leaves position at 5, the item appended after the table's rows.
  EXPECT_EQ(Narrow(MenuText(popup, position)), Narrow(L"&Hallo\tStrg+G"));
  // Destroying the bar also destroys the popup attached to it.
  DestroyMenu(bar);
}

}  // namespace
