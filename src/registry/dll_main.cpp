// The library's entry point. The registry is a static object, built before
// any export can run and torn down from the runtime's exit-time list at
// unload. A thread that ends gives its read record back; an unload lets go
// of the records' thread-local slot (at the exit of the process there is
// nothing to give back: no thread calls in again).
#include "../core/read_records.h"
#include "../platform/kernel.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_THREAD_DETACH) tk::GiveBackThreadReadRecord();
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) tk::FreeReadRecordSlot();
  return TRUE;
}
