// Binds the calls of tolka2.dll at run time, as a host that ships the
// library beside itself would: LoadLibraryW, then GetProcAddress by name.
#pragma once

#include <windows.h>

#include <tolka2.h>

struct Tolka2Api {
  decltype(&::tkLoadLang) LoadLang = nullptr;
  decltype(&::tkReset) Reset = nullptr;
  decltype(&::tkTranslateStrW) TranslateStrW = nullptr;
  decltype(&::tkTranslateDialogW) TranslateDialogW = nullptr;
  decltype(&::tkTranslateMenuW) TranslateMenuW = nullptr;
  decltype(&::tkSetDialogLayout) SetDialogLayout = nullptr;

  Tolka2Api() = default;
  Tolka2Api(const Tolka2Api&) = delete;
  Tolka2Api& operator=(const Tolka2Api&) = delete;
  ~Tolka2Api();

  // Loads the DLL from `path` and resolves every call the sample uses.
  // Returns false, with nothing bound, when any of them is missing.
  bool Load(const wchar_t* path);

 private:
  HMODULE module_ = nullptr;
};
