// tolka2.dll as a host loads it: from the folder of this program, its calls
// bound by name.
#pragma once

#include <windows.h>

#include <string>

namespace tkfit {

class CTolka2Binding {
 public:
  CTolka2Binding() = default;
  CTolka2Binding(const CTolka2Binding&) = delete;
  CTolka2Binding& operator=(const CTolka2Binding&) = delete;
  ~CTolka2Binding();

  // False with the reason in `problem`.
  bool Load(std::string& problem);

  int(WINAPI* LoadLang)(const wchar_t* path, int* indexOut) = nullptr;
  int(WINAPI* Reset)(int index) = nullptr;
  int(WINAPI* TryTranslateStrW)(int index, wchar_t* output, int outputUnits, const char* source, int bytes) = nullptr;
  int(WINAPI* TranslateDialogW)(int index, HWND window) = nullptr;
  int(WINAPI* TranslateMenuW)(int index, HMENU menu) = nullptr;
  int(WINAPI* SetDialogLayout)(HWND window, int flag) = nullptr;

  HMODULE module() const { return module_; }
  const std::wstring& path() const { return path_; }

 private:
  HMODULE module_ = nullptr;
  std::wstring path_;
};

}  // namespace tkfit
