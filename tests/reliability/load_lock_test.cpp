// Loads take turns among themselves and read and parse their file with the
// registry free: in the middle of a load, another thread releases a
// language and translates in another, and loads of one path at once share
// one language.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "language_file.h"
#include "platform/memory_observer.h"

using tktest::LoadedLanguage;
using tktest::TempDir;
using tktest::WString;

namespace {

std::atomic<bool> g_armed{false};
// What the other thread saw: the release's result and the translation.
std::future<std::pair<int, WString>>* g_during = nullptr;
int g_released = -1;
int g_translated = -1;

}  // namespace

TEST(LoadLock, ReleasesAndLookupsGoThroughWhileALoadParses) {
  TempDir dir;
  LoadedLanguage stable("\"stable\" = \"fest\"\n", "stable.lang");
  WString released = dir.WriteWide("released.lang", "\"gone\" = \"weg\"\n");
  // Enough multi-line entries that the parse grows its notes of them and
  // frees the old ones.
  std::string big;
  for (int i = 0; i < 500; ++i)
    big += "\"key " + std::to_string(i) + "\\nmore\" = \"value " + std::to_string(i) + "\\nmehr\"\n";
  WString bigPath = dir.WriteWide("big.lang", big);
  ASSERT_EQ(tkLoadLang(released.c_str(), &g_released), 1);
  g_translated = stable.index();

  // The first block the load gives back, in the middle of its parse, lets
  // another thread go and waits for it.
  std::future<std::pair<int, WString>> during;
  g_during = &during;
  tk::SetReleaseObserver([](void*) {
    if (!g_armed.exchange(false)) return;
    *g_during = std::async(std::launch::async, [] {
      int reset = tkReset(g_released);
      return std::make_pair(reset, tktest::TranslateW(g_translated, "stable"));
    });
    if (g_during->wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      ADD_FAILURE() << "a release and a lookup waited for the load";
  });
  g_armed = true;
  int index = -1;
  EXPECT_EQ(tkLoadLang(bigPath.c_str(), &index), 1);
  tk::SetReleaseObserver(nullptr);
  EXPECT_FALSE(g_armed.load()) << "the load gave no block back";
  ASSERT_TRUE(during.valid());
  auto [reset, translation] = during.get();
  EXPECT_EQ(reset, 1);
  EXPECT_EQ(translation, TKW("fest"));
  EXPECT_EQ(tktest::TranslateW(index, "key 7"), TKW("value 7"));
  EXPECT_EQ(tkReset(index), 1);
  g_during = nullptr;
}

TEST(LoadLock, LoadsOfOnePathAtOnceShareOneLanguage) {
  constexpr int kThreads = 6;
  TempDir dir;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "\"key " + std::to_string(i) + "\" = \"value\"\n";
  WString path = dir.WriteWide("shared.lang", text);
  std::atomic<bool> go{false};
  std::vector<std::future<int>> loads;
  for (int t = 0; t < kThreads; ++t) {
    loads.push_back(std::async(std::launch::async, [&] {
      while (!go.load()) {
      }
      int index = -1;
      return tkLoadLang(path.c_str(), &index) == 1 ? index : -1;
    }));
  }
  go = true;
  std::vector<int> indices;
  for (std::future<int>& load : loads) indices.push_back(load.get());
  for (int index : indices) EXPECT_EQ(index, indices.front());
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(tkReset(indices.front()), 1) << t;
  EXPECT_EQ(tkReset(indices.front()), 0);
}
