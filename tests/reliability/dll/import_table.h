// A module's import address table: the names it imports, and the redirection
// of one imported function to another address for the life of an object.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tkfault {

// "DLL!function" for every function `module` imports by name.
std::vector<std::string> ImportedFunctions(HMODULE module);

// Points the slot through which `module` calls `function` of `dll` at
// `replacement`, and back at the original when destroyed.
class CImportRedirect {
 public:
  CImportRedirect(HMODULE module, const char* dll, const char* function, void* replacement);
  ~CImportRedirect();
  CImportRedirect(const CImportRedirect&) = delete;
  CImportRedirect& operator=(const CImportRedirect&) = delete;

  // False when the module does not import the function.
  bool found() const { return slot_ != nullptr; }
  // The address the slot held before.
  void* original() const { return original_; }

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace tkfault
