// Exports of window translation and layout.
#include "../registry/boundary.h"
#include "dialog_translation.h"
#include "layout.h"
#include "menu_translation.h"

using tk::CallGuarded;

extern "C" {

TOLKA2_API int WINAPI tkTranslateDialogW(int index, HWND window) {
  return CallGuarded(0, [&] { return tk::TranslateDialog(index, window); });
}

TOLKA2_API int WINAPI tkTranslateMenuW(int index, HMENU menu) {
  return CallGuarded(0, [&] { return tk::TranslateMenu(index, menu); });
}

TOLKA2_API int WINAPI tkSetDialogLayout(HWND window, int flag) {
  return CallGuarded(0, [&] { return tk::SetDialogLayout(window, flag); });
}

TOLKA2_API int WINAPI tkSetTextDirection(HWND window, int flag) {
  return CallGuarded(0, [&] { return tk::SetTextDirection(window, flag); });
}

}  // extern "C"
