// Translating dialogs built from in-memory templates, read back through the
// window manager.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "language_file.h"
#include "window_support.h"

using tktest::LoadedLanguage;
using tkwin::DialogTemplate;
using tkwin::Narrow;
using tkwin::ScopedWindow;
using tkwin::WindowText;
using tkwin::WriteWatch;

namespace {

// "Editable", "Listed", "Combined" and "Save" have entries although their controls must keep their
// texts, so an unchanged text there shows that the control was skipped and not that the lookup
// failed. "Unknown" and "Untitled" must stay without an entry. "One" leads to "Two" and "Two" to
// "Three", which the repeated passes rely on.
const char kLanguage[] =
    "\"Settings\" = \"Einstellungen\"\n"
    "\"Open\" = \"\xC3\x96" "ffnen\"\n"
    "\"&Cancel\" = \"&Abbrechen\"\n"
    "\"Remember\" = \"Merken\"\n"
    "\"Choice\" = \"Auswahl\"\n"
    "\"Group\" = \"Gruppe\"\n"
    "\"Visit <a>site</a>\" = \"Besuche <a>Seite</a>\"\n"
    "\"Read only\" = \"Nur lesen\"\n"
    "\"Editable\" = \"Bearbeitbar\"\n"
    "\"Listed\" = \"Gelistet\"\n"
    "\"Combined\" = \"Kombiniert\"\n"
    "\"Help page\" = \"Hilfeseite\"\n"
    "\"Save\" = \"Speichern\"\n"
    "\"%d files\" = \"Dateien\"\n"       // placeholder lost: not used
    "\"%d left\" = \"noch %d\"\n"
    "\"Range \xE2\x80\x93 end\" = \"Bereich \xE2\x80\x93 Ende\"\n"
    "\"First tab\" = \"Erste Karte\"\n"
    "\"Second tab\" = \"Zweite Karte\"\n"
    "\"Inner\" = \"Innen\"\n"
    "\"Deep\" = \"Tief\"\n"
    "\"One\" = \"Two\"\n"
    "\"Two\" = \"Three\"\n";

// The buffer holds 15 characters and a terminator, so the 17 characters of "sysTabControl32Ex"
// come back as "sysTabControl32". If the call fails, the zeroed buffer gives an empty string.
std::string ClassName(HWND window) {
  char name[16] = {};
  GetClassNameA(window, name, 16);
  return name;
}

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Counts the writes to a window and all its descendants.
class TreeWatch {
 public:
  // EnumChildWindows also visits the children of children, so the edit inside a combo box gets a
  // watch too. Windows created later have none, so build the tree first.
  explicit TreeWatch(HWND top) {
    Watch(top);
    EnumChildWindows(top, WatchChild, reinterpret_cast<LPARAM>(this));
  }
  // at() throws for a window without a watch, so a wrong handle cannot pass as one with no writes.
  int Texts(HWND window) const { return watches_.at(window)->counts().texts; }
  int TabItems(HWND window) const { return watches_.at(window)->counts().tabItems; }
  // Tab item writes are counted apart and are not part of this sum.
  int AllTexts() const {
    int total = 0;
    for (const auto& [window, watch] : watches_) total += watch->counts().texts;
    return total;
  }

