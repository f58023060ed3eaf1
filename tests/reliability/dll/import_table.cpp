/*
 * Reads a loaded module's import tables in memory and swaps single entries in them. ForEachImport
 * walks the headers and hands a visitor the DLL name, function name and address slot;
 * ImportedFunctions collects the names, while CImportRedirect stops at the first match, remembers
 * its slot and overwrites it. The module's calls through that slot then reach the replacement
 * until the destructor writes the old address back.
 */
#include "import_table.h"

#include <cstring>

namespace tkfault {
namespace {

// Offsets in the image's tables count from the module's base address, which is what an HMODULE
// holds.
template <class T>
T* At(HMODULE module, DWORD offset) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

// Calls `visit(dll, function, slot)` for every function imported by name;
// stops when it returns true.
template <class Visit>
void ForEachImport(HMODULE module, Visit&& visit) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = At<const IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (const auto* d = At<const IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); d->Name != 0; ++d) {
    const char* dll = At<const char>(module, d->Name);
    // The lookup table keeps the names; the address table is rewritten by
    // the loader.
    const auto* names = At<const IMAGE_THUNK_DATA>(module, d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk
                                                                                      : d->FirstThunk);
    auto* slots = At<IMAGE_THUNK_DATA>(module, d->FirstThunk);
    // The two tables run in parallel, so both pointers advance together, also past ordinal
    // imports, which have no name to report.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = At<const IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(names->u1.AddressOfData));
      if (visit(dll, reinterpret_cast<const char*>(byName->Name), reinterpret_cast<void**>(&slots->u1.Function)))
        return;
    }
  }
}

// Import slots may lie in read-only pages, so the page is made writable for the store and then
// given its old protection back. If VirtualProtect fails, as it does on memory no longer mapped,
// the slot is left alone.
void WriteSlot(void** slot, void* value) {
  DWORD protection = 0;
  if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection)) return;
  *slot = value;
  VirtualProtect(slot, sizeof(*slot), protection, &protection);
}

}  // namespace

std::vector<std::string> ImportedFunctions(HMODULE module) {
  std::vector<std::string> names;
  ForEachImport(module, [&](const char* dll, const char* function, void**) {
    names.push_back(std::string(dll) + "!" + function);
    return false;
  });
  return names;
}

CImportRedirect::CImportRedirect(HMODULE module, const char* dll, const char* function, void* replacement) {
  ForEachImport(module, [&](const char* importedDll, const char* importedFunction, void** slot) {
    // Windows treats DLL names without regard to case, but exported function names are
    // case-sensitive.
    if (lstrcmpiA(importedDll, dll) != 0 || std::strcmp(importedFunction, function) != 0) return false;
    slot_ = slot;
    return true;
  });
  if (slot_ == nullptr) return;
  original_ = *slot_;
  WriteSlot(slot_, replacement);
}

// Puts back what the slot held at construction, so redirects of the same slot must be destroyed in
// reverse order.
CImportRedirect::~CImportRedirect() {
  if (slot_ != nullptr) WriteSlot(slot_, original_);
}

}  // namespace tkfault
