/* The part of the C runtime a wWinMain program needs from libcmt.lib, for a
 * machine with no MSVC runtime: the entry point that calls wWinMain. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show);

void wWinMainCRTStartup(void) {
  ExitProcess((UINT)wWinMain(GetModuleHandleW(NULL), NULL, GetCommandLineW(), SW_SHOWDEFAULT));
}
