// Helpers shared by the test suites: wide literals, temporary language
// files, and UTF-16 strings on every target.
#pragma once

#include <tolka2.h>

#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#define TKW(s) L##s
#else
#define TKW(s) u##s
#endif

namespace tktest {

using WString = std::basic_string<tkWideChar>;

// The UTF-16 form of a file-system path, as the library takes it.
WString WidePath(const std::filesystem::path& path);

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes `bytes` exactly to a file named `name` and returns its path.
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const;
  // As Write, in UTF-16 for tkLoadLang.
  WString WriteWide(const std::string& name, std::string_view bytes) const {
    return WidePath(Write(name, bytes));
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Readable form of UTF-16 text for failure messages.
std::string Printable(const tkWideChar* text, size_t units);
inline std::string Printable(const WString& text) { return Printable(text.data(), text.size()); }

}  // namespace tktest
