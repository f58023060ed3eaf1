// Exports of window translation and layout.
#include <tolka2.h>

#include "dialog_translation.h"
#include "layout.h"
#include "menu_translation.h"

extern "C" {

// Forwards the four window and menu calls, exported under unmangled C names, to the functions in
// tk that do the work, and hands their results back unchanged.
TOLKA2_API int WINAPI tkTranslateDialogW(int index, HWND window) { return tk::TranslateDialog(index, window); }

TOLKA2_API int WINAPI tkTranslateMenuW(int index, HMENU menu) { return tk::TranslateMenu(index, menu); }

TOLKA2_API int WINAPI tkSetDialogLayout(HWND window, int flag) { return tk::SetDialogLayout(window, flag); }

TOLKA2_API int WINAPI tkSetTextDirection(HWND window, int flag) { return tk::SetTextDirection(window, flag); }

}  // extern "C"
