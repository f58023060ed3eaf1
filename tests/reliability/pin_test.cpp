// A dictionary pinned by a call in progress outlives the last release of
// its language: the slot empties (and may be taken again) at once, and the
// dictionary goes when the pin does.
#include <gtest/gtest.h>

#include <atomic>

#include "language_file.h"
#include "release_watch.h"
#include "platform/memory_observer.h"
#include "registry/dictionary_table.h"
#include "translate/translate_string.h"

using tktest::TempDir;
using tktest::WString;

namespace {

using tktest::ReleaseWatch;

WString Translate(tk::CDictionary& dictionary, const char* text) {
  tkWideChar out[32];
  int32_t n = tk::TranslateString(dictionary, out, 32, text, 0);
  return n > 0 ? WString(out, static_cast<size_t>(n) - 1) : WString();
}

}  // namespace

TEST(Pin, LastReleaseEmptiesTheSlotAndTheLastPinDestroys) {
  TempDir dir;
  WString first = dir.WriteWide("first.lang", "\"Open\" = \"Auf\"\n");
  WString second = dir.WriteWide("second.lang", "\"Open\" = \"Ouvrir\"\n");
  int index = -1;
  ASSERT_EQ(tkLoadLang(first.c_str(), &index), 1);

  tk::CDictionaryPin pin = tk::Registry().GetDictionary(index);
  ASSERT_TRUE(static_cast<bool>(pin));
  ReleaseWatch watch(pin.get());

  ASSERT_EQ(tkReset(index), 1);
  EXPECT_FALSE(watch.released());
  EXPECT_FALSE(static_cast<bool>(tk::Registry().GetDictionary(index)));
  tkWideChar out[8];
  EXPECT_EQ(tkTranslateStrW(index, out, 8, "Open", 0), 0);
  EXPECT_EQ(tkReset(index), 0);
  EXPECT_EQ(Translate(*pin.get(), "Open"), TKW("Auf"));

  // The emptied slot is taken by the next load while the pin still holds
  // the old dictionary.
  int reused = -1;
  ASSERT_EQ(tkLoadLang(second.c_str(), &reused), 1);
  EXPECT_EQ(reused, index);
  EXPECT_EQ(tktest::TranslateW(reused, "Open"), TKW("Ouvrir"));
  EXPECT_EQ(Translate(*pin.get(), "Open"), TKW("Auf"));
  EXPECT_FALSE(watch.released());

  pin.Release();
  EXPECT_TRUE(watch.released());
  EXPECT_EQ(tktest::TranslateW(reused, "Open"), TKW("Ouvrir"));
  EXPECT_EQ(tkReset(reused), 1);
}

TEST(Pin, ReleaseOfALanguageStillSharedKeepsItWhole) {
  TempDir dir;
  WString path = dir.WriteWide("shared.lang", "\"Open\" = \"Auf\"\n");
  int a = -1;
  int b = -1;
  ASSERT_EQ(tkLoadLang(path.c_str(), &a), 1);
  ASSERT_EQ(tkLoadLang(path.c_str(), &b), 1);
  ASSERT_EQ(a, b);
  {
    tk::CDictionaryPin pin = tk::Registry().GetDictionary(a);
    ReleaseWatch watch(pin.get());
    ASSERT_EQ(tkReset(a), 1);
    pin.Release();
    EXPECT_FALSE(watch.released());  // one reference is left
    EXPECT_EQ(tktest::TranslateW(b, "Open"), TKW("Auf"));
  }
  EXPECT_EQ(tkReset(b), 1);
  EXPECT_FALSE(static_cast<bool>(tk::Registry().GetDictionary(b)));
}
