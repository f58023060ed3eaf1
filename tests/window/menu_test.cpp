// Translating menu trees built with the menu calls and from a menu template,
// read back through the window manager.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "language_file.h"
#include "window_support.h"

using tktest::LoadedLanguage;
using tkwin::Narrow;

namespace {

// Menu trees are built from tables of items or from a template, translated in place by
// tkTranslateMenuW and read back item by item. A snapshot of the whole tree has to be taken before
// the call, because the check afterwards compares type, state, identifier, submenu and bitmap with
// it, and the text too where no translation is expected. The same table describes what is built
// and what is expected, so positions in table, snapshot and menu must agree. Keys match whole
// texts, including the & marker and the part after the tab.
const char kLanguage[] =
    "\"&File\" = \"&Datei\"\n"
    "\"&Open\\tCtrl+O\" = \"\xC3\x96" "&ffnen\\tStrg+O\"\n"
    "\"Open\" = \"\xC3\x96" "ffnen\"\n"
    "\"Save\" = \"Speichern\"\n"
    "\"Choice\" = \"Auswahl\"\n"
    "\"&Help\" = \"&Hilfe\"\n"
    "\"About\" = \"Info\"\n"
    "\"Deep\" = \"Tief\"\n"
    "\"Recent\" = \"Zuletzt\"\n"
    "\"One\" = \"Two\"\n"
    "\"Two\" = \"Three\"\n";

// kBitmap is an item that is only a bitmap; kBitmapString and kBitmapPopup
// show a bitmap beside their text (hbmpItem).
enum class Kind { kString, kSeparator, kOwnerDraw, kBitmap, kPopup, kBitmapString, kBitmapPopup };

bool IsPopup(Kind kind) { return kind == Kind::kPopup || kind == Kind::kBitmapPopup; }

// One row serves both building and checking. A table used only for checking may leave the text
// null, since the old text then comes from the snapshot.
struct Item {
  Kind kind;
  const wchar_t* text;
  const wchar_t* expected;  // null: left as it was
  UINT extraType = 0;       // type flags set after the item is appended
  // Used only for the two string kinds; Build ignores it for the others.
  UINT state = 0;
  std::vector<Item> children = {};
};

// The state of one item as the window manager reports it.
struct ItemState {
  UINT type;
  UINT state;
  UINT id;
  HMENU submenu;
  HBITMAP bitmap;
  std::wstring text;
};

// Reads by position, as separators and popups have no identifier of their own to find them by. A
// failed read is reported but does not stop the test: the record then goes on with whatever the
// call left in it.
ItemState ReadItem(HMENU menu, int position) {
  wchar_t text[2048] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_BITMAP;
  info.dwTypeData = text;
  info.cch = 2048;
  EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info));
  // The pointer is tested after the call because the window manager may clear it for an item
  // without a string; such an item gets an empty text.
  return ItemState{info.fType, info.fState, info.wID, info.hSubMenu, info.hbmpItem, info.dwTypeData ? text : L""};
}

// Owns the bitmaps, which DestroyMenu does not delete. Declare the builder before the ScopedMenu
// that holds its menu, so that the menu is destroyed first and never refers to a deleted bitmap.
class MenuBuilder {
 public:
  ~MenuBuilder() {
    for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
  }
  // Appends the items in table order and calls itself for popups, so a submenu is complete before
  // its parent item exists. The parent menu then owns the submenu, and destroying the returned
  // menu frees the whole tree. Only the outermost menu can be a bar.
  HMENU Build(const std::vector<Item>& items, bool bar) {
    HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
    for (const Item& item : items) {
      switch (item.kind) {
        case Kind::kString:
        case Kind::kBitmapString:
          AppendMenuW(menu, MF_STRING | item.state, nextId_++, item.text);
          break;
        case Kind::kSeparator:
          AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
          break;
        case Kind::kOwnerDraw:
          AppendMenuW(menu, MF_OWNERDRAW, nextId_++, reinterpret_cast<const wchar_t*>(item.text));
          break;
        case Kind::kBitmap:
          AppendMenuW(menu, MF_BITMAP, nextId_++, reinterpret_cast<const wchar_t*>(NewBitmap()));
          break;
        case Kind::kPopup:
        case Kind::kBitmapPopup:
          AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Build(item.children, false)), item.text);
          break;
      }
      // The bitmap is added in a second step to the item just appended, which is the last one.
      // With MIIM_BITMAP alone in the mask, its text stays as it is.
      if (item.kind == Kind::kBitmapString || item.kind == Kind::kBitmapPopup) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = NewBitmap();
        SetMenuItemInfoW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), TRUE, &info);
      }
      // Setting MIIM_FTYPE replaces all type flags at once, so the present ones are read first and
      // the extra ones added to them.
      if (item.extraType != 0) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        info.fType = ReadItem(menu, GetMenuItemCount(menu) - 1).type | item.extraType;
        SetMenuItemInfoW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), TRUE, &info);
      }
    }
    return menu;
  }

 private:
  HBITMAP NewBitmap() {
    bitmaps_.push_back(CreateBitmap(16, 16, 1, 32, nullptr));
    return bitmaps_.back();
  }
  // Runs on through all levels, so no two items that take one share an identifier. In kMenuBar
  // "Deep" gets 7, the two items under "Recent" 8 and 9, and "Save" on the bar 10.
  UINT nextId_ = 1;
  std::vector<HBITMAP> bitmaps_;
};

