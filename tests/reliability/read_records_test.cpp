// String calls read the registry on a record of their thread's own: a
// release waits for every reader that may hold what it lets go, whether the
// reader is on a record or, having none, reads through the shared counters;
// records of threads that ended are claimed again; and every way the
// stand-in reaches all processors keeps the readers safe.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/read_records.h"
#include "language_file.h"
#include "release_watch.h"
#include "platform/fault_injection.h"
#include "platform/memory_observer.h"
#include "platform/process_barrier.h"
#include "registry/dictionary_table.h"
#include "translate/translate_string.h"

using tktest::LoadedLanguage;
using tktest::TempDir;
using tktest::TranslateW;
using tktest::WString;

namespace {

WString Widen(const std::string& ascii) { return WString(ascii.begin(), ascii.end()); }

using tktest::ReleaseWatch;

// A one-way signal between threads.
class Signal {
 public:
  void Raise() {
    std::lock_guard<std::mutex> guard(lock_);
    raised_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return raised_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// Threads that each claimed a record and keep it until the end of the
// scope, started until every record the library keeps itself is owned and
// no given-back one is left: the next thread's record must be allocated.
class AllRecordsClaimed {
 public:
  explicit AllRecordsClaimed(int index) {
    for (;;) {
      tk::CReadRecordCounts counts = tk::CountReadRecords();
      if (counts.listed >= tk::kOwnReadRecords && counts.claimed == counts.listed) break;
      auto claimed = std::make_shared<Signal>();
      threads_.emplace_back([this, index, claimed] {
        TranslateW(index, "Open");
        claimed->Raise();
        done_.Wait();
      });
      claimed->Wait();
    }
  }
  ~AllRecordsClaimed() {
    done_.Raise();
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  Signal done_;
  std::vector<std::thread> threads_;
};

enum class ReaderKind {
  kOnItsRecord,
  kInsideAnotherRead,  // its record is in a section already
  kWithoutRecord,      // the record could not be allocated
};

struct ReaderCase {
  const char* name;
  ReaderKind kind;
};

class ReleaseWaits : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReleaseWaits, ForAReaderInsideUntilItLeaves) {
  const ReaderKind kind = GetParam().kind;
  TempDir dir;
  WString path = dir.WriteWide("held.lang", "\"Open\" = \"Auf\"\n");
  int index = -1;
  ASSERT_EQ(tkLoadLang(path.c_str(), &index), 1);
  std::unique_ptr<AllRecordsClaimed> claimed;
  if (kind == ReaderKind::kWithoutRecord) claimed = std::make_unique<AllRecordsClaimed>(index);

  Signal inside, leave;
  const void* dictionary = nullptr;
  bool fallbackFired = false;
  tk::CReadRecordCounts before, during;
  WString translated;
  std::thread reader([&] {
    before = tk::CountReadRecords();
    tk::CDictionaryRead outer =
        kind == ReaderKind::kInsideAnotherRead ? tk::Registry().ReadDictionary(index) : tk::CDictionaryRead();
    if (kind == ReaderKind::kWithoutRecord) tk::faults::FailNthAllocation(1);
    tk::CDictionaryRead read = tk::Registry().ReadDictionary(index);
    fallbackFired = tk::faults::InjectedFailureFired();
    tk::faults::FailNthAllocation(0);
    during = tk::CountReadRecords();
    dictionary = read.get();
    inside.Raise();
    leave.Wait();
    tkWideChar out[8];
    int32_t n = tk::TranslateString(*read.get(), out, 8, "Open", 0);
    if (n > 0) translated = WString(out, static_cast<size_t>(n) - 1);
  });
  inside.Wait();
  ASSERT_NE(dictionary, nullptr);
  if (kind == ReaderKind::kWithoutRecord) {
    EXPECT_TRUE(fallbackFired) << "the record was not allocated";
    EXPECT_EQ(during.listed, before.listed) << "a record was had all the same";
  }

  ReleaseWatch watch(dictionary);
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    EXPECT_EQ(tkReset(index), 1);
    released = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(released.load()) << "the release did not wait for the reader";
  EXPECT_FALSE(watch.released());
  leave.Raise();
  reader.join();
  releaser.join();
  EXPECT_EQ(translated, Widen("Auf"));
  EXPECT_TRUE(watch.released());
}

INSTANTIATE_TEST_SUITE_P(Readers, ReleaseWaits,
                         testing::Values(ReaderCase{"OnItsRecord", ReaderKind::kOnItsRecord},
                                         ReaderCase{"InsideAnotherRead", ReaderKind::kInsideAnotherRead},
                                         ReaderCase{"WithoutRecord", ReaderKind::kWithoutRecord}),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(ReadRecords, ACallWhoseRecordCannotBeAllocatedGivesItsResultAndTheNextGetsOne) {
  LoadedLanguage language("\"Open\" = \"Auf\"\n");
  AllRecordsClaimed claimed(language.index());
  std::thread([&] {
    const tk::CReadRecordCounts before = tk::CountReadRecords();
    tk::faults::FailNthAllocation(1);
    EXPECT_EQ(TranslateW(language.index(), "Open"), Widen("Auf"));
    EXPECT_EQ(TranslateW(language.index(), "Close"), Widen("Close")) << "a miss after it";
    EXPECT_TRUE(tk::faults::InjectedFailureFired());
    tk::faults::FailNthAllocation(0);
    EXPECT_EQ(TranslateW(language.index(), "Open"), Widen("Auf"));
    EXPECT_EQ(tk::CountReadRecords().listed, before.listed + 1);
  }).join();
}

TEST(ReadRecords, ThreadsThatEndGiveTheirRecordsBackWhileOthersGoOn) {
  LoadedLanguage language("\"Open\" = \"Auf\"\n\"Save\" = \"Sichern\"\n");
  const int index = language.index();
  std::atomic<int> failures{0};
  auto check = [&] {
    if (TranslateW(index, "Open") != Widen("Auf") || TranslateW(index, "Close") != Widen("Close")) ++failures;
  };
  check();
  const tk::CReadRecordCounts before = tk::CountReadRecords();

  // Two threads read throughout; the others come and go, four at a time,
  // and one of each batch ends while the rest are still reading.
  std::atomic<bool> stop{false};
  std::vector<std::thread> steady;
  for (int t = 0; t < 2; ++t)
    steady.emplace_back([&] {
      while (!stop.load()) check();
    });
  for (int round = 0; round < 100; ++round) {
    std::vector<std::thread> batch;
    for (int t = 0; t < 4; ++t)
      batch.emplace_back([&, t] {
        for (int i = 0; i < (t == 0 ? 1 : 50); ++i) check();
      });
    for (std::thread& thread : batch) thread.join();
  }
  stop = true;
  for (std::thread& thread : steady) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // At most six threads read at once besides this one, and every one that
  // ended gave its record back.
  const tk::CReadRecordCounts after = tk::CountReadRecords();
  EXPECT_LE(after.listed, before.listed + 6);
  EXPECT_EQ(after.claimed, before.claimed);
}

struct BarrierCase {
  const char* name;
  tk::ProcessBarrier barrier;
  int releases;
};

class ReleasesWhileThreadsTranslate : public testing::TestWithParam<BarrierCase> {
 protected:
  void TearDown() override { tk::faults::UseProcessBarrier(tk::ProcessBarrier::kUnchosen); }
};

// Eight threads translate in a language that is loaded and released over
// and over, and in one that stays: each call gives the translation or, once
// the language is gone, nothing, and never reads a dictionary that went
// (the sanitizer builds see that).
TEST_P(ReleasesWhileThreadsTranslate, EachCallGivesATranslationOrNothing) {
  tk::faults::UseProcessBarrier(GetParam().barrier);
  std::string file;
  for (int i = 0; i < 100; ++i) file += "\"key " + std::to_string(i) + "\" = \"de " + std::to_string(i) + "\"\n";
  LoadedLanguage stable(file, "stable.lang");
  TempDir dir;
  WString churn = dir.WriteWide("churn.lang", file);
  std::atomic<int> churnIndex{-1};
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; !stop.load(); ++round) {
        int i = (round * 7 + t) % 100;
        std::string key = "key " + std::to_string(i);
        WString translation = Widen("de " + std::to_string(i));
        if (TranslateW(stable.index(), key.c_str()) != translation) ++failures;
        int index = churnIndex.load();
        if (index < 0) continue;
        WString got = TranslateW(index, key.c_str());
        if (got != translation && !got.empty()) ++failures;
      }
    });
  for (int release = 0; release < GetParam().releases; ++release) {
    int index = -1;
    ASSERT_EQ(tkLoadLang(churn.c_str(), &index), 1);
    churnIndex = index;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(tkReset(index), 1);
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(tk::ProcessBarrierInUse(), GetParam().barrier);
}

INSTANTIATE_TEST_SUITE_P(
    Barriers, ReleasesWhileThreadsTranslate,
    testing::Values(BarrierCase{"PrivateExpedited", tk::ProcessBarrier::kPrivateExpedited, 300},
                    BarrierCase{"PageProtection", tk::ProcessBarrier::kPageProtection, 300},
                    BarrierCase{"SystemWide", tk::ProcessBarrier::kGlobal, 20}),
    [](const testing::TestParamInfo<BarrierCase>& info) { return info.param.name; });

}  // namespace
