// The menu walk with window-manager functions that fail to read an item:
// such an item is neither looked up nor entered.
#include <gtest/gtest.h>

#include <string>

#include "dictionary/dictionary.h"
#include "test_support.h"
#include "window/menu_translation.h"

namespace {

UINT g_unreadablePosition = 0;

// Reads the item as the window manager does, then reports failure for one
// position, leaving the record filled as a careless caller would use it.
BOOL WINAPI GetMenuItemInfoFailingAt(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  BOOL read = GetMenuItemInfoW(menu, item, byPosition, info);
  return byPosition && item == g_unreadablePosition ? FALSE : read;
}

std::wstring ItemText(HMENU menu, UINT position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return text;
}

TEST(MenuWalk, AnItemThatCannotBeReadIsSkippedWithItsSubmenu) {
  tktest::TempDir dir;
  const tktest::WString path = dir.WriteWide("lang.lang",
                                             "\"Recent\" = \"Zuletzt\"\n\"Open\" = \"Offen\"\n"
                                             "\"Deep\" = \"Tief\"\n\"Save\" = \"Speichern\"\n");
  tk::CDictionary dictionary;
  ASSERT_TRUE(dictionary.LoadFile(path.c_str()).value());

  HMENU menu = CreatePopupMenu();
  HMENU first = CreatePopupMenu();
  HMENU skipped = CreatePopupMenu();
  AppendMenuW(first, MF_STRING, 1, L"Open");
  AppendMenuW(skipped, MF_STRING, 2, L"Open");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(first), L"Recent");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(skipped), L"Deep");
  AppendMenuW(menu, MF_STRING, 3, L"Save");

  const tk::CWindowApi* bound = tk::WindowApi();
  ASSERT_NE(bound, nullptr);
  tk::CWindowApi api = *bound;
  api.GetMenuItemInfoW = GetMenuItemInfoFailingAt;
  g_unreadablePosition = 1;
  EXPECT_EQ(tk::TranslateMenuItems(api, &dictionary, menu), 1);

  EXPECT_EQ(ItemText(menu, 0), L"Zuletzt");
  EXPECT_EQ(ItemText(first, 0), L"Offen");
  EXPECT_EQ(ItemText(menu, 1), L"Deep");
  EXPECT_EQ(ItemText(skipped, 0), L"Open");
  EXPECT_EQ(ItemText(menu, 2), L"Speichern");
  DestroyMenu(menu);
}

}  // namespace
