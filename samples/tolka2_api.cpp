/*
 * Loads the DLL and fills the function pointers from its exports. Either every call is bound and
 * the module is kept until destruction, or loading fails with no pointer set.
 */
#include "tolka2_api.h"

namespace {

template <class Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  FARPROC address = GetProcAddress(module, name);
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
  return address != nullptr;
}

}  // namespace

Tolka2Api::~Tolka2Api() {
  // Language calls Reset in its destructor, so a Language must be destroyed before the api it
  // refers to.
  if (module_ != nullptr) FreeLibrary(module_);
}

bool Tolka2Api::Load(const wchar_t* path) {
  HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return false;
  bool bound = Bind(module, "tkLoadLang", LoadLang) && Bind(module, "tkReset", Reset) &&
               Bind(module, "tkTranslateStrW", TranslateStrW) &&
               Bind(module, "tkTranslateDialogW", TranslateDialogW) &&
               Bind(module, "tkTranslateMenuW", TranslateMenuW) &&
               Bind(module, "tkSetDialogLayout", SetDialogLayout);
  // Binding stops at the first missing name; pointers bound before it would dangle once the module
  // is freed.
  if (!bound) {
    FreeLibrary(module);
    LoadLang = nullptr;
    Reset = nullptr;
    TranslateStrW = nullptr;
    TranslateDialogW = nullptr;
    TranslateMenuW = nullptr;
    SetDialogLayout = nullptr;
    return false;
  }
  module_ = module;
  return true;
}
