// Threads loading, sharing, translating and releasing languages at once,
// some of them racing the last release of a language they hold no
// reference to. Every answer must be whole and right, and at the end every
// language is released and no library-owned buffer is left.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "language_file.h"

using tktest::TempDir;
using tktest::WString;

namespace {

constexpr int kKeys = 40;
constexpr int kFiles = 4;  // file 0 is the one every loader shares
// Each thread holds at most one library-owned buffer at a time, so the live
// count stays below the compatibility calls' cap.
constexpr int kLoaderThreads = 4;
constexpr int kRacerThreads = 3;
constexpr int kReleaserThreads = 1;
constexpr int kIterations = 300;

std::string Tag(int file) { return "lang" + std::to_string(file); }
std::string Key(int key) { return "key " + std::to_string(key); }
// Every file holds every key, so any language in any slot answers a key
// with a translation; keys divisible by 5 have a % sign the translation
// lacks, so the guard rejects them everywhere.
std::string Source(int key) { return key % 5 == 0 ? Key(key) + " %d" : Key(key); }
std::string Translation(int file, int key) { return Tag(file) + " " + std::to_string(key); }

std::string LanguageFile(int file) {
  std::string text;
  for (int k = 0; k < kKeys; ++k) text += "\"" + Source(k) + "\" = \"" + Translation(file, k) + "\"\n";
  return text;
}

WString Widen(const std::string& ascii) { return WString(ascii.begin(), ascii.end()); }

struct Tally {
  std::atomic<int> loads{0};
  std::atomic<int> resets{0};
  std::atomic<int> wrong{0};
  std::atomic<int> racedHits{0};
  std::atomic<int> racedMisses{0};
};

// Which file, if any, produced this translation of `key`: -1 for none.
int FileOf(const WString& text, int key) {
  for (int file = 0; file < kFiles; ++file)
    if (text == Widen(Translation(file, key))) return file;
  return -1;
}

// Translates `key` through all four string calls in a language that may
// vanish at any moment (held: it cannot). Returns false on a wrong answer.
bool TranslateEverywhere(int index, int key, int expectedFile, bool held, Tally& tally) {
  std::string source = Source(key);
  bool rejected = key % 5 == 0;
  tkWideChar out[64];
  int n = tkTranslateStrW(index, out, 64, source.c_str(), 0);
  WString got = n > 0 ? WString(out, static_cast<size_t>(n) - 1) : WString();
  if (n == 0) {
    if (held) return false;
    ++tally.racedMisses;
  } else if (rejected) {
    if (got != Widen(source)) return false;
  } else {
    int file = FileOf(got, key);
    if (file < 0 || (held && file != expectedFile)) return false;
    if (!held) ++tally.racedHits;
  }

  char* result = nullptr;
  char* compat = tkTranslateStrCompat(index, source.c_str(), &result);
  if (compat != nullptr) {
    std::string text = compat;
    bool ok = compat == result &&
              (rejected ? text == source
                        : FileOf(Widen(text), key) >= 0 && (!held || text == Translation(expectedFile, key)));
    if (FreeBuffer(compat) != 1 || !ok) return false;
  } else if (held) {
    return false;
  }

  WString wideSource = Widen(source);
  tkWideChar* wideResult = nullptr;
  tkWideChar* wide = tkTranslateStrCompatW(index, wideSource.c_str(), &wideResult);
  if (wide != nullptr) {
    WString text = wide;
    bool ok = wide == wideResult &&
              (rejected ? text == wideSource : FileOf(text, key) >= 0 && (!held || FileOf(text, key) == expectedFile));
    if (FreeBuffer(wide) != 1 || !ok) return false;
  } else if (held) {
    return false;
  }
  return true;
}

}  // namespace

