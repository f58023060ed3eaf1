// Exports of window translation and layout (not built yet: they fail).
#include "../registry/boundary.h"

extern "C" {

TOLKA2_API int WINAPI tkTranslateDialogW(int, HWND) { return 0; }
TOLKA2_API int WINAPI tkTranslateMenuW(int, HMENU) { return 0; }
TOLKA2_API int WINAPI tkSetDialogLayout(HWND, int) { return 0; }
TOLKA2_API int WINAPI tkSetTextDirection(HWND, int) { return 0; }

}  // extern "C"
