// tolka2.dll, or a copy of it, loaded by path as a plug-in host loads it,
// with its exports bound by name. The host links nothing of the library.
#pragma once

#include <windows.h>

#include <tolka2.h>

#include <string>

namespace tkfault {

// Construction loads the module and fills one function pointer per export through Bind; callers
// check ready() and then call the pointers like ordinary functions. Each object owns one reference
// to the module, given back by Unload or the destructor, so it cannot be copied.
class CLoadedDll {
 public:
  explicit CLoadedDll(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
    if (module_ == nullptr) return;
    // The chain stops at the first export not found: the pointers after it stay null and bound_
    // stays false, though the module remains loaded until Unload.
    bound_ = Bind("tkLoadLang", tkLoadLang) && Bind("tkReset", tkReset) &&
             Bind("tkTranslateStrW", tkTranslateStrW) && Bind("tkTryTranslateStrW", tkTryTranslateStrW) &&
             Bind("tkTranslateWideStrW", tkTranslateWideStrW) &&
             Bind("tkTryTranslateWideStrW", tkTryTranslateWideStrW) &&
             Bind("tkTranslateStrCompat", tkTranslateStrCompat) &&
             Bind("tkTranslateStrCompatW", tkTranslateStrCompatW) && Bind("AllocateBuffer", AllocateBuffer) &&
             Bind("FreeBuffer", FreeBuffer) && Bind("tkTranslateDialogW", tkTranslateDialogW) &&
             Bind("tkTranslateMenuW", tkTranslateMenuW);
  }
  ~CLoadedDll() { Unload(); }
  CLoadedDll(const CLoadedDll&) = delete;
  CLoadedDll& operator=(const CLoadedDll&) = delete;

  void Unload() {
    if (module_ != nullptr) FreeLibrary(module_);
    // Cleared so that the destructor after an explicit Unload frees nothing twice. The function
    // pointers keep their old addresses and must not be called any more.
    module_ = nullptr;
    bound_ = false;
  }

  // Loaded, with every export found.
  bool ready() const { return bound_; }
  HMODULE module() const { return module_; }

  // decltype only takes the type from the header's declaration, so naming ::tkLoadLang here needs
  // no import library.
  decltype(&::tkLoadLang) tkLoadLang = nullptr;
  decltype(&::tkReset) tkReset = nullptr;
  decltype(&::tkTranslateStrW) tkTranslateStrW = nullptr;
  decltype(&::tkTryTranslateStrW) tkTryTranslateStrW = nullptr;
  decltype(&::tkTranslateWideStrW) tkTranslateWideStrW = nullptr;
  decltype(&::tkTryTranslateWideStrW) tkTryTranslateWideStrW = nullptr;
  decltype(&::tkTranslateStrCompat) tkTranslateStrCompat = nullptr;
  decltype(&::tkTranslateStrCompatW) tkTranslateStrCompatW = nullptr;
  decltype(&::AllocateBuffer) AllocateBuffer = nullptr;
  decltype(&::FreeBuffer) FreeBuffer = nullptr;
  decltype(&::tkTranslateDialogW) tkTranslateDialogW = nullptr;
  decltype(&::tkTranslateMenuW) tkTranslateMenuW = nullptr;

 private:
  template <class Function>
  bool Bind(const char* name, Function& function) {
    FARPROC address = GetProcAddress(module_, name);
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
  }

  HMODULE module_;
  bool bound_ = false;
};

}  // namespace tkfault
