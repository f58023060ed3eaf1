/*
 * Finds tolka2.dll in the folder of the running executable, loads it and fills the public function
 * pointers by export name. Load must have returned true before a caller uses them, and they die
 * with the object, because its destructor unloads the module.
 */
#include "tolka2_binding.h"

#include "wide_text.h"

namespace tkfit {

namespace {

template <class Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  FARPROC address = GetProcAddress(module, name);
  // Function is deduced from the member passed in, so the member's declaration alone fixes the
  // signature; nothing compares it with the export.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
  return address != nullptr;
}

std::wstring OwnFolder() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

CTolka2Binding::~CTolka2Binding() {
  if (module_ != nullptr) FreeLibrary(module_);
}

bool CTolka2Binding::Load(std::string& problem) {
  path_ = OwnFolder() + L"tolka2.dll";
  module_ = LoadLibraryW(path_.c_str());
  if (module_ == nullptr) {
    problem = "cannot load " + Utf8(path_) + " (error " + std::to_string(GetLastError()) +
              "): it belongs beside this program";
    return false;
  }
  // The chain stops at the first missing export, so the pointers after it stay null.
  bool bound = Bind(module_, "tkLoadLang", LoadLang) && Bind(module_, "tkReset", Reset) &&
               Bind(module_, "tkTryTranslateStrW", TryTranslateStrW) &&
               Bind(module_, "tkTranslateDialogW", TranslateDialogW) &&
               Bind(module_, "tkTranslateMenuW", TranslateMenuW) &&
               Bind(module_, "tkSetDialogLayout", SetDialogLayout);
  if (!bound) {
    problem = Utf8(path_) + " lacks the calls this program needs: it is not this version's tolka2.dll";
    return false;
  }
  return true;
}

}  // namespace tkfit
