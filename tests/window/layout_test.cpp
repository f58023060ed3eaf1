// Right-to-left layout and reading order on real windows: the direction
// rule, the early return, inverted reading order and mirrored positions.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <tolka2.h>

#include "window_support.h"

using tkwin::ClientScreenRect;
using tkwin::DialogTemplate;
using tkwin::ExStyle;
using tkwin::ScopedWindow;
using tkwin::ScreenRect;
using tkwin::SetExStyle;

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

std::string FlagName(int flag) { return flag < 0 ? "Minus" + std::to_string(-static_cast<long long>(flag)) : std::to_string(flag); }

bool Has(HWND window, LONG bit) { return (ExStyle(window) & bit) != 0; }

void SetBit(HWND window, LONG bit, bool on) {
  SetExStyle(window, on ? (ExStyle(window) | bit) : (ExStyle(window) & ~bit));
}

// A dialog with three controls from its template and a pane holding a
// button, created in the given layout.
struct LayoutDialog {
  explicit LayoutDialog(bool rightToLeft) {
    DialogTemplate source(L"Layout", kDialogStyle, rightToLeft ? WS_EX_LAYOUTRTL : 0, 200, 150);
    source.Add(L"Static", L"A", 1, 0, 4, 4, 40, 10);
    source.Add(L"Static", L"B", 2, 0, 60, 20, 30, 10, WS_EX_RTLREADING);
    source.Add(L"Static", L"C", 3, 0, 120, 40, 50, 12);
    dialog = tkwin::CreateDialogFrom(source);
    if (dialog == nullptr) return;
    a = GetDlgItem(dialog, 1);
    b = GetDlgItem(dialog, 2);
    c = GetDlgItem(dialog, 3);
    pane = CreateWindowExW(0, tkwin::PaneClass(), L"", WS_CHILD | WS_VISIBLE, 20, 120, 160, 50, dialog, nullptr,
                           nullptr, nullptr);
    button = CreateWindowExW(WS_EX_RTLREADING, L"Button", L"D", WS_CHILD | WS_VISIBLE, 10, 5, 60, 20, pane,
                             nullptr, nullptr, nullptr);
  }
  ~LayoutDialog() {
    if (dialog != nullptr) DestroyWindow(dialog);
  }
  std::vector<HWND> Descendants() const { return {a, b, c, pane, button}; }

  HWND dialog = nullptr;
  HWND a = nullptr, b = nullptr, c = nullptr, pane = nullptr, button = nullptr;
};

// A window's place before a call, to compare with its place after.
struct Place {
  HWND window;
  LONG exStyle;
  RECT rect;
  RECT parentClient;
};

Place PlaceOf(HWND window) { return Place{window, ExStyle(window), ScreenRect(window), ClientScreenRect(GetParent(window))}; }

// The window sits at the mirror image of its old place in its parent's
// client area: same size and top, its old distance from the left side is
// its new distance from the right side.
void ExpectMirrored(const Place& before, const char* name) {
  const RECT rect = ScreenRect(before.window);
  const RECT client = ClientScreenRect(GetParent(before.window));
  EXPECT_EQ(rect.right - rect.left, before.rect.right - before.rect.left) << name;
  EXPECT_EQ(rect.bottom - rect.top, before.rect.bottom - before.rect.top) << name;
  EXPECT_EQ(rect.top - client.top, before.rect.top - before.parentClient.top) << name;
  EXPECT_EQ(client.right - rect.right, before.rect.left - before.parentClient.left) << name;
}

void ExpectUnmoved(const Place& before, const char* name) {
  const RECT rect = ScreenRect(before.window);
  EXPECT_TRUE(EqualRect(&rect, &before.rect)) << name;
}

struct LayoutCase {
  bool dialogRightToLeft;
  int flag;
  bool cKeepsItsLayout;  // C is first given the other layout than the dialog
};

class DialogLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(DialogLayout, SwitchedDescendantsAreMirroredAndTheirReadingOrderInverted) {
  const LayoutCase& param = GetParam();
  LayoutDialog dialog(param.dialogRightToLeft);
  ASSERT_NE(dialog.button, nullptr);
  // C starts in the layout the call leaves alone, or in the other one.
  const bool cRightToLeft = param.cKeepsItsLayout ? param.flag == 1 : !param.dialogRightToLeft;
  SetBit(dialog.c, WS_EX_LAYOUTRTL, cRightToLeft);
  ASSERT_EQ(Has(dialog.a, WS_EX_LAYOUTRTL), param.dialogRightToLeft);  // inherited from the dialog
  std::vector<Place> before;
  for (HWND window : dialog.Descendants()) before.push_back(PlaceOf(window));

  ASSERT_EQ(tkSetDialogLayout(dialog.dialog, param.flag), 1);

