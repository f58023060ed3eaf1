// tkTranslateDialogW on a real dialog and tkTranslateMenuW on a real menu
// with their allocations failing, once and from then on, in a session and as
// the first window call of a freshly loaded copy of the DLL (which binds the
// window manager then). A failed call leaves every text as it was; a walk
// that goes on without one lookup leaves that text alone and translates the
// others; nothing the call allocated stays allocated; the next call
// translates everything.
#include <gtest/gtest.h>

#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host_session.h"
#include "window_support.h"

namespace tkfault {
namespace {

// One text of a window or a menu: how to read it back, what it is before,
// and what it becomes (the same text when it must stay as it is).
struct Text {
  std::function<std::wstring()> read;
  std::wstring before;
  std::wstring after;
};

using Translated = std::bitset<32>;

// Which texts are translated now; fails on a text that is neither as it was
// nor its translation.
Translated ReadTexts(const std::vector<Text>& texts) {
  Translated translated;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::wstring now = texts[i].read();
    if (now == texts[i].after && now != texts[i].before) {
      translated.set(i);
    } else {
      EXPECT_EQ(tkwin::Narrow(now), tkwin::Narrow(texts[i].before)) << "text " << i;
    }
  }
  return translated;
}

Translated AllTranslatable(const std::vector<Text>& texts) {
  Translated all;
  for (size_t i = 0; i < texts.size(); ++i) all.set(i, texts[i].after != texts[i].before);
  return all;
}

// A dialog with a caption and each kind of control, among them one text
// found only by its UTF-8 form, one outside the code page, one without a
// translation and an editable edit, which keeps its text.
class CTestDialog {
 public:
  CTestDialog() {
    tkwin::DialogTemplate dialog(L"Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 240, 160);
    dialog.Add(L"Static", L"Open", 1, 0, 4, 4, 100, 10)
        .Add(L"Button", L"&Cancel", 2, BS_PUSHBUTTON, 4, 16, 60, 14)
        .Add(L"Button", L"Remember", 3, BS_AUTOCHECKBOX, 4, 32, 80, 10)
        .Add(L"Edit", L"Read only", 4, ES_READONLY, 4, 44, 80, 12)
        .Add(L"Edit", L"Editable", 5, 0, 4, 58, 80, 12)
        .Add(L"Static", L"Caf\u00E9", 6, 0, 4, 72, 80, 10)
        .Add(L"Static", L"Untranslated", 7, 0, 4, 84, 80, 10)
        .Add(WC_TABCONTROLW, L"", 8, 0, 4, 96, 200, 40)
        .Add(L"Static", L"\u22652 GB", 9, 0, 4, 140, 80, 10);
    window_ = std::make_unique<tkwin::ScopedWindow>(tkwin::CreateDialogFrom(dialog));
    HWND tab = GetDlgItem(hwnd(), 8);
    tkwin::AddTabItem(tab, L"First tab");
    tkwin::AddTabItem(tab, L"Second tab");
    AddText(hwnd(), L"Settings", L"Einstellungen");
    AddText(GetDlgItem(hwnd(), 1), L"Open", L"\u00D6ffnen");
    AddText(GetDlgItem(hwnd(), 2), L"&Cancel", L"&Abbrechen");
    AddText(GetDlgItem(hwnd(), 3), L"Remember", L"Merken");
    AddText(GetDlgItem(hwnd(), 4), L"Read only", L"Nur lesen");
    AddText(GetDlgItem(hwnd(), 5), L"Editable", L"Editable");
    AddText(GetDlgItem(hwnd(), 6), L"Caf\u00E9", L"Kaffee");
    AddText(GetDlgItem(hwnd(), 7), L"Untranslated", L"Untranslated");
    AddText(GetDlgItem(hwnd(), 9), L"\u22652 GB", L"ab 2 GB");
    texts_.push_back({[tab] { return tkwin::TabItemText(tab, 0); }, L"First tab", L"Erste Karte"});
    texts_.push_back({[tab] { return tkwin::TabItemText(tab, 1); }, L"Second tab", L"Zweite Karte"});
  }
  HWND hwnd() const { return window_->get(); }
  const std::vector<Text>& texts() const { return texts_; }
  int Translate(const CLoadedDll& dll, int index) const { return dll.tkTranslateDialogW(index, hwnd()); }

 private:
  void AddText(HWND window, const wchar_t* before, const wchar_t* after) {
    texts_.push_back({[window] { return tkwin::WindowText(window); }, before, after});
  }
  std::unique_ptr<tkwin::ScopedWindow> window_;
  std::vector<Text> texts_;
};

// A menu bar with a popup, a separator, a nested popup, a text found only
// by its UTF-8 form, one outside the code page and one without a
// translation.
class CTestMenu {
 public:
  CTestMenu() : bar_(CreateMenu()) {
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    AppendMenuW(recent, MF_STRING, 11, L"Deep");
    AppendMenuW(file, MF_STRING, 1, L"Open");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, 2, L"Caf\u00E9");
    AppendMenuW(file, MF_STRING, 3, L"Untranslated");
    AppendMenuW(file, MF_STRING, 4, L"\u22652 GB");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), L"Recent");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar_, MF_STRING, 20, L"&Help");
    AddItem(bar_, 0, L"&File", L"&Datei");
    AddItem(bar_, 1, L"&Help", L"&Hilfe");
    AddItem(file, 0, L"Open", L"\u00D6ffnen");
    AddItem(file, 2, L"Caf\u00E9", L"Kaffee");
    AddItem(file, 3, L"Untranslated", L"Untranslated");
    AddItem(file, 4, L"\u22652 GB", L"ab 2 GB");
    AddItem(file, 5, L"Recent", L"Zuletzt");
    AddItem(recent, 0, L"Deep", L"Tief");
  }
  ~CTestMenu() { DestroyMenu(bar_); }
  CTestMenu(const CTestMenu&) = delete;
  CTestMenu& operator=(const CTestMenu&) = delete;
  const std::vector<Text>& texts() const { return texts_; }
  int Translate(const CLoadedDll& dll, int index) const { return dll.tkTranslateMenuW(index, bar_); }

 private:
  void AddItem(HMENU menu, UINT position, const wchar_t* before, const wchar_t* after) {
    texts_.push_back({[menu, position] {
                        wchar_t text[256] = {};
                        GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
                        return std::wstring(text);
                      },
                      before, after});
  }
  HMENU bar_;
  std::vector<Text> texts_;
};

