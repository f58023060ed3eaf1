// Reading language files from disk into a dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>

#include <thread>

#include "dictionary/dictionary.h"
#include "dictionary/file_reader.h"
#include "dictionary_contents.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/fault_injection.h"
#endif

using tktest::Contents;
using tktest::TempDir;

namespace {

// True when the file was read and parsed; a failure must be an ordinary one.
bool Load(tk::CDictionary& dictionary, const tktest::WString& path) {
  tk::CResult<bool> loaded = dictionary.LoadFile(path.c_str());
  EXPECT_TRUE(loaded.ok()) << "error 0x" << std::hex << loaded.status().code();
  return loaded.value();
}

#ifdef _WIN32
// A named pipe, fed from a thread in pieces of 4096 bytes: it has no size to
// ask for. (The stand-in opens regular files only, so a FIFO never gets
// this far on the native build.)
class FedPipe {
 public:
  explicit FedPipe(std::string content) : content_(std::move(content)) {
    static int serial = 0;
    const std::wstring name =
        L"\\\\.\\pipe\\tolka2-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    path_.assign(name.begin(), name.end());
    pipe_ = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                             nullptr);
    if (pipe_ == INVALID_HANDLE_VALUE) return;
    feeder_ = std::thread([this] { Feed(); });
  }
  ~FedPipe() {
    if (feeder_.joinable()) feeder_.join();
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  FedPipe(const FedPipe&) = delete;
  FedPipe& operator=(const FedPipe&) = delete;

  bool ready() const { return feeder_.joinable(); }
  const tktest::WString& path() const { return path_; }

  // After a load that did not take the content: takes it here, so that the
  // feeding thread ends.
  void Drain() {
    const std::wstring name(path_.begin(), path_.end());
    HANDLE reader = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (reader == INVALID_HANDLE_VALUE) return;
    char bytes[4096];
    DWORD got = 0;
    while (ReadFile(reader, bytes, sizeof(bytes), &got, nullptr) && got > 0) {
    }
    CloseHandle(reader);
  }

 private:
  void Feed() {
    if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
    for (size_t at = 0; at < content_.size();) {
      DWORD written = 0;
      DWORD piece = static_cast<DWORD>(std::min<size_t>(4096, content_.size() - at));
      if (!WriteFile(pipe_, content_.data() + at, piece, &written, nullptr)) return;
      at += written;
    }
    // Waits until the reader has taken everything; closing then ends the
    // reader's stream.
    FlushFileBuffers(pipe_);
    CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
  }

  std::string content_;
  TempDir dir_;
  tktest::WString path_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread feeder_;
};
#endif

}  // namespace

TEST(LoadFile, RefusesWhatCannotBeReadAndStoresNothing) {
  TempDir dir;
  tk::CDictionary dictionary;
  EXPECT_FALSE(dictionary.LoadFile(nullptr).value());
  EXPECT_FALSE(Load(dictionary, tktest::WidePath(dir.path() / "missing.lang")));
  EXPECT_FALSE(Load(dictionary, dir.WriteWide("empty.lang", "")));
  EXPECT_FALSE(Load(dictionary, tktest::WidePath(dir.path())));  // a directory
  EXPECT_EQ(dictionary.map().entryCount(), 0u);
  EXPECT_EQ(dictionary.sourcePath(), nullptr);
}

TEST(LoadFile, StoresThePathExactlyAsPassed) {
  TempDir dir;
  tktest::WString path = dir.WriteWide("de.lang", "\"Open\"=\"Öffnen\"");
  tk::CDictionary dictionary;
  ASSERT_TRUE(Load(dictionary, path));
  EXPECT_EQ(tktest::WString(dictionary.sourcePath()), path);
  EXPECT_EQ(tktest::ReadContents(dictionary), (Contents{{"Open", "Öffnen"}}));
}

TEST(LoadFile, ContentWithoutEntriesStillLoads) {
  TempDir dir;
  for (const char* content : {"\xEF\xBB\xBF", "// nothing here\r\n", "garbage"}) {
    tk::CDictionary dictionary;
    EXPECT_TRUE(Load(dictionary, dir.WriteWide("none.lang", content))) << content;
    EXPECT_EQ(dictionary.map().entryCount(), 0u);
  }
}

TEST(LoadFile, ReadsOnlyTheFirst16MiB) {
  TempDir dir;
  const size_t limit = tk::kMaxLanguageFileBytes;
  std::string file = "\"first\"=\"1\"\n";
  std::string crossing = "\"cut\"=\"lost\"\n";
  file.resize(limit - crossing.size() / 2, ' ');
  file += crossing;                   // begins before the limit, ends after it
  file += "\"after\"=\"limit\"\n";  // wholly beyond the limit
  tk::CDictionary dictionary;
  ASSERT_TRUE(Load(dictionary, dir.WriteWide("big.lang", file)));
  EXPECT_EQ(tktest::ReadContents(dictionary), (Contents{{"first", "1"}}));
}

TEST(LoadFile, FileOver4GiBIsReadAsItsFirst16MiB) {
  TempDir dir;
  // A sparse file whose size's low 32 bits are 40: an entry past byte 40 is
  // found only when the full size is taken.
  std::string head(48, ' ');
  head += "\"far\"=\"found\"\n";
  auto path = dir.Write("huge.lang", head);
  std::error_code error;
  std::filesystem::resize_file(path, (uint64_t{1} << 32) + 40, error);
  if (error) GTEST_SKIP() << "no sparse 4 GiB file here: " << error.message();
  tk::CDictionary dictionary;
  ASSERT_TRUE(Load(dictionary, tktest::WidePath(path)));
  EXPECT_EQ(tktest::ReadContents(dictionary), (Contents{{"far", "found"}}));
}

#ifdef _WIN32
TEST(LoadFile, FileOpenForWritingElsewhereCannotBeLoaded) {
  TempDir dir;
  tktest::WString path = dir.WriteWide("busy.lang", "\"a\"=\"b\"");
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  tk::CDictionary dictionary;
  EXPECT_FALSE(Load(dictionary, path));
  CloseHandle(writer);
  EXPECT_TRUE(Load(dictionary, path));
}
#endif

#ifdef _WIN32
// A pipe has no size to ask for: it is read, in as many reads as it takes,
// until its writer ends it.
TEST(LoadFile, APipeIsReadUntilItEnds) {
  std::string content;
  Contents expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string n = std::to_string(i);
    content += "\"key " + n + "\" = \"the value of entry " + n + "\"\n";
    expected["key " + n] = "the value of entry " + n;
  }
  ASSERT_GT(content.size(), 150000u);
  FedPipe pipe(content);
  ASSERT_TRUE(pipe.ready());
  tk::CDictionary dictionary;
  const bool loaded = Load(dictionary, pipe.path());
  if (!loaded) pipe.Drain();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(tktest::ReadContents(dictionary), expected);
}
#endif

#ifndef _WIN32
// As Windows reports a read of a message longer than the buffer.
TEST(LoadFile, AReadThatReportsFailureAfterDeliveringKeepsItsBytes) {
  TempDir dir;
  tktest::WString path = dir.WriteWide("de.lang", "\"a\"=\"1\"\n\"b\"=\"2\"\n");
  tk::CDictionary dictionary;
  tk::faults::FailNextReadAfterDelivering();
  ASSERT_TRUE(Load(dictionary, path));
  EXPECT_EQ(tktest::ReadContents(dictionary), (Contents{{"a", "1"}, {"b", "2"}}));
}
#endif
