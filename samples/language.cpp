/*
 * Holds at most one loaded tolka2 language by its index and translates built-in strings through
 * it, falling back to the ANSI text converted to UTF-16.
 */
#include "language.h"

#include <vector>

Language::~Language() {
  if (index_ >= 0) api_.Reset(index_);
}

bool Language::Load(const std::wstring& path, bool rightToLeft) {
  int index = -1;
  if (api_.LoadLang(path.c_str(), &index) == 0) return false;
  // The old language is released only once the new one has loaded, so a failed load leaves it in
  // use.
  if (index_ >= 0) api_.Reset(index_);
  index_ = index;
  rightToLeft_ = rightToLeft;
  return true;
}

std::wstring Language::Translate(const char* builtIn) const {
  if (index_ >= 0) {
    std::vector<wchar_t> buffer(4096);
    int units = api_.TranslateStrW(index_, buffer.data(), static_cast<int>(buffer.size()), builtIn, 0);
    if (units > 0) return std::wstring(buffer.data());
  }
  return FromAnsi(builtIn);
}

std::wstring FromAnsi(const char* text) {
  int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // The count includes the terminating null: 1 means an empty text, 0 a failed conversion.
  if (units <= 1) return std::wstring();
  std::wstring result(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), units);
  result.resize(static_cast<size_t>(units - 1));
  return result;
}
