// A language path that names a FIFO: the load fails at once, with or without
// a writer at the other end, and a translation on another thread is never
// held up by it. A load that waits is let go by the test (it opens the FIFO
// for writing and closes it) and fails the test instead of hanging it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "language_file.h"

using tktest::LoadedLanguage;
using tktest::TempDir;
using tktest::TranslateW;
using tktest::WString;

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

struct FifoCase {
  const char* name;
  bool silentWriter;  // a writer holds the FIFO open and writes nothing
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }

class Fifo : public testing::TestWithParam<FifoCase> {};

TEST_P(Fifo, FailsTheLoadAtOnceAndHoldsUpNoTranslation) {
  LoadedLanguage stable("\"Open\" = \"Auf\"\n", "stable.lang");
  TempDir dir;
  std::string path = (dir.path() / "fifo.lang").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  int writer = GetParam().silentWriter ? open(path.c_str(), O_RDWR | O_NONBLOCK) : -1;
  if (GetParam().silentWriter) {
    ASSERT_GE(writer, 0);
  }

  int index = -5;
  WString widePath = tktest::WidePath(path);
  std::future<int> load = std::async(std::launch::async, [&] { return tkLoadLang(widePath.c_str(), &index); });
  std::future<WString> translation =
      std::async(std::launch::async, [&] { return TranslateW(stable.index(), "Open"); });

  bool loadWaited = load.wait_for(kPatience) != std::future_status::ready;
  bool translationWaited = translation.wait_for(kPatience) != std::future_status::ready;
  if (loadWaited || translationWaited) {
    // Give the waiting open a writer, then the end of the data.
    if (writer >= 0) close(writer);
    writer = -1;
    int release = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) close(release);
  }
  EXPECT_FALSE(loadWaited) << "tkLoadLang waited on the FIFO";
  EXPECT_FALSE(translationWaited) << "a translation waited for the load";
  EXPECT_EQ(load.get(), 0);
  EXPECT_EQ(index, -5);
  EXPECT_EQ(translation.get(), WString(TKW("Auf")));
  if (writer >= 0) close(writer);
}

const FifoCase kFifoCases[] = {{"WithoutAWriter", false}, {"WithASilentWriter", true}};

INSTANTIATE_TEST_SUITE_P(Paths, Fifo, testing::ValuesIn(kFifoCases),
                         [](const testing::TestParamInfo<FifoCase>& info) { return std::string(info.param.name); });

}  // namespace