 private:
  // The enumeration stops at the first FALSE, which would leave the remaining windows without a
  // watch.
  static BOOL CALLBACK WatchChild(HWND child, LPARAM self) {
    reinterpret_cast<TreeWatch*>(self)->Watch(child);
    return TRUE;
  }
  void Watch(HWND window) { watches_[window] = std::make_unique<WriteWatch>(window); }
  std::map<HWND, std::unique_ptr<WriteWatch>> watches_;
};

// A row both builds a control and checks it: expected decides which text must be read back and
// whether one write or none is counted.
struct ControlCase {
  const wchar_t* className;
  DWORD style;
  const wchar_t* text;
  const wchar_t* expected;  // null: left as it was
};

// Every control class the walk translates, and some it leaves alone.
const ControlCase kControls[] = {
    {L"Static", SS_LEFT, L"Open", L"\u00d6ffnen"},
    {L"Button", BS_PUSHBUTTON, L"&Cancel", L"&Abbrechen"},
    {L"Button", BS_AUTOCHECKBOX, L"Remember", L"Merken"},
    {L"Button", BS_AUTORADIOBUTTON, L"Choice", L"Auswahl"},
    {L"Button", BS_GROUPBOX, L"Group", L"Gruppe"},
    {L"SysLink", 0, L"Visit <a>site</a>", L"Besuche <a>Seite</a>"},
    {L"Edit", ES_READONLY | ES_AUTOHSCROLL, L"Read only", L"Nur lesen"},
    {L"Edit", ES_AUTOHSCROLL, L"Editable", nullptr},
    {L"ListBox", LBS_NOTIFY, L"Listed", nullptr},
    {L"HyperLink", 0, L"Help page", L"Hilfeseite"},  // a superclass of the static control
    {L"ButtonBar", BS_PUSHBUTTON, L"Save", nullptr},  // a superclass named beyond "button"
    {L"Static", 0, L"Unknown", nullptr},
    {L"Static", 0, L"%d files", nullptr},
    {L"Static", 0, L"%d left", L"noch %d"},
    {L"Static", 0, L"Range \u2013 end", L"Bereich \u2013 Ende"},
    {L"Static", 0, L"", nullptr},
};

// The 16 rows of the table take the ids 100 to 115 in order. With more than 100 rows they would
// run into kComboId.
constexpr WORD kFirstId = 100;
constexpr WORD kComboId = 200;
constexpr WORD kTabId = 201;
constexpr WORD kSuperTabId = 202;
constexpr WORD kEmptyTabId = 203;

class DialogTranslation : public testing::Test {
 protected:
  // Runs once before the first test of the suite, since a window class stays registered beyond a
  // single test. The classes must exist before CreateFullDialog, because a dialog without
  // DS_NOFAILCREATE is not created when one of its controls has an unknown class.
  static void SetUpTestSuite() {
    tkwin::RegisterSuperclass(L"Static", L"HyperLink");
    tkwin::RegisterSuperclass(L"Button", L"ButtonBar");
    // This name differs from the system class in its first letter's case and in its two extra
    // characters, so it tests both the comparison and the cut name.
    tkwin::RegisterSuperclass(L"SysTabControl32", L"sysTabControl32Ex");
  }

  // A dialog holding every control of the table, a combo box and three tab
  // controls.
  static HWND CreateFullDialog(const wchar_t* caption) {
    DialogTemplate dialog(caption, kDialogStyle, 0, 300, 300);
    short y = 2;
    WORD id = kFirstId;
    for (const ControlCase& control : kControls) {
      dialog.Add(control.className, control.text, id++, control.style, 4, y, 140, 10);
      y += 12;
    }
    dialog.Add(L"ComboBox", L"", kComboId, CBS_DROPDOWN, 150, 2, 100, 60);
    dialog.Add(L"SysTabControl32", L"", kTabId, 0, 150, 70, 140, 40);
    dialog.Add(L"sysTabControl32Ex", L"", kSuperTabId, 0, 150, 120, 140, 40);
    dialog.Add(L"SysTabControl32", L"", kEmptyTabId, 0, 150, 170, 140, 40);
    HWND window = tkwin::CreateDialogFrom(dialog);
    if (window == nullptr) return nullptr;
    // A dialog template has no place for tab items, so they are added once the controls exist. The
    // middle item has no entry, and kEmptyTabId is left without items.
    SetWindowTextW(GetDlgItem(window, kComboId), L"Combined");
    tkwin::AddTabItem(GetDlgItem(window, kTabId), L"First tab");
    tkwin::AddTabItem(GetDlgItem(window, kTabId), L"Unknown");
    tkwin::AddTabItem(GetDlgItem(window, kTabId), L"Second tab");
    tkwin::AddTabItem(GetDlgItem(window, kSuperTabId), L"First tab");
    return window;
  }

