#include "desktop/WindowSubclass.h"

using rt::os::CurrentDesktop;
using rt::os::ProcHandle;
using rt::os::WindowHandle;

ProcHandle WindowSubclass::Install(WindowHandle window) {
  auto& desktop = CurrentDesktop();
  std::lock_guard lock(mutex_);
  if (desktop.WindowProcOf(window) == rt::os::ProcOf(proc_)) {
    auto it = replaced_.find(window);
    return it == replaced_.end() ? 0 : it->second;
  }
  // Recorded while the lock is held, so a message that arrives on the window's thread right
  // after the switch waits for the record instead of finding none.
  ProcHandle previous = desktop.SetWindowProc(window, rt::os::ProcOf(proc_));
  if (previous != 0) replaced_[window] = previous;
  return previous;
}

bool WindowSubclass::Remove(WindowHandle window) {
  auto& desktop = CurrentDesktop();
  std::lock_guard lock(mutex_);
  auto it = replaced_.find(window);
  if (it == replaced_.end() || desktop.WindowProcOf(window) != rt::os::ProcOf(proc_)) return false;
  desktop.SetWindowProc(window, it->second);
  replaced_.erase(it);
  return true;
}

bool WindowSubclass::IsCurrent(WindowHandle window) const {
  return CurrentDesktop().WindowProcOf(window) == rt::os::ProcOf(proc_);
}

rt::os::MessageResult WindowSubclass::CallNext(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                               std::intptr_t lParam) {
  ProcHandle next = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = replaced_.find(window);
    if (it != replaced_.end()) next = it->second;
  }
  auto& desktop = CurrentDesktop();
  rt::os::MessageResult result = next ? desktop.CallProc(next, window, message, wParam, lParam)
                                      : desktop.DefaultProc(window, message, wParam, lParam);
  if (message == rt::os::msg::NcDestroy) {
    // The window is gone; its handle may come back for another window.
    std::lock_guard lock(mutex_);
    replaced_.erase(window);
  }
  return result;
}
