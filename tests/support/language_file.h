// A language loaded through the exported calls for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tktest {

class LoadedLanguage {
 public:
  explicit LoadedLanguage(const std::string& content, const std::string& name = "lang.lang")
      : path_(dir_.WriteWide(name, content)) {
    loaded_ = tkLoadLang(path_.c_str(), &index_) == 1;
    EXPECT_TRUE(loaded_) << "cannot load " << name;
  }
  ~LoadedLanguage() {
    if (loaded_) {
      EXPECT_EQ(tkReset(index_), 1);
    }
  }
  LoadedLanguage(const LoadedLanguage&) = delete;
  LoadedLanguage& operator=(const LoadedLanguage&) = delete;

  int index() const { return index_; }
  const WString& path() const { return path_; }

 private:
  TempDir dir_;
  WString path_;
  int index_ = -1;
  bool loaded_ = false;
};

// tkTranslateStrW into a roomy buffer: the units written, terminator dropped.
inline WString TranslateW(int index, const char* text, int sourceBytes = 0) {
  tkWideChar out[512];
  int n = tkTranslateStrW(index, out, 512, text, sourceBytes);
  if (n <= 0) return WString();
  return WString(out, static_cast<size_t>(n) - (out[n - 1] == 0 ? 1 : 0));
}

}  // namespace tktest
