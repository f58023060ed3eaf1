// The library's entry point: nothing of its own to do. The registry is a
// static object, built before any export can run and torn down from the
// runtime's exit-time list at unload.
#include "../platform/kernel.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
