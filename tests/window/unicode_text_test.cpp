// Window texts outside the ANSI code page, and texts an 8-bit read would
// turn into another text ("?" for a character the code page lacks, "+" for
// a full-width plus): each in a dialog control, a caption, a tab item and a
// menu item is translated by its own UTF-8 key only.
#include <gtest/gtest.h>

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

// The UTF-8 bytes are spelled out, so the source file's own encoding has no say. A literal is
// split after a hex escape when the next character is a hex digit too: "\xA5" "2 GB" written as
// one would read as the escape \xA52. The keys with a lone \x92 or \xE9 are raw 8-bit keys, not
// well-formed UTF-8. "? More" and "+ Add" are decoys whose value "wrong" shows up if a lossy read
// looks them up.
const char kLanguage[] =
    "\"Caf\xC3\xA9\" = \"Kaffee\"\n"
    "\"Raw \x92 quote\" = \"Roh\"\n"
    "\"Range \xE2\x80\x93 end\" = \"Bereich \xE2\x80\x93 Ende\"\n"
    "\"\xE2\x89\xA5" "2 GB\" = \"ab 2 GB\"\n"
    "\"\xE2\x9C\x95\" = \"Schlie\xC3\x9F" "en \xE2\x9C\x95\"\n"
    "\"\xE2\x96\xBC More\" = \"\xE2\x96\xBC Mehr\"\n"
    "\"on\xE2\x80\x91" "disk\" = \"auf der Platte\"\n"
    "\"\xEF\xBC\x8B Add\" = \"\xEF\xBC\x8B Hinzuf\xC3\xBCgen\"\n"
    "\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\" = \"Hallo\"\n"
    "\"Caf\xC3\xA9 \xE2\x89\xA5 \xE2\x80\x93 \xE2\x9C\x95\" = \"gemischt\"\n"
    "\"?\" = \"X\"\n"
    "\"??\" = \"XX\"\n"
    "\"+\" = \"Y\"\n"
    "\"-\" = \"Z\"\n"
    "\"? More\" = \"wrong\"\n"
    "\"+ Add\" = \"wrong\"\n"
    // An empty translation is none; behind an empty raw key its UTF-8 form
    // is still found.
    "\"Empty\" = \"\"\n"
    "\"Th\xE9\" = \"\"\n"
    "\"Th\xC3\xA9\" = \"Tee\"\n";

struct TextCase {
  // Becomes part of the generated test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  const wchar_t* text;
  const wchar_t* expected;  // null: left as it was
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// Each row runs as one test. In full_width_plus, U+FF0B has to match the key bytes EF BC 8B;
// narrowed to "+ Add" it would come out as "wrong".
const TextCase kTexts[] = {
    {"in_the_code_page_by_utf8_key", L"Caf\u00E9", L"Kaffee"},
    {"in_the_code_page_by_ansi_bytes", L"Raw \u2019 quote", L"Roh"},
    {"en_dash", L"Range \u2013 end", L"Bereich \u2013 Ende"},
    {"greater_or_equal", L"\u22652 GB", L"ab 2 GB"},
    {"multiplication_x", L"\u2715", L"Schlie\u00DFen \u2715"},
    {"down_triangle", L"\u25BC More", L"\u25BC Mehr"},
    {"non_breaking_hyphen", L"on\u2011disk", L"auf der Platte"},
    {"full_width_plus", L"\uFF0B Add", L"\uFF0B Hinzuf\u00FCgen"},
    {"cyrillic", L"\u041F\u0440\u0438\u0432\u0435\u0442", L"Hallo"},
    {"mixed", L"Caf\u00E9 \u2265 \u2013 \u2715", L"gemischt"},
    {"question_mark_itself", L"?", L"X"},
    // What an 8-bit read would make of these has a translation; they have none.
    {"x_read_as_question_mark", L"\u2715\u2715", nullptr},
    {"triangle_read_as_question_mark", L"\u25BC", nullptr},
    {"full_width_plus_read_as_plus", L"\uFF0B", nullptr},
    {"hyphen_read_as_hyphen_minus", L"\u2011", nullptr},
    {"minus_read_as_hyphen_minus", L"\u2212", nullptr},
    {"no_key", L"\u2715 Cancel", nullptr},
    {"empty_translation", L"Empty", nullptr},
    {"empty_raw_key_before_utf8_key", L"Th\u00E9", L"Tee"},
};

// Without WS_VISIBLE the dialog stays hidden. DS_SETFONT must stay out too: DialogTemplate writes
// no font fields, so the system would take the words after the caption for a font.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr WORD kStaticId = 10;
constexpr WORD kTabId = 11;

// Gives an empty string both for an empty item and for a failed call, and cuts a text at 255
// characters, as the buffer also holds the terminating zero.
std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[256] = {};
  int n = GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return std::wstring(text, static_cast<size_t>(n > 0 ? n : 0));
}

class UnicodeText : public testing::TestWithParam<TextCase> {
 protected:
  // The language is loaded once for the suite; the cases share it and pass its index to the
  // library.
  static void SetUpTestSuite() { language_ = new LoadedLanguage(kLanguage); }
  static void TearDownTestSuite() {
    delete language_;
    language_ = nullptr;
  }
  static LoadedLanguage* language_;
};

LoadedLanguage* UnicodeText::language_ = nullptr;

TEST_P(UnicodeText, IsTranslatedByItsOwnKeyWherever) {
  const TextCase& c = GetParam();
  const std::wstring expected = c.expected != nullptr ? c.expected : c.text;
  // A text without a translation must not be written at all: even storing the same text again
  // fails the case.
  const int writes = c.expected != nullptr ? 1 : 0;

  DialogTemplate dialog(c.text, kDialogStyle, 0, 200, 80);
  dialog.Add(L"Static", c.text, kStaticId, 0, 4, 4, 150, 10);
  dialog.Add(L"SysTabControl32", L"", kTabId, 0, 4, 20, 190, 40);
  ScopedWindow window(tkwin::CreateDialogFrom(dialog));
  ASSERT_NE(window.get(), nullptr);
  HWND control = GetDlgItem(window.get(), kStaticId);
  HWND tab = GetDlgItem(window.get(), kTabId);
  tkwin::AddTabItem(tab, c.text);
  // Watching starts once the texts are in place, so the setup is not counted. Declared after
  // `window`, the watches are destroyed before it, while their windows still exist.
  WriteWatch captionWrites(window.get());
  WriteWatch controlWrites(control);
  WriteWatch tabWrites(tab);

  ASSERT_EQ(tkTranslateDialogW(language_->index(), window.get()), 1);
  EXPECT_EQ(Narrow(WindowText(window.get())), Narrow(expected)) << "caption";
  EXPECT_EQ(Narrow(WindowText(control)), Narrow(expected)) << "control";
  EXPECT_EQ(Narrow(tkwin::TabItemText(tab, 0)), Narrow(expected)) << "tab item";
  EXPECT_EQ(captionWrites.counts().texts, writes);
  EXPECT_EQ(controlWrites.counts().texts, writes);
  EXPECT_EQ(tabWrites.counts().tabItems, writes);

  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 1, c.text);
  // The bar takes over the popup, so DestroyMenu(bar) below frees both.
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), c.text);
  ASSERT_EQ(tkTranslateMenuW(language_->index(), bar), 1);
  EXPECT_EQ(Narrow(MenuText(bar, 0)), Narrow(expected)) << "menu bar item";
  EXPECT_EQ(Narrow(MenuText(popup, 0)), Narrow(expected)) << "menu item";
  DestroyMenu(bar);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnicodeText, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