// Takes over the menu and destroys it with all submenus still attached. Copying is ruled out
// because two owners would destroy the same handle twice.
class ScopedMenu {
 public:
  explicit ScopedMenu(HMENU menu) : menu_(menu) {}
  ~ScopedMenu() { DestroyMenu(menu_); }
  ScopedMenu(const ScopedMenu&) = delete;
  ScopedMenu& operator=(const ScopedMenu&) = delete;
  HMENU get() const { return menu_; }

 private:
  HMENU menu_;
};

std::vector<ItemState> Snapshot(HMENU menu) {
  std::vector<ItemState> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) items.push_back(ReadItem(menu, i));
  return items;
}

// Snapshots a whole tree so that submenus can be compared after the walk.
struct TreeSnapshot {
  std::vector<ItemState> items;
  // Holds one entry for each item, an empty one where there is no submenu, so that children[i]
  // belongs to items[i].
  std::vector<TreeSnapshot> children;
};

TreeSnapshot SnapshotTree(HMENU menu) {
  TreeSnapshot tree{Snapshot(menu), {}};
  for (const ItemState& item : tree.items)
    tree.children.push_back(item.submenu != nullptr ? SnapshotTree(item.submenu) : TreeSnapshot{});
  return tree;
}

// Checks one level and calls itself for each popup; `before` must be a snapshot of the same menu.
// A wrong item count ends only the level it occurs in, before any index can run past the table.
// `where` grows into a path for the failure message, such as "bar/0 &File/3 Choice".
void ExpectTreeTranslated(HMENU menu, const std::vector<Item>& items, const TreeSnapshot& before,
                          const std::string& where) {
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(items.size())) << where;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string at = where + "/" + std::to_string(i) + " " + Narrow(before.items[i].text);
    const ItemState after = ReadItem(menu, static_cast<int>(i));
    const ItemState& old = before.items[i];
    EXPECT_EQ(after.type, old.type) << at;
    EXPECT_EQ(after.state, old.state) << at;
    EXPECT_EQ(after.id, old.id) << at;
    EXPECT_EQ(after.submenu, old.submenu) << at;
    EXPECT_EQ(after.bitmap, old.bitmap) << at;
    EXPECT_EQ(after.text, items[i].expected != nullptr ? items[i].expected : old.text) << at;
    if (IsPopup(items[i].kind)) ExpectTreeTranslated(after.submenu, items[i].children, before.children[i], at);
  }
}

const std::vector<Item> kMenuBar = {
    {Kind::kPopup, L"&File", L"&Datei", 0, 0, {
        {Kind::kString, L"&Open\tCtrl+O", L"\u00d6&ffnen\tStrg+O"},
        {Kind::kString, L"&Open", nullptr},  // the marker is part of the key
        {Kind::kSeparator, nullptr, nullptr},
        {Kind::kString, L"Choice", L"Auswahl", MFT_RADIOCHECK, MF_CHECKED},
        {Kind::kString, L"Unknown", nullptr, MFT_RADIOCHECK},
        {Kind::kOwnerDraw, nullptr, nullptr},
        {Kind::kBitmap, nullptr, nullptr},
        {Kind::kPopup, L"Untitled", nullptr, 0, 0, {  // a title without translation
            {Kind::kString, L"Deep", L"Tief"},
            {Kind::kPopup, L"Recent", L"Zuletzt", 0, 0, {
                {Kind::kString, L"Open", L"\u00d6ffnen"},
                {Kind::kString, L"Save", L"Speichern", MFT_RIGHTORDER},
            }},
        }},
    }},
    {Kind::kString, L"Save", L"Speichern", MFT_RIGHTORDER},
    {Kind::kPopup, L"&Help", L"&Hilfe", MFT_RIGHTJUSTIFY, 0, {
        {Kind::kString, L"About", L"Info"},
    }},
};

class MenuTranslation : public testing::Test {
 protected:
  LoadedLanguage language_{kLanguage};
};

