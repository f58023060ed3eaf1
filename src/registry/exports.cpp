// Exports of the language registry. Each forwards to its body and turns an
// internal error into the failure result 0.
#include <tolka2.h>

#include "dictionary_table.h"

using tk::Registry;

extern "C" {

TOLKA2_API int WINAPI tkLoadLang(const tkWideChar* path, int* indexOut) {
  return Registry().LoadLang(path, indexOut).ValueOr(0);
}

TOLKA2_API int WINAPI tkReset(int index) { return Registry().Reset(index).ValueOr(0); }

TOLKA2_API int WINAPI tkSetMode(int value, unsigned char flag) {
  return tk::CDictionaryTable::SetMode(value, flag);
}

}  // extern "C"
