// Loading, sharing and releasing languages through the exported calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "language_file.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using tktest::LoadedLanguage;
using tktest::TempDir;
using tktest::TranslateW;
using tktest::WString;

// Loads small language files from temporary directories and checks which index each load gives and
// how long that index works. Loads of the same path string share an index and each adds a hold,
// which one tkReset gives back: after two loads the first reset leaves "Open" translatable, the
// second ends it, and a third returns 0. The last test works on separate copies of the library,
// where the indices can be predicted because nothing else has loaded a language there.
TEST(Registry, SamePathSharesOneLanguageUntilItsLastRelease) {
  TempDir dir;
  WString path = dir.WriteWide("de.lang", "\"Open\"=\"Öffnen\"");
  int first = -1, second = -1;
  ASSERT_EQ(tkLoadLang(path.c_str(), &first), 1);
  ASSERT_EQ(tkLoadLang(path.c_str(), &second), 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(tkReset(first), 1);
  EXPECT_EQ(TranslateW(first, "Open"), TKW("Öffnen"));
  EXPECT_EQ(tkReset(first), 1);
  // The marker in the first unit shows that a call with a released index returns 0 without
  // writing, not even a terminator.
  tkWideChar out[8] = {0x7777};
  EXPECT_EQ(tkTranslateStrW(first, out, 8, "Open", 0), 0);
  EXPECT_EQ(out[0], 0x7777);
  EXPECT_EQ(tkReset(first), 0);
}

TEST(Registry, DifferentSpellingsOfOnePathLoadTwice) {
  TempDir dir;
  auto file = dir.Write("de.lang", "\"a\"=\"b\"");
  std::vector<WString> spellings = {tktest::WidePath(file),
                                    tktest::WidePath(file.parent_path() / "." / file.filename())};
#ifdef _WIN32
  // Windows file names ignore case by default, so the upper-case path opens the same file, yet its
  // string differs and gets an index of its own.
  WString upper = spellings[0];
  for (auto& unit : upper) unit = static_cast<tkWideChar>(towupper(unit));
  spellings.push_back(upper);
#endif
  std::vector<int> indices;
  for (const WString& path : spellings) {
    int index = -1;
    ASSERT_EQ(tkLoadLang(path.c_str(), &index), 1);
    for (int other : indices) EXPECT_NE(index, other);
    indices.push_back(index);
  }
  for (int index : indices) EXPECT_EQ(tkReset(index), 1);
}

TEST(Registry, RelativePathResolvesAgainstTheCurrentDirectory) {
  TempDir dir;
  dir.Write("rel.lang", "\"a\"=\"relative\"");
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  int index = -1;
  // EXPECT rather than ASSERT, so that a failed load still reaches the line that restores the
  // process-wide current directory. The look-up comes after the restore and so shows that a loaded
  // language no longer depends on that directory.
  EXPECT_EQ(tkLoadLang(TKW("rel.lang"), &index), 1);
  std::filesystem::current_path(previous);
  EXPECT_EQ(TranslateW(index, "a"), TKW("relative"));
  EXPECT_EQ(tkReset(index), 1);
}

TEST(Registry, FailedLoadsLeaveTheIndexAlone) {
  TempDir dir;
  // A failed load must not write through the pointer, so the value set here is checked once after
  // all the failures, the null path included.
  int index = 1234;
  WString missing = tktest::WidePath(dir.path() / "missing.lang");
  WString empty = dir.WriteWide("empty.lang", "");
  EXPECT_EQ(tkLoadLang(missing.c_str(), &index), 0);
  EXPECT_EQ(tkLoadLang(empty.c_str(), &index), 0);
  EXPECT_EQ(tkLoadLang(nullptr, &index), 0);
  EXPECT_EQ(tkLoadLang(missing.c_str(), nullptr), 0);
  EXPECT_EQ(index, 1234);
}

TEST(Registry, ResetRefusesIndicesThatNameNoLanguage) {
  LoadedLanguage language("\"a\"=\"b\"");
  EXPECT_EQ(tkReset(-1), 0);
  EXPECT_EQ(tkReset(0x7FFFFFFF), 0);
  EXPECT_EQ(tkReset(language.index() + 1000), 0);
}

TEST(Registry, SetModeIsIgnored) {
  LoadedLanguage language("\"a\"=\"b\"");
  EXPECT_EQ(tkSetMode(0, 0), 0);
  EXPECT_EQ(tkSetMode(-5, 1), 0);
  EXPECT_EQ(tkSetMode(123456, 255), 0);
  EXPECT_EQ(TranslateW(language.index(), "a"), TKW("b"));
}

// A second copy of the library has a registry of its own; unloading it
// frees the languages it still holds (the leak checker of the sanitizer build
// sees to that).
TEST(Registry, UnloadingTheLibraryReleasesEveryLanguage) {
  TempDir dir;
  WString a = dir.WriteWide("a.lang", "\"a\"=\"1\"");
  WString b = dir.WriteWide("b.lang", "\"b\"=\"2\"");
  using LoadFn = int(WINAPI*)(const tkWideChar*, int*);
  using ResetFn = int(WINAPI*)(int);
  for (int round = 0; round < 2; ++round) {
#ifdef _WIN32
    // A copy of the DLL under another name is a second, separate library.
    auto copy = dir.path() / ("copy" + std::to_string(round) + ".dll");
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(GetModuleHandleW(L"tolka2.dll"), self, MAX_PATH);
    std::filesystem::copy_file(self, copy);
    HMODULE module = LoadLibraryW(copy.wstring().c_str());
    ASSERT_NE(module, nullptr);
    auto load = reinterpret_cast<LoadFn>(reinterpret_cast<void*>(GetProcAddress(module, "tkLoadLang")));
    auto reset = reinterpret_cast<ResetFn>(reinterpret_cast<void*>(GetProcAddress(module, "tkReset")));
#else
    auto copy = dir.path() / ("copy" + std::to_string(round) + ".so");
    std::filesystem::copy_file(TOLKA2_SHARED_LIBRARY_PATH, copy);
    // RTLD_LOCAL keeps the copy's symbols out of later libraries' symbol resolution; the test
    // reaches its functions through dlsym on this handle.
    void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto load = reinterpret_cast<LoadFn>(dlsym(module, "tkLoadLang"));
    auto reset = reinterpret_cast<ResetFn>(dlsym(module, "tkReset"));
#endif
    ASSERT_NE(load, nullptr);
    ASSERT_NE(reset, nullptr);
    int first = -1, second = -1, again = -1;
    ASSERT_EQ(load(a.c_str(), &first), 1);
    ASSERT_EQ(load(b.c_str(), &second), 1);
    ASSERT_EQ(load(a.c_str(), &again), 1);
    // Index 0 holds two loads and index 1 one, so 0 + 1 + 5 = 6 names nothing and this reset
    // releases none of them; all three holds are still open when the library is unloaded.
    EXPECT_EQ(reset(first + second + 5), 0);
    EXPECT_EQ(first, 0) << "a fresh library starts with an empty registry";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(again, 0);
#ifdef _WIN32
    EXPECT_TRUE(FreeLibrary(module));
#else
    EXPECT_EQ(dlclose(module), 0);
#endif
  }
}
