// Holds the desktop for a run of the window tests. Under Wine the desktop
// process starts when a program first needs a desktop window and closes a
// moment after the last program that used it has ended, so that, run by run,
// tests started together met it starting or closing. A keeper started
// before them and stopped after them makes it start once and stay.
//
//   tolka2_desktop_keeper          holds the desktop until stopped, an hour at most
//   tolka2_desktop_keeper --wait   waits until a keeper holds it, two minutes at most
//   tolka2_desktop_keeper --stop   stops the keeper, if one runs, and waits for its end
//
// Exit status 0 on success, 1 otherwise.
#include <windows.h>

#include <cstring>

namespace {

const wchar_t kHolderName[] = L"tolka2-desktop-keeper";
const wchar_t kReadyName[] = L"tolka2-desktop-keeper-ready";
const wchar_t kStopName[] = L"tolka2-desktop-keeper-stop";
constexpr DWORD kHoldMs = 60 * 60 * 1000;
constexpr DWORD kWaitMs = 120 * 1000;
constexpr DWORD kStopMs = 30 * 1000;

class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

int Hold() {
  ScopedHandle holder(CreateMutexW(nullptr, FALSE, kHolderName));
  if (holder.get() == nullptr) return 1;
  const DWORD owned = WaitForSingleObject(holder.get(), 0);
  if (owned == WAIT_TIMEOUT) return 0;  // another keeper holds it
  if (owned != WAIT_OBJECT_0 && owned != WAIT_ABANDONED) return 1;
  ScopedHandle stop(CreateEventW(nullptr, TRUE, FALSE, kStopName));
  if (stop.get() == nullptr) return 1;
  ResetEvent(stop.get());
  // A window of its own: the desktop is up once it can be created.
  HWND window = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 1;
  DestroyWindow(window);
  ScopedHandle ready(CreateEventW(nullptr, TRUE, TRUE, kReadyName));
  if (ready.get() == nullptr) return 1;
  WaitForSingleObject(stop.get(), kHoldMs);
  ReleaseMutex(holder.get());
  return 0;
}

int WaitUntilHeld() {
  for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
    ScopedHandle ready(OpenEventW(SYNCHRONIZE, FALSE, kReadyName));
    if (ready.get() != nullptr) return 0;
    Sleep(100);
  }
  return 1;
}

int Stop() {
  ScopedHandle stop(OpenEventW(EVENT_MODIFY_STATE, FALSE, kStopName));
  ScopedHandle holder(OpenMutexW(SYNCHRONIZE, FALSE, kHolderName));
  if (stop.get() == nullptr || holder.get() == nullptr) return 0;  // none runs
  SetEvent(stop.get());
  const DWORD ended = WaitForSingleObject(holder.get(), kStopMs);
  if (ended != WAIT_OBJECT_0 && ended != WAIT_ABANDONED) return 1;
  ReleaseMutex(holder.get());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return Hold();
  if (argc == 2 && std::strcmp(argv[1], "--wait") == 0) return WaitUntilHeld();
  if (argc == 2 && std::strcmp(argv[1], "--stop") == 0) return Stop();
  return 1;
}