  EXPECT_NE(Has(dialog.dialog, WS_EX_LAYOUTRTL), param.dialogRightToLeft);
  const char* names[] = {"A", "B", "C", "pane", "button"};
  for (size_t i = 0; i < before.size(); ++i) {
    const bool switched = i != 2 || !param.cKeepsItsLayout;
    const LONG expected = switched ? before[i].exStyle ^ (WS_EX_LAYOUTRTL | WS_EX_RTLREADING) : before[i].exStyle;
    EXPECT_EQ(ExStyle(before[i].window), expected) << names[i];
    if (switched) {
      ExpectMirrored(before[i], names[i]);
    } else {
      ExpectUnmoved(before[i], names[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, DialogLayout,
                         testing::Values(LayoutCase{false, 1, true}, LayoutCase{true, 0, true},
                                         LayoutCase{false, 2, false}, LayoutCase{true, 2, false},
                                         LayoutCase{false, -1, false}, LayoutCase{true, -1, false},
                                         LayoutCase{false, INT_MIN, false}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.dialogRightToLeft ? "RightToLeft" : "LeftToRight") +
                                  "Flag" + FlagName(info.param.flag);
                         });

// A top window that the flag leaves as it is ends the call: no descendant
// is visited, whatever its own state.
struct EarlyReturnCase {
  bool layout;  // tkSetDialogLayout, else tkSetTextDirection
  bool topHasBit;
};

class EarlyReturn : public testing::TestWithParam<EarlyReturnCase> {};

TEST_P(EarlyReturn, DescendantsAreNotVisitedWhenTheTopWindowKeepsItsState) {
  const EarlyReturnCase& param = GetParam();
  const LONG bit = param.layout ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING;
  LayoutDialog dialog(false);
  ASSERT_NE(dialog.button, nullptr);
  SetBit(dialog.dialog, bit, param.topHasBit);
  for (HWND window : dialog.Descendants()) SetBit(window, bit, !param.topHasBit);
  std::vector<Place> before;
  for (HWND window : dialog.Descendants()) before.push_back(PlaceOf(window));
  const LONG topBefore = ExStyle(dialog.dialog);

  const int flag = param.topHasBit ? 1 : 0;
  ASSERT_EQ(param.layout ? tkSetDialogLayout(dialog.dialog, flag) : tkSetTextDirection(dialog.dialog, flag), 1);

  EXPECT_EQ(ExStyle(dialog.dialog), topBefore);
  for (const Place& place : before) {
    EXPECT_EQ(ExStyle(place.window), place.exStyle);
    ExpectUnmoved(place, "descendant");
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, EarlyReturn,
                         testing::Values(EarlyReturnCase{true, true}, EarlyReturnCase{true, false},
                                         EarlyReturnCase{false, true}, EarlyReturnCase{false, false}),
                         [](const testing::TestParamInfo<EarlyReturnCase>& info) {
                           return std::string(info.param.layout ? "Layout" : "TextDirection") +
                                  (info.param.topHasBit ? "SetFlag1" : "ClearFlag0");
                         });

// The direction rule on the reading order: a set bit stays only for flag 1,
// a clear one only for flag 0. X starts with the bit, Y without it.
struct DirectionCase {
  bool topHasBit;
  int flag;
  bool topAfter, xAfter, yAfter;
};

class TextDirection : public testing::TestWithParam<DirectionCase> {};

TEST_P(TextDirection, EachWindowTurnsOverByItsOwnBit) {
  const DirectionCase& param = GetParam();
  LayoutDialog dialog(false);
  ASSERT_NE(dialog.button, nullptr);
  HWND x = dialog.b;  // created with the bit
  HWND y = dialog.a;
  SetExStyle(y, ExStyle(y) | WS_EX_CLIENTEDGE);
  SetBit(dialog.dialog, WS_EX_RTLREADING, param.topHasBit);
  const Place xBefore = PlaceOf(x), yBefore = PlaceOf(y);
  const LONG topBefore = ExStyle(dialog.dialog);
  ASSERT_TRUE(xBefore.exStyle & WS_EX_RTLREADING);
  ASSERT_FALSE(yBefore.exStyle & WS_EX_RTLREADING);

  ASSERT_EQ(tkSetTextDirection(dialog.dialog, param.flag), 1);

  // Only the reading-order bit changes, and no window moves.
  auto with = [](LONG style, bool on) { return on ? (style | WS_EX_RTLREADING) : (style & ~WS_EX_RTLREADING); };
  EXPECT_EQ(ExStyle(dialog.dialog), with(topBefore, param.topAfter));
  EXPECT_EQ(ExStyle(x), with(xBefore.exStyle, param.xAfter));
  EXPECT_EQ(ExStyle(y), with(yBefore.exStyle, param.yAfter));
  ExpectUnmoved(xBefore, "x");
  ExpectUnmoved(yBefore, "y");
}

INSTANTIATE_TEST_SUITE_P(Flags, TextDirection,
                         testing::Values(DirectionCase{false, 1, true, true, true},
                                         DirectionCase{true, 0, false, false, false},
                                         DirectionCase{false, 2, true, false, true},
                                         DirectionCase{true, 2, false, false, true},
                                         DirectionCase{false, -1, true, false, true},
                                         DirectionCase{true, -1, false, false, true},
                                         DirectionCase{true, 1, true, true, false},    // top kept
                                         DirectionCase{false, 0, false, true, false}),  // top kept
                         [](const testing::TestParamInfo<DirectionCase>& info) {
                           return std::string(info.param.topHasBit ? "Set" : "Clear") + "Flag" +
                                  FlagName(info.param.flag);
                         });

TEST(WindowLayout, HandlesThatAreNotWindowsAreRefused) {
  HWND destroyed = CreateWindowExW(0, tkwin::PaneClass(), L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(destroyed, nullptr);
  DestroyWindow(destroyed);
  for (HWND window : {static_cast<HWND>(nullptr), destroyed}) {
    EXPECT_EQ(tkSetDialogLayout(window, 1), 0);
    EXPECT_EQ(tkSetTextDirection(window, 1), 0);
  }
}

// Threads that make their first window call at the same time all find the
// window manager bound.
TEST(WindowLayout, FirstCallsFromManyThreadsAtOnceAllSucceed) {
  LayoutDialog dialog(false);
  ASSERT_NE(dialog.button, nullptr);
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      // The reading order is already left to right: only reads are made.
      if (tkSetTextDirection(dialog.dialog, 0) == 1 && tkSetDialogLayout(nullptr, 0) == 0) succeeded.fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(succeeded.load(), kThreads);
}

}  // namespace