TEST_F(MenuTranslation, TranslatesTextsAtEveryDepthAndKeepsEverythingElse) {
  MenuBuilder builder;
  ScopedMenu menu(builder.Build(kMenuBar, true));
  const TreeSnapshot before = SnapshotTree(menu.get());
  // Makes sure that the flag was really set. Had it been lost while building, it would be missing
  // before and after alike and the comparison would pass without testing anything.
  ASSERT_EQ(ReadItem(menu.get(), 2).type & MFT_RIGHTJUSTIFY, static_cast<UINT>(MFT_RIGHTJUSTIFY));

  ASSERT_EQ(tkTranslateMenuW(language_.index(), menu.get()), 1);
  ExpectTreeTranslated(menu.get(), kMenuBar, before, "bar");
}

// An item that shows a bitmap beside its text is translated like any other
// string item and keeps its bitmap; an item read after it, or first in a
// menu walked after another, is looked up from its own text only.
TEST_F(MenuTranslation, ItemsWithABitmapBesideTheirTextAreStringItems) {
  // Items without a translation follow items that have one: if the text "Open" were carried over
  // to "Unknown", that item would wrongly be translated.
  const std::vector<Item> bar = {
      {Kind::kPopup, L"&File", L"&Datei", 0, 0, {
          {Kind::kString, L"Open", L"\u00d6ffnen"},
          {Kind::kBitmapString, L"Unknown", nullptr},
          {Kind::kBitmapString, L"About", L"Info", MFT_RADIOCHECK},
          {Kind::kString, L"Open", L"\u00d6ffnen"},
      }},
      {Kind::kBitmapPopup, L"Recent", L"Zuletzt", 0, 0, {
          {Kind::kBitmapString, L"Untitled", nullptr},
          {Kind::kBitmapString, L"Save", L"Speichern"},
          {Kind::kBitmap, nullptr, nullptr},
          {Kind::kBitmapString, L"Unknown", nullptr},
      }},
  };
  MenuBuilder builder;
  ScopedMenu menu(builder.Build(bar, true));
  const TreeSnapshot before = SnapshotTree(menu.get());
  // Without a bitmap here, the comparison of bitmaps would only find null equal to null.
  ASSERT_NE(before.children[1].items[0].bitmap, nullptr);

  ASSERT_EQ(tkTranslateMenuW(language_.index(), menu.get()), 1);
  ExpectTreeTranslated(menu.get(), bar, before, "bar");
}

// Writes a menu template: each item's option word, its identifier (not for
// popups) and its text; MF_END closes a level.
class MenuTemplate {
 public:
  MenuTemplate() { words_ = {0, 0}; }  // version 0, no extra header
  MenuTemplate& Popup(const wchar_t* text, bool last = false) { return Put(MF_POPUP | (last ? MF_END : 0), 0, text); }
  MenuTemplate& Entry(const wchar_t* text, WORD id, bool last = false) {
    return Put(last ? MF_END : 0, id, text, true);
  }
  const void* get() const { return words_.data(); }

 private:
  // Whether an identifier is written is passed separately, because 0 is a valid one: the separator
  // writes it, while a popup must have no such word at all.
  MenuTemplate& Put(WORD option, WORD id, const wchar_t* text, bool withId = false) {
    words_.push_back(option);
    if (withId) words_.push_back(id);
    for (const wchar_t* p = text; *p != 0; ++p) words_.push_back(static_cast<WORD>(*p));
    words_.push_back(0);
    return *this;
  }
  std::vector<WORD> words_;
};

TEST_F(MenuTranslation, TranslatesAMenuLoadedFromATemplate) {
  MenuTemplate source;
  // The levels follow from the `last` arguments, not from the layout of the chain: "Unknown"
  // closes "&File", "Untitled" is the last item of the bar, "Recent" the last in "Untitled" and
  // "Save" the last in "Recent".
  source.Popup(L"&File")
      .Entry(L"&Open\tCtrl+O", 1)
      .Entry(L"", 0)  // a separator
      .Entry(L"Unknown", 3, true)
      .Popup(L"Untitled", true)
      .Entry(L"Deep", 4)
      .Popup(L"Recent", true)
      .Entry(L"Save", 5, true);
  ScopedMenu menu(LoadMenuIndirectW(source.get()));
  ASSERT_NE(menu.get(), nullptr);
  const std::vector<Item> expected = {
      {Kind::kPopup, L"&File", L"&Datei", 0, 0, {
          {Kind::kString, nullptr, L"\u00d6&ffnen\tStrg+O"},
          {Kind::kSeparator, nullptr, nullptr},
          {Kind::kString, nullptr, nullptr},
      }},
      {Kind::kPopup, nullptr, nullptr, 0, 0, {
          {Kind::kString, nullptr, L"Tief"},
          {Kind::kPopup, nullptr, L"Zuletzt", 0, 0, {{Kind::kString, nullptr, L"Speichern"}}},
      }},
  };
  const TreeSnapshot before = SnapshotTree(menu.get());
  ASSERT_EQ(tkTranslateMenuW(language_.index(), menu.get()), 1);
  ExpectTreeTranslated(menu.get(), expected, before, "template");
}

