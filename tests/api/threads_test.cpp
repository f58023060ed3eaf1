// Many threads translating at once, in one language and in several.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "language_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

using tktest::LoadedLanguage;
using tktest::WString;

namespace {

// Builds one line per entry: with tag "de" and 200 entries, i = 3 gives "key 3" = "de 3". The tag
// in each value shows which language answered, and the number shows which key.
std::string LanguageFile(const std::string& tag, int entries) {
  std::string file;
  for (int i = 0; i < entries; ++i)
    file += "\"key " + std::to_string(i) + "\" = \"" + tag + " " + std::to_string(i) + "\"\n";
  return file;
}

// Copies one byte to one unit, which is right only for ASCII; the keys, tags and numbers used here
// are.
WString Widen(const std::string& ascii) { return WString(ascii.begin(), ascii.end()); }

}  // namespace

TEST(Threads, TranslateInOneLanguageAndInSeveralAtOnce) {
  constexpr int kEntries = 200;
  std::vector<std::unique_ptr<LoadedLanguage>> languages;
  const std::vector<std::string> tags = {"de", "fr", "ar"};
  for (const std::string& tag : tags)
    languages.push_back(std::make_unique<LoadedLanguage>(LanguageFile(tag, kEntries), tag + ".lang"));

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Threads 0-3 share the first language; the others take one each.
    size_t which = t < 4 ? 0 : static_cast<size_t>(t - 4) % languages.size();
    // The loop's t and which are captured by value because they change or end while the thread
    // runs. The rest is captured by reference and must outlive the join below.
    threads.emplace_back([&, t, which] {
      int index = languages[which]->index();
      for (int round = 0; round < 2000; ++round) {
        // For t = 0, round 29 gives 203, which has no entry, so the key itself is expected. Steps
        // of 7 modulo 210 take each thread through 30 keys, at least one of them in 200 to 209.
        int i = (round * 7 + t) % (kEntries + 10);  // some keys have no entry
        std::string key = "key " + std::to_string(i);
        WString expected = Widen(i < kEntries ? tags[which] + " " + std::to_string(i) : key);
        tkWideChar out[64];
        int n = tkTranslateStrW(index, out, 64, key.c_str(), 0);
        // The count includes the terminator: "de 7" must give 5. It is tested first, so the
        // uninitialised buffer is compared only after a call that reported the expected length.
        if (n != static_cast<int>(expected.size()) + 1 || WString(out, expected.size()) != expected) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(Threads, LoadAndReleaseWhileOthersTranslate) {
  LoadedLanguage stable(LanguageFile("de", 50), "stable.lang");
  tktest::TempDir dir;
  WString churn = dir.WriteWide("churn.lang", LanguageFile("fr", 50));
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i) {
      int index = -1;
      if (tkLoadLang(churn.c_str(), &index) != 1) ++failures;
      tkWideChar out[32];
      // "fr 3" and its terminator make 5 units; the built-in "key 3" would make 6, so a missed
      // entry counts as a failure.
      if (tkTranslateStrW(index, out, 32, "key 3", 0) != 5) ++failures;
      if (tkReset(index) != 1) ++failures;
    }
    done = true;
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      // Readers have no fixed number of rounds: they go on until the loader has finished its last
      // release.
      while (!done) {
        tkWideChar out[32];
        if (tkTranslateStrW(stable.index(), out, 32, "key 7", 0) != 5) ++failures;
      }
    });
  }
  loader.join();
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(failures.load(), 0);
}

// Threads that each make a few calls and end, many more than read at once,
// while others go on and a language is released and loaded again: every
// call gives its translation, or nothing while the language is gone.
TEST(Threads, ShortLivedThreadsWhileALanguageIsReleased) {
  LoadedLanguage stable(LanguageFile("de", 20), "stable.lang");
  tktest::TempDir dir;
  WString churn = dir.WriteWide("churn.lang", LanguageFile("fr", 20));
  std::atomic<int> churnIndex{-1};
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  // The stable language must answer every time. For the other one an empty result passes, but text
  // that is not its own translation is a failure.
  auto check = [&](int i) {
    std::string key = "key " + std::to_string(i % 20);
    if (tktest::TranslateW(stable.index(), key.c_str()) != Widen("de " + std::to_string(i % 20))) ++failures;
    // Read once, so that the test for -1 and the call use the same index even if the releaser
    // stores a new one between them.
    int index = churnIndex.load();
    WString got = index < 0 ? WString() : tktest::TranslateW(index, key.c_str());
    if (!got.empty() && got != Widen("fr " + std::to_string(i % 20))) ++failures;
  };
  std::thread releaser([&] {
    for (int round = 0; round < 100; ++round) {
      int index = -1;
      if (tkLoadLang(churn.c_str(), &index) != 1) ++failures;
      // Not set back to -1 after the release, so other threads go on calling with a released index
      // until the next load.
      churnIndex = index;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (tkReset(index) != 1) ++failures;
    }
    done = true;
  });
  std::thread steady([&] {
    for (int i = 0; !done; ++i) check(i);
  });
  // Runs at least 50 batches even if the releaser ends early, and more for as long as it is still
  // working.
  for (int batch = 0; !done || batch < 50; ++batch) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
      threads.emplace_back([&, t] {
        // Thread t makes 3 * t checks, from none to 15, so the threads of a batch end at different
        // times.
        for (int i = 0; i < 3 * t; ++i) check(i);
      });
    for (auto& thread : threads) thread.join();
  }
  releaser.join();
  steady.join();
  EXPECT_EQ(failures.load(), 0);
}

#ifdef _WIN32
// A string call leaves the thread's last error as it was: on the thread's
// first call, which finds the thread's place to read from, and after it.
TEST(Threads, StringCallsKeepTheLastError) {
  LoadedLanguage language("\"Open\" = \"Auf\"\n");
  std::atomic<int> changed{0};
  // A new thread makes the first round its first call; joining it in the same statement keeps the
  // captured locals alive.
  std::thread([&] {
    for (int call = 0; call < 3; ++call) {
      SetLastError(1234 + call);
      tkWideChar out[8];
      if (tkTranslateStrW(language.index(), out, 8, "Open", 0) != 4) ++changed;
      if (GetLastError() != static_cast<DWORD>(1234 + call)) ++changed;
      // A value unlike the one set above, so an error code left over from the first call would
      // show.
      SetLastError(4321);
      if (tkTranslateWideStrW(language.index(), out, 8, TKW("Open"), 0) != 4) ++changed;
      if (GetLastError() != 4321) ++changed;
    }
  }).join();
  EXPECT_EQ(changed.load(), 0);
}
#endif