TEST(Stress, LoadShareTranslateAndReleaseAtOnce) {
  TempDir dir;
  std::vector<WString> paths;
  for (int file = 0; file < kFiles; ++file)
    paths.push_back(dir.WriteWide("stress" + std::to_string(file) + ".lang", LanguageFile(file)));

  Tally tally;
  std::atomic<int> published{-1};  // the language the releaser is about to drop
  std::atomic<int> runningWorkers{kLoaderThreads + kReleaserThreads};
  std::atomic<int> maxIndex{0};
  auto noteIndex = [&](int index) {
    int seen = maxIndex.load();
    while (index > seen && !maxIndex.compare_exchange_weak(seen, index)) {
    }
  };

  std::vector<std::thread> threads;
  // Loaders: every other round the shared file, else one of their own; they
  // hold their reference while they translate, so every answer must come
  // from their file.
  for (int t = 0; t < kLoaderThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kIterations; ++i) {
        int file = i % 2 == 0 ? 0 : 1 + (t + i) % (kFiles - 1);
        int index = -1;
        if (tkLoadLang(paths[file].c_str(), &index) != 1) {
          ++tally.wrong;
          continue;
        }
        ++tally.loads;
        noteIndex(index);
        for (int k = (t + i) % 7; k < kKeys; k += 7)
          if (!TranslateEverywhere(index, k, file, true, tally)) ++tally.wrong;
        if (tkReset(index) == 1) ++tally.resets;
        else ++tally.wrong;
      }
      --runningWorkers;
    });
  }
  // The releaser: loads a file of its own path spelling, publishes its
  // index, and drops the last reference while the racers translate with it.
  WString ownSpelling = dir.WriteWide("released.lang", LanguageFile(kFiles - 1));
  for (int t = 0; t < kReleaserThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIterations * 2; ++i) {
        int index = -1;
        if (tkLoadLang(ownSpelling.c_str(), &index) != 1) {
          ++tally.wrong;
          continue;
        }
        ++tally.loads;
        noteIndex(index);
        published = index;
        if (!TranslateEverywhere(index, i % kKeys, kFiles - 1, true, tally)) ++tally.wrong;
        std::this_thread::yield();
        if (tkReset(index) == 1) ++tally.resets;
        else ++tally.wrong;
      }
      --runningWorkers;
    });
  }
  // Racers: translate with whatever index was published last, without a
  // reference; the language may go, or its slot be taken by another file,
  // at any moment.
  for (int t = 0; t < kRacerThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int k = t; runningWorkers > 0; k = (k + 1) % kKeys) {
        int index = published;
        if (index >= 0 && !TranslateEverywhere(index, k, -1, false, tally)) ++tally.wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(tally.wrong.load(), 0);
  EXPECT_EQ(tally.loads.load(), kLoaderThreads * kIterations + kReleaserThreads * kIterations * 2);
  EXPECT_EQ(tally.resets.load(), tally.loads.load());
  // Every language is released: no index names one any more.
  for (int index = 0; index <= maxIndex.load(); ++index) {
    EXPECT_EQ(tkReset(index), 0) << index;
    tkWideChar out[8];
    EXPECT_EQ(tkTranslateStrW(index, out, 8, "key 1", 0), 0) << index;
  }
  std::printf("stress: %d threads, %d loads and releases, raced lookups: %d answered, %d found no language\n",
              kLoaderThreads + kReleaserThreads + kRacerThreads, tally.loads.load(), tally.racedHits.load(),
              tally.racedMisses.load());

  // No library-owned buffer is left: with ten more live a compatibility call
  // still runs, with eleven it does not.
  tktest::LoadedLanguage language(LanguageFile(0), "count.lang");
  std::vector<void*> buffers(11, nullptr);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(AllocateBuffer(&buffers[i], 4), 1);
  char* result = nullptr;
  char* compat = tkTranslateStrCompat(language.index(), "key 1", &result);
  EXPECT_NE(compat, nullptr) << "more than 0 buffers were live before";
  EXPECT_EQ(FreeBuffer(compat), 1);
  ASSERT_EQ(AllocateBuffer(&buffers[10], 4), 1);
  EXPECT_EQ(tkTranslateStrCompat(language.index(), "key 1", &result), nullptr)
      << "fewer than 0 buffers were live before";
  for (void* buffer : buffers) EXPECT_EQ(FreeBuffer(buffer), 1);
}

// Lookups racing the last release of their language, as closely as they
// can: one thread loads a language and releases it at once, over and over,
// while the others translate with its index the whole time. Each lookup
// gets the translation whole, or finds no language; a pin taken of a
// dictionary that is being destroyed would show as a wrong answer here, or
// to the sanitizers.
TEST(Stress, LookupsRaceTheLastReleaseOfTheirLanguage) {
  constexpr int kCycles = 2000;
  constexpr int kLookupThreads = 3;
  TempDir dir;
  WString path = dir.WriteWide("racing.lang", "\"Open\" = \"Auf\"\n\"Close\" = \"Zu\"\n");
  int index = -1;
  ASSERT_EQ(tkLoadLang(path.c_str(), &index), 1);
  ASSERT_EQ(tkReset(index), 1);  // the slot the cycles take again

  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::atomic<long> answered{0};
  std::vector<std::thread> lookups;
  for (int t = 0; t < kLookupThreads; ++t) {
    lookups.emplace_back([&] {
      tkWideChar out[16];
      while (!done.load()) {
        int n = tkTranslateStrW(index, out, 16, "Open", 0);
        if (n == 0) continue;
        if (n != 4 || WString(out, 3) != TKW("Auf")) ++wrong;
        ++answered;
      }
    });
  }
  int cycles = 0;
  for (; cycles < kCycles; ++cycles) {
    int again = -1;
    if (tkLoadLang(path.c_str(), &again) != 1 || again != index || tkReset(again) != 1) break;
  }
  done = true;
  for (std::thread& thread : lookups) thread.join();
  EXPECT_EQ(cycles, kCycles);
  EXPECT_EQ(wrong.load(), 0);
  std::printf("race with the last release: %d loads and releases, %ld lookups answered\n", cycles,
              answered.load());
}