TEST_F(MenuTranslation, RefusedMenusAndIndicesTouchNothing) {
  MenuBuilder builder;
  ScopedMenu menu(builder.Build(kMenuBar, true));
  HMENU destroyed = CreatePopupMenu();
  DestroyMenu(destroyed);
  int released = -1;
  {
    // The inner block ends this language, so the index kept from it was once in use but no longer
    // is.
    LoadedLanguage other(kLanguage, "other.lang");
    released = other.index();
  }
  const TreeSnapshot before = SnapshotTree(menu.get());

  EXPECT_EQ(tkTranslateMenuW(language_.index(), nullptr), 0);
  EXPECT_EQ(tkTranslateMenuW(language_.index(), destroyed), 0);
  for (int index : {-1, 1000, released}) EXPECT_EQ(tkTranslateMenuW(index, menu.get()), 0) << index;
  // Nothing changed: every item compares equal with no translation expected.
  std::vector<Item> untouched = kMenuBar;
  // A std::function, since the lambda has to call itself for the children.
  std::function<void(std::vector<Item>&)> clear = [&](std::vector<Item>& items) {
    for (Item& item : items) {
      item.expected = nullptr;
      clear(item.children);
    }
  };
  clear(untouched);
  ExpectTreeTranslated(menu.get(), untouched, before, "bar");

  // A menu without items is not refused: there is nothing to translate, and the call still
  // succeeds.
  ScopedMenu empty(CreatePopupMenu());
  EXPECT_EQ(tkTranslateMenuW(language_.index(), empty.get()), 1);
}

TEST_F(MenuTranslation, ASecondPassTranslatesOnlyWhatReadsBackAsABuiltInString) {
  ScopedMenu menu(CreatePopupMenu());
  AppendMenuW(menu.get(), MF_STRING, 1, L"One");
  AppendMenuW(menu.get(), MF_STRING, 2, L"Open");
  // "One" becomes "Two", which is itself a key and becomes "Three" in the second pass. "Three" is
  // no key, so the third pass changes nothing.
  const wchar_t* afterPass[] = {L"Two", L"Three", L"Three"};
  for (const wchar_t* expected : afterPass) {
    ASSERT_EQ(tkTranslateMenuW(language_.index(), menu.get()), 1);
    EXPECT_EQ(ReadItem(menu.get(), 0).text, expected);
    EXPECT_EQ(ReadItem(menu.get(), 1).text, L"\u00d6ffnen");
  }
}

TEST_F(MenuTranslation, AnItemWhoseSubmenuIsGoneEndsOnlyThatLevel) {
  ScopedMenu menu(CreatePopupMenu());
  HMENU gone = CreatePopupMenu();
  AppendMenuW(gone, MF_STRING, 1, L"Open");
  AppendMenuW(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(gone), L"Recent");
  AppendMenuW(menu.get(), MF_STRING, 2, L"Deep");
  // Destroyed only after it was attached, so the outer menu keeps an item whose submenu no longer
  // exists. "Deep" comes after that item to show that the outer level is still walked to its end.
  DestroyMenu(gone);
  ASSERT_EQ(tkTranslateMenuW(language_.index(), menu.get()), 1);
  EXPECT_EQ(ReadItem(menu.get(), 0).text, L"Zuletzt");
  EXPECT_EQ(ReadItem(menu.get(), 1).text, L"Tief");
}

// Item texts are read into 1024 bytes and looked up cut to 1023, even when
// the window manager fills the whole buffer.
TEST(MenuTextLength, TextsAreLookedUpCutTo1023Bytes) {
  LoadedLanguage language("\"" + std::string(1023, 'A') + "\" = \"Long\"\n");
  const struct {
    size_t length;
    // The key has 1023 letters. A text of 1022 is too short to match and stays; 1024 and 1100 are
    // cut to 1023 and match.
    const wchar_t* expected;
  } cases[] = {{1022, nullptr}, {1023, L"Long"}, {1024, L"Long"}, {1100, L"Long"}};
  for (const auto& c : cases) {
    ScopedMenu menu(CreatePopupMenu());
    const std::wstring text(c.length, L'A');
    AppendMenuW(menu.get(), MF_STRING, 1, text.c_str());
    ASSERT_EQ(tkTranslateMenuW(language.index(), menu.get()), 1);
    // ReadItem has room for 2048 characters, so a text of 1100 left untranslated would be read
    // back whole.
    EXPECT_EQ(ReadItem(menu.get(), 0).text, c.expected != nullptr ? c.expected : text) << c.length;
  }
}

}  // namespace
