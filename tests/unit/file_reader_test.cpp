// Reading language files from disk into a dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dictionary/dictionary.h"
#include "dictionary/file_reader.h"
#include "dictionary_contents.h"
#include "test_support.h"

using tktest::Contents;
using tktest::TempDir;

namespace {

// True when the file was read and parsed; a failure must be an ordinary one.
bool Load(tk::CDictionary& dictionary, const tktest::WString& path) {
  tk::CResult<bool> loaded = dictionary.LoadFile(path.c_str());
  EXPECT_TRUE(loaded.ok()) << "error 0x" << std::hex << loaded.status().code();
  return loaded.value();
}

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
