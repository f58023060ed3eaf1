// The language the sample shows: its built-in texts, or a language file
// loaded through tolka2.
#pragma once

#include <string>

#include "tolka2_api.h"

class Language {
 public:
  explicit Language(const Tolka2Api& api) : api_(api) {}
  Language(const Language&) = delete;
  Language& operator=(const Language&) = delete;
  ~Language();

  // Loads a language file; false when tolka2 could not load it, in which
  // case the built-in texts stay in use.
  bool Load(const std::wstring& path, bool rightToLeft);

  bool IsBuiltIn() const { return index_ < 0; }
  bool RightToLeft() const { return rightToLeft_; }
  int Index() const { return index_; }

  // The translation of a built-in string, or the string itself in UTF-16
  // when the language has none.
  std::wstring Translate(const char* builtIn) const;

 private:
  const Tolka2Api& api_;
  int index_ = -1;
  bool rightToLeft_ = false;
};

// Converts a built-in string from the ANSI code page.
std::wstring FromAnsi(const char* text);