  // GoogleTest builds a new fixture for each test, so each one loads the language anew and shares
  // no index with the test before.
  LoadedLanguage language_{kLanguage};
};

TEST_F(DialogTranslation, TranslatesCaptionAndTheTextsOfTranslatedClassesOnly) {
  ScopedWindow dialog(CreateFullDialog(L"Settings"));
  ASSERT_NE(dialog.get(), nullptr);
  // The walk meets class names in other letter cases than it compares
  // with, and the tab superclass's name cut to 15 characters.
  EXPECT_EQ(ClassName(GetDlgItem(dialog.get(), kFirstId)), "Static");
  EXPECT_EQ(ClassName(GetDlgItem(dialog.get(), kSuperTabId)), "sysTabControl32");
  // Made after CreateFullDialog has filled the controls, so that setting the combo box's text is
  // not counted as a write.
  TreeWatch writes(dialog.get());

  ASSERT_EQ(tkTranslateDialogW(language_.index(), dialog.get()), 1);

  EXPECT_EQ(WindowText(dialog.get()), L"Einstellungen");
  EXPECT_EQ(writes.Texts(dialog.get()), 1);
  // Starts at 1 for the caption. Ten rows of the table have an expected text, so the total
  // compared with AllTexts() comes to 11.
  int expectedWrites = 1;
  WORD id = kFirstId;
  for (const ControlCase& control : kControls) {
    HWND window = GetDlgItem(dialog.get(), id++);
    ASSERT_NE(window, nullptr) << Narrow(control.className);
    // For a row without an expected text, the control must still show the text it was created
    // with.
    const std::wstring expected = control.expected != nullptr ? control.expected : control.text;
    EXPECT_EQ(WindowText(window), expected) << Narrow(control.className) << " " << Narrow(control.text);
    // A text is written only when a translation was used.
    EXPECT_EQ(writes.Texts(window), control.expected != nullptr ? 1 : 0) << Narrow(control.text);
    expectedWrites += control.expected != nullptr ? 1 : 0;
  }
  EXPECT_EQ(WindowText(GetDlgItem(dialog.get(), kComboId)), L"Combined");
  // Nothing else, the combo box's own edit included, was written.
  EXPECT_EQ(writes.AllTexts(), expectedWrites);

  HWND tab = GetDlgItem(dialog.get(), kTabId);
  ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(tkwin::TabItemText(tab, 0), L"Erste Karte");
  EXPECT_EQ(tkwin::TabItemText(tab, 1), L"Unknown");
  EXPECT_EQ(tkwin::TabItemText(tab, 2), L"Zweite Karte");
  // Two of the three items have an entry, and the one without must not be written back.
  EXPECT_EQ(writes.TabItems(tab), 2);
  HWND superTab = GetDlgItem(dialog.get(), kSuperTabId);
  EXPECT_EQ(tkwin::TabItemText(superTab, 0), L"Erste Karte");
  EXPECT_EQ(writes.TabItems(superTab), 1);
  EXPECT_EQ(writes.TabItems(GetDlgItem(dialog.get(), kEmptyTabId)), 0);
}

TEST_F(DialogTranslation, CaptionWithoutTranslationIsKeptAndControlsAreStillTranslated) {
  ScopedWindow dialog(CreateFullDialog(L"Untitled"));
  ASSERT_NE(dialog.get(), nullptr);
  TreeWatch writes(dialog.get());
  // The result is 1 even though the caption has no entry, so it does not tell whether the caption
  // was translated.
  ASSERT_EQ(tkTranslateDialogW(language_.index(), dialog.get()), 1);
  EXPECT_EQ(WindowText(dialog.get()), L"Untitled");
  EXPECT_EQ(writes.Texts(dialog.get()), 0);
  EXPECT_EQ(WindowText(GetDlgItem(dialog.get(), kFirstId)), L"\u00d6ffnen");
}

TEST_F(DialogTranslation, ControlsOfNestedChildWindowsAreTranslated) {
  DialogTemplate outer(L"Untitled", kDialogStyle, 0, 200, 150);
  outer.Add(L"Static", L"Open", 10, 0, 4, 4, 80, 10);
  ScopedWindow dialog(tkwin::CreateDialogFrom(outer));
  ASSERT_NE(dialog.get(), nullptr);
  DialogTemplate inner(L"", DS_CONTROL | WS_CHILD | WS_VISIBLE, 0, 150, 80);
  inner.Add(L"Static", L"Inner", 20, 0, 4, 4, 80, 10);
  // Only the outer dialog sits in a ScopedWindow. The windows below are its descendants, and
  // Windows destroys them together with it.
  HWND childDialog = tkwin::CreateDialogFrom(inner, dialog.get());
  ASSERT_NE(childDialog, nullptr);
  HWND pane = CreateWindowExW(0, tkwin::PaneClass(), L"", WS_CHILD | WS_VISIBLE, 0, 40, 200, 60, childDialog,
                              nullptr, nullptr, nullptr);
  HWND innerPane = CreateWindowExW(0, tkwin::PaneClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 40, pane,
                                   nullptr, nullptr, nullptr);
  // The button lies four levels below the dialog: child dialog, pane, inner pane, button. A walk
  // over direct children alone would not reach it.
  HWND deep = CreateWindowExW(0, L"Button", L"Deep", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 80, 20,
                              innerPane, nullptr, nullptr, nullptr);
  ASSERT_NE(deep, nullptr);

  ASSERT_EQ(tkTranslateDialogW(language_.index(), dialog.get()), 1);
  EXPECT_EQ(WindowText(GetDlgItem(dialog.get(), 10)), L"\u00d6ffnen");
  // GetDlgItem looks at direct children only, so id 20 is asked of the child dialog, and the
  // button is checked through its own handle.
  EXPECT_EQ(WindowText(GetDlgItem(childDialog, 20)), L"Innen");
  EXPECT_EQ(WindowText(deep), L"Tief");
}

TEST_F(DialogTranslation, RefusedWindowsAndIndicesTouchNothing) {
  ScopedWindow dialog(CreateFullDialog(L"Settings"));
  ASSERT_NE(dialog.get(), nullptr);
  // Yields a handle that was valid once and no longer names a window, a different case from the
  // null handle.
  HWND destroyed = CreateWindowExW(0, tkwin::PaneClass(), L"Settings", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
  DestroyWindow(destroyed);
  // The inner scope releases the second language at its end, which leaves an index that was valid
  // before. It is kept outside the scope for the calls below.
  int released = -1;
  {
    LoadedLanguage other(kLanguage, "other.lang");
    released = other.index();
  }
  TreeWatch writes(dialog.get());

  EXPECT_EQ(tkTranslateDialogW(language_.index(), nullptr), 0);
  EXPECT_EQ(tkTranslateDialogW(language_.index(), destroyed), 0);
  for (int index : {-1, 1000, released}) EXPECT_EQ(tkTranslateDialogW(index, dialog.get()), 0) << index;
  // The caption and several controls have entries, so a call that went ahead would show up here as
  // writes.
  EXPECT_EQ(writes.AllTexts(), 0);
  EXPECT_EQ(writes.TabItems(GetDlgItem(dialog.get(), kTabId)), 0);
  EXPECT_EQ(WindowText(dialog.get()), L"Settings");
}

TEST_F(DialogTranslation, ASecondPassTranslatesOnlyWhatReadsBackAsABuiltInString) {
  DialogTemplate dialog(L"", kDialogStyle, 0, 100, 40);
  dialog.Add(L"Static", L"One", 10, 0, 4, 4, 80, 10);
  dialog.Add(L"Static", L"Open", 11, 0, 4, 16, 80, 10);
  ScopedWindow window(tkwin::CreateDialogFrom(dialog));
  ASSERT_NE(window.get(), nullptr);
  HWND chained = GetDlgItem(window.get(), 10);
  HWND accented = GetDlgItem(window.get(), 11);
  WriteWatch chainedWrites(chained);
  WriteWatch accentedWrites(accented);

  // The first pass turns "One" into "Two" and the second turns that into "Three", which has no
  // entry, so the third changes nothing. That makes two writes. "Open" is written once, because
  // its translation is not itself a key.
  const wchar_t* afterPass[] = {L"Two", L"Three", L"Three"};
  for (const wchar_t* expected : afterPass) {
    ASSERT_EQ(tkTranslateDialogW(language_.index(), window.get()), 1);
    EXPECT_EQ(WindowText(chained), expected);
    EXPECT_EQ(WindowText(accented), L"\u00d6ffnen");
  }
  EXPECT_EQ(chainedWrites.counts().texts, 2);
  EXPECT_EQ(accentedWrites.counts().texts, 1);
}

// Reports the read of item 1 done without writing its text, as a control of
// another process does for an address that is not its own.
LRESULT CALLBACK SilentItemReadProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // wParam is the item's index. Items 0 and 2 go on to the control and are read as usual.
  if (message == TCM_GETITEMW && wParam == 1) return TRUE;
  return DefSubclassProc(tab, message, wParam, lParam);
}

TEST_F(DialogTranslation, ATabItemWhoseReadWritesNothingIsNotLookedUp) {
  DialogTemplate dialog(L"", kDialogStyle, 0, 200, 60);
  dialog.Add(L"SysTabControl32", L"", 10, 0, 4, 4, 150, 40);
  ScopedWindow window(tkwin::CreateDialogFrom(dialog));
  ASSERT_NE(window.get(), nullptr);
  HWND tab = GetDlgItem(window.get(), 10);
  for (const wchar_t* text : {L"First tab", L"Unknown", L"Second tab"}) tkwin::AddTabItem(tab, text);
  // If a walk kept using one buffer and trusted the TRUE, it could take the text left from item 0
  // for that of item 1 and write a wrong translation there.
  SetWindowSubclass(tab, SilentItemReadProc, 1, 0);
  ASSERT_EQ(tkTranslateDialogW(language_.index(), window.get()), 1);
  // The procedure and the id must both match those given to SetWindowSubclass. It comes off before
  // the checks, since a TCM_GETITEMW for item 1 returns no text while it is in place.
  RemoveWindowSubclass(tab, SilentItemReadProc, 1);
  EXPECT_EQ(tkwin::TabItemText(tab, 0), L"Erste Karte");
  EXPECT_EQ(tkwin::TabItemText(tab, 1), L"Unknown");
  EXPECT_EQ(tkwin::TabItemText(tab, 2), L"Zweite Karte");
}

TEST(DialogTextLength, TextsAreLookedUpCutToTheWorkBuffer) {
  const std::string kept(4095, 'x');
  LoadedLanguage language("\"" + kept + "\" = \"Cut\"\n");
  // The text has 4099 characters and the key 4095. The lookup succeeds only if the text is cut to
  // 4095, the length that fits a buffer of 4096 with its terminator; looked up whole, it has no
  // entry.
  const std::wstring longText = std::wstring(4095, L'x') + L"tail";
  DialogTemplate dialog(L"", kDialogStyle, 0, 200, 100);
  dialog.Add(L"Static", L"", 10, 0, 4, 4, 80, 10);
  dialog.Add(L"SysTabControl32", L"", 11, 0, 4, 20, 150, 40);
  ScopedWindow window(tkwin::CreateDialogFrom(dialog));
  ASSERT_NE(window.get(), nullptr);
  // The same long text goes into the caption, a static and a tab item, since tab items are read
  // with a different message than window texts.
  SetWindowTextW(window.get(), longText.c_str());
  SetWindowTextW(GetDlgItem(window.get(), 10), longText.c_str());
  tkwin::AddTabItem(GetDlgItem(window.get(), 11), longText.c_str());

  ASSERT_EQ(tkTranslateDialogW(language.index(), window.get()), 1);
  EXPECT_EQ(WindowText(window.get()), L"Cut");
  EXPECT_EQ(WindowText(GetDlgItem(window.get(), 10)), L"Cut");
  EXPECT_EQ(tkwin::TabItemText(GetDlgItem(window.get(), 11), 0), L"Cut");
}

// A window whose WM_GETTEXT fills the whole buffer with no terminator and
// reports it full, as a control that breaks the message's contract does.
std::string g_textWritten;

// For WM_GETTEXT, wParam is the buffer's size including the terminator, so a correct answer is at
// most wParam - 1. This one fills and reports the full size.
LRESULT CALLBACK UnterminatedTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETTEXT) {
    std::memset(reinterpret_cast<char*>(lParam), 'x', wParam);
    return static_cast<LRESULT>(wParam);
  }
  // Longer than the 4095 characters of the key, so the reported length does not give away where
  // the text is to end.
  if (message == WM_GETTEXTLENGTH) return 5000;
  // The class is registered with the ANSI call, so Windows hands this procedure its text as bytes,
  // even when the sender used the wide call.
  if (message == WM_SETTEXT) g_textWritten = reinterpret_cast<const char*>(lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(DialogTextLength, ATextThatFillsTheBufferWithoutATerminatorEndsAtItsLastByte) {
  // The static runs the registration once per process, since a second one under the same name
  // would fail when the test is repeated. The returned name is a string literal and outlives the
  // local structure.
  static const char* const kClass = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = UnterminatedTextProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = "tolka2TestUnterminated";
    RegisterClassExA(&windowClass);
    return windowClass.lpszClassName;
  }();
  // With a buffer of 4096 bytes full of "x", ending the text at the last byte leaves 4095 of them,
  // which is exactly this key. One more or one fewer would find no entry.
  LoadedLanguage language("\"" + std::string(4095, 'x') + "\" = \"Cut\"\n");
  ScopedWindow window(CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(window.get(), nullptr);
  // Drops what the procedure may have recorded before, so the check sees the translation's write.
  g_textWritten.clear();
  ASSERT_EQ(tkTranslateDialogW(language.index(), window.get()), 1);
  EXPECT_EQ(g_textWritten, "Cut");
}

}  // namespace
