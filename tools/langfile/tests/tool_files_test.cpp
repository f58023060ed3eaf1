// Writing a tool's output: a file is replaced whole and alone, what it is
// (mode, link, device, pipe) stays, and an output the library would read
// only in part says where the library stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "tool_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and sends its output through WriteOutput, the shared path of
// the tools. Write keeps three results apart: the return value with `problem_` for a failed write,
// `findings_` for warnings about the content, and `stdout_` for what goes to "-". `problem_` is
// cleared on each call, but `findings_` grows until a test empties it. Tests compare the folder's
// names afterwards, so a scratch file left beside the target makes them fail.
class ToolFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device device;
    // The random number keeps the folders of different runs and tests apart, as create_directories
    // accepts a folder that is already there.
    folder_ = fs::temp_directory_path() / ("tolka2-files-" + std::to_string(device()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The overload with an error code doesn't throw, so a failed clean-up cannot turn into a test
    // failure.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string Path(const char* name) const { return (folder_ / name).u8string(); }

  static void Put(const std::string& path, const std::string& bytes) {
    // Binary mode keeps LF as it is on Windows too; otherwise the byte comparisons would fail
    // there.
    std::ofstream file(fs::u8path(path), std::ios::binary);
    file << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream file(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Lists the top level only, folders and links included; what lies inside "shared" doesn't show
  // up here.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().u8string());
    return names;
  }

  // Writes through the shared path; the findings land in `findings_`.
  bool Write(const std::string& path, const std::string& bytes) {
    tklang::CDiagnostics diagnostics(findings_);
    problem_.clear();
    return tklang::WriteOutput(path, bytes, stdout_, diagnostics, problem_);
  }

  fs::path folder_;
  std::ostringstream stdout_, findings_;
  std::string problem_;
};

TEST_F(ToolFilesTest, ReplacesTheFileAndLeavesNoOtherBehind) {
  std::string target = Path("de.lang");
  Put(target, "\"old\" = \"alt\"\n");
  ASSERT_TRUE(Write(target, "\"new\" = \"neu\"\n")) << problem_;
  EXPECT_EQ(Get(target), "\"new\" = \"neu\"\n");
  EXPECT_EQ(Names(), std::set<std::string>{"de.lang"});
  // The same call has to create a file that doesn't exist yet.
  ASSERT_TRUE(Write(Path("new.lang"), "\"a\" = \"b\"\n")) << problem_;
  EXPECT_EQ(Get(Path("new.lang")), "\"a\" = \"b\"\n");
  EXPECT_EQ(findings_.str(), "");
}

TEST_F(ToolFilesTest, AFileNamedLikeAScratchFileIsLeftAlone) {
  std::string target = Path("de.lang");
  Put(target, "old");
  // Any fixed scratch name such as the target plus ".tmp" could belong to the user, so that file
  // must come through with its bytes unchanged.
  Put(target + ".tmp", "the translator's backup");
  ASSERT_TRUE(Write(target, "new")) << problem_;
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(Get(target + ".tmp"), "the translator's backup");
  EXPECT_EQ(Names(), (std::set<std::string>{"de.lang", "de.lang.tmp"}));
}

TEST_F(ToolFilesTest, WhatCannotBeWrittenIsRefusedAndChangesNothing) {
  ASSERT_TRUE(fs::create_directory(folder_ / "folder"));
  EXPECT_FALSE(Write(Path("folder"), "x"));
  EXPECT_EQ(problem_, "is a directory");
  EXPECT_TRUE(fs::is_directory(folder_ / "folder"));
  EXPECT_FALSE(Write(Path("missing/de.lang"), "x"));
  EXPECT_NE(problem_.find("cannot be written"), std::string::npos) << problem_;
  // Neither a scratch file nor the absent folder "missing" may have been created by the failed
  // writes.
  EXPECT_EQ(Names(), std::set<std::string>{"folder"});
}

TEST_F(ToolFilesTest, TheStandardOutputTakesTheBytes) {
  ASSERT_TRUE(Write("-", "\"a\" = \"b\"\n"));
  EXPECT_EQ(stdout_.str(), "\"a\" = \"b\"\n");
  EXPECT_TRUE(Names().empty());
}

// Entries of 64 bytes each on a line of their own, `count` of them.
std::string Entries(size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    // The opening quote, ten digits and `" = "` make 16 bytes; 46 times 'v', the closing quote and
    // the LF fill up the 64. `count` must stay within ten digits, or the subtraction wraps around.
    std::string key = "\"" + std::string(10 - number.size(), '0') + number + "\" = \"";
    bytes += key + std::string(64 - key.size() - 2, 'v') + "\"\n";
  }
  return bytes;
}

TEST_F(ToolFilesTest, AnOutputBeyondTheReadLimitNamesTheFirstEntryTheLibraryWillNotSee) {
  // With the limit of 16777216 bytes this is 262144.
  const size_t perLimit = tklang::kLibraryReadLimit / 64;  // entries that fit exactly
  std::string target = Path("pseudo.lang");
  ASSERT_TRUE(Write(target, Entries(perLimit))) << problem_;
  EXPECT_EQ(findings_.str(), "");
  // One byte more cuts the last entry's line end only: the entry is whole.
  ASSERT_TRUE(Write(target, Entries(perLimit) + "\n"));
  EXPECT_EQ(findings_.str(), "");

  // The limit falls inside the entry on line perLimit: it is the first lost.
  std::string bytes = "// header\n" + Entries(perLimit + 9);
  ASSERT_TRUE(Write(target, bytes)) << problem_;
  EXPECT_EQ(Get(target), bytes) << "written whole all the same";
  EXPECT_EQ(findings_.str(), target + ":" + std::to_string(perLimit + 1) + ":1: warning: " +
                                 std::to_string(bytes.size()) +
                                 " bytes, of which the library reads the first 16777216 (16 MiB): this entry and every one "
                                 "after it (10 of " +
                                 std::to_string(perLimit + 9) + ") will not be loaded\n");
  // Emptied by hand, since Write only appends and the next check looks at the start of the text.
  findings_.str("");
  ASSERT_TRUE(Write("-", bytes));
  EXPECT_EQ(findings_.str().rfind("-:" + std::to_string(perLimit + 1) + ":1: warning: ", 0), 0u) << findings_.str();
}

#ifndef _WIN32

// Follows links, and gives 0 when the path can't be read, which matches no file type.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST_F(ToolFilesTest, TheModeOfTheFileStays) {
  std::string target = Path("de.lang");
  Put(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(Write(target, "new")) << problem_;
  EXPECT_EQ(Get(target), "new");
  // The mask removes the file type and keeps the permission bits with set-user-ID, set-group-ID
  // and sticky.
  EXPECT_EQ(ModeOf(target) & 07777, 0640u);
}

TEST_F(ToolFilesTest, ALinkIsFollowedAndStaysALink) {
  ASSERT_TRUE(fs::create_directory(folder_ / "shared"));
  std::string shared = Path("shared/de.lang");
  Put(shared, "old");
  // A relative target counts from the link's own folder, not from the working directory; resolving
  // it the wrong way would miss the file.
  fs::create_symlink("shared/de.lang", folder_ / "link.lang");                  // relative
  fs::create_symlink(folder_ / "link.lang", folder_ / "link-to-link.lang");     // absolute, two hops
  fs::create_symlink("shared/new.lang", folder_ / "dangling.lang");
  for (const char* link : {"link.lang", "link-to-link.lang"}) {
    SCOPED_TRACE(link);
    // The link's name serves as the content, so the second round can't pass on bytes left by the
    // first.
    ASSERT_TRUE(Write(Path(link), link)) << problem_;
    EXPECT_TRUE(fs::is_symlink(folder_ / link));
    EXPECT_EQ(Get(shared), link);
  }
  // The target doesn't exist but its folder does: the file is created there and the link stays.
  ASSERT_TRUE(Write(Path("dangling.lang"), "made")) << problem_;
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.lang"));
  EXPECT_EQ(Get(Path("shared/new.lang")), "made");
  EXPECT_EQ(Names(), (std::set<std::string>{"shared", "link.lang", "link-to-link.lang", "dangling.lang"}));
}

TEST_F(ToolFilesTest, ADeviceIsWrittenWhereItIs) {
  std::string device = Path("null");
  // Character device 1, 3 is the null device on Linux. Making a node usually needs special rights,
  // so the test is skipped where that fails. The node lies in the test's folder, so a write that
  // replaced it would not touch the system's own.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod: " << std::strerror(errno);
  ASSERT_TRUE(Write(device, "\"a\" = \"b\"\n")) << problem_;
  struct stat info;
  // lstat looks at the name itself, so a link put in the device's place would be noticed.
  ASSERT_EQ(lstat(device.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_EQ(Names(), std::set<std::string>{"null"});
}

TEST_F(ToolFilesTest, APipeIsWrittenWhereItIs) {
  std::string pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A reader that is there first lets the writer in, and reads to the end
  // once the writer has closed (or at once when nobody ever wrote).
  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The few bytes fit into the pipe's buffer, so the write finishes although nobody reads until it
  // returns.
  bool written = Write(pipe, "\"a\" = \"b\"\n");
  std::string received;
  char chunk[256];
  for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) > 0;) received.append(chunk, static_cast<size_t>(got));
  // Closed before the assertion, because a failing ASSERT leaves the function at once and would
  // leak the descriptor.
  close(reader);
  ASSERT_TRUE(written) << problem_;
  EXPECT_EQ(received, "\"a\" = \"b\"\n");
  EXPECT_TRUE(S_ISFIFO(ModeOf(pipe)));
  EXPECT_EQ(Names(), std::set<std::string>{"pipe"});
}

#endif

}  // namespace