// What the walks of one window call share: texts translated so far when
// allocations fail from then on can only grow with the point of failure.
struct WindowTally {
  Translated lastTranslated;
};

// One call on a fresh `Target` with allocation `n` failing. True when one
// did. The dialog's two work buffers are its first allocations: without
// them the call fails and touches nothing.
template <class Target>
bool WindowAttempt(const CHostSession& session, FailureMode mode, uint64_t n, WindowTally& tally) {
  const CLoadedDll& dll = session.dll();
  Target target;
  const std::vector<Text>& texts = target.texts();
  Translated all = AllTranslatable(texts);
  size_t held = HeldBlocks();
  CFailingRun run(mode, n);
  int result = target.Translate(dll, CHostSession::kCalls);
  bool fired = run.End();
  EXPECT_EQ(HeldBlocks(), held) << "the call kept memory";
  Translated translated = ReadTexts(texts);
  if (!fired) {
    EXPECT_EQ(result, 1);
    EXPECT_EQ(translated, all);
    return false;
  }
  constexpr bool kIsDialog = std::is_same_v<Target, CTestDialog>;
  if (kIsDialog && n <= 2) {
    EXPECT_EQ(result, 0);
  } else {
    EXPECT_EQ(result, 1);
  }
  if (result == 0) {
    EXPECT_TRUE(translated.none()) << "a failed call changed texts";
  } else if (mode == FailureMode::kOnce) {
    EXPECT_LE((all & ~translated).count(), 1u) << "one failed lookup left more than its own text";
  } else {
    EXPECT_EQ(tally.lastTranslated & ~translated, Translated()) << "an earlier failure translated more";
    tally.lastTranslated = translated;
  }
  session.ExpectUnchanged();
  // Memory is back: the next call translates what is left.
  EXPECT_EQ(target.Translate(dll, CHostSession::kCalls), 1);
  EXPECT_EQ(ReadTexts(texts), all);
  return true;
}

// A dialog's two work buffers; its lookups, and a menu's, allocate nothing:
// the forms of a short text, "Café" and the text outside the code page
// among them, are made on the stack.
template <class Target>
uint64_t Points() {
  return std::is_same_v<Target, CTestDialog> ? 2u : 0u;
}

template <class Target>
void WalkInTheSession(FailureMode mode, const char* name) {
  WindowTally tally;
  const CHostSession& session = SharedSession();
  uint64_t points = Walk(mode, [&](uint64_t n) { return WindowAttempt<Target>(session, mode, n, tally); });
  EXPECT_EQ(points, Points<Target>());
  ReportPoints(name, mode, points);
}

template <class Target>
void WalkAsTheFirstWindowCall(FailureMode mode, const char* name) {
  WindowTally tally;
  uint64_t points = Walk(mode, [&](uint64_t n) {
    CHostSession fresh(Files().copy, false);
    return WindowAttempt<Target>(fresh, mode, n, tally);
  });
  EXPECT_EQ(points, Points<Target>());
  ReportPoints(name, mode, points);
}

class WindowWalk : public testing::TestWithParam<FailureMode> {};

TEST_P(WindowWalk, Dialog) { WalkInTheSession<CTestDialog>(GetParam(), "tkTranslateDialogW"); }

TEST_P(WindowWalk, Menu) { WalkInTheSession<CTestMenu>(GetParam(), "tkTranslateMenuW"); }

TEST_P(WindowWalk, DialogAsTheFirstWindowCall) {
  WalkAsTheFirstWindowCall<CTestDialog>(GetParam(), "tkTranslateDialogW as the first window call");
}

TEST_P(WindowWalk, MenuAsTheFirstWindowCall) {
  WalkAsTheFirstWindowCall<CTestMenu>(GetParam(), "tkTranslateMenuW as the first window call");
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowWalk, kBothModes, ModeName);

}  // namespace
}  // namespace tkfault
