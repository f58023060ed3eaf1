// Exports of the language registry.
#include "boundary.h"
#include "dictionary_table.h"

using tk::CallGuarded;
using tk::Registry;

extern "C" {

TOLKA2_API int WINAPI tkLoadLang(const tkWideChar* path, int* indexOut) {
  return CallGuarded(0, [&] { return Registry().LoadLang(path, indexOut); });
}

TOLKA2_API int WINAPI tkReset(int index) {
  return CallGuarded(0, [&] { return Registry().Reset(index); });
}

TOLKA2_API int WINAPI tkSetMode(int value, unsigned char flag) {
  return tk::CDictionaryTable::SetMode(value, flag);
}

}  // extern "C"
