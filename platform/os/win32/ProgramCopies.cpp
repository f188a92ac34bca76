// Program copies on Windows: the claim is a named mutex, the call a named auto-reset event of the
// same name with ".Call" added, both in the session's namespace. The running copy waits for the
// event on a thread of its own; the calling copy lets it take the foreground first (it is the
// foreground process itself, having just been started by the user).
#include "platform/os/ProgramCopies.h"

#include <windows.h>

#include <mutex>
#include <thread>

#include "platform/os/win32/Utf16.h"

namespace rt::os {

namespace {

class Win32ProgramCopies final : public ProgramCopies {
 public:
  bool Claim(std::string_view name) override {
    std::lock_guard lock(mutex_);
    if (mutex_handle_) return true;
    const std::wstring wide = win32::Wide(name);
    // The claim is the name's existence: it goes with the last handle, so a copy that ended
    // without releasing it (a crash) leaves nothing behind.
    HANDLE m = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (!m) return true;  // the system keeps no names for us: run rather than refuse to start
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(m);
      return false;
    }
    mutex_handle_ = m;
    call_ = CreateEventW(nullptr, FALSE, FALSE, (wide + L".Call").c_str());
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return true;
  }

  bool CallRunningCopy(std::string_view name) override {
    HANDLE call = OpenEventW(EVENT_MODIFY_STATE, FALSE, (win32::Wide(name) + L".Call").c_str());
    if (!call) return false;
    AllowSetForegroundWindow(ASFW_ANY);
    const bool done = SetEvent(call) != 0;
    CloseHandle(call);
    return done;
  }

  void OnCalled(std::function<void()> called) override {
    std::lock_guard lock(mutex_);
    if (!call_ || !stop_ || watcher_.joinable()) return;
    watcher_ = std::thread([call = call_, stop = stop_, called = std::move(called)] {
      const HANDLE events[] = {stop, call};
      while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        if (called) called();
      }
    });
  }

  void Release() override {
    std::lock_guard lock(mutex_);
    if (stop_) SetEvent(stop_);
    if (watcher_.joinable()) watcher_.join();
    for (HANDLE* h : {&call_, &stop_}) {
      if (*h) CloseHandle(*h);
      *h = nullptr;
    }
    if (mutex_handle_) {
      CloseHandle(mutex_handle_);
      mutex_handle_ = nullptr;
    }
  }

 private:
  std::mutex mutex_;
  HANDLE mutex_handle_ = nullptr;
  HANDLE call_ = nullptr;
  HANDLE stop_ = nullptr;
  std::thread watcher_;
};

}  // namespace

ProgramCopies& SystemProgramCopies() {
  static auto* copies = new Win32ProgramCopies;  // never destroyed: released by the program's end
  return *copies;
}

}  // namespace rt::os
