#pragma once
// A window procedure of ours put in front of a window's own (subclassing). It remembers, for
// each window, the procedure it replaced, so it passes messages on even after the object that
// installed it is gone; and it is taken out only while it is still the window's current
// procedure, so a procedure that someone installed after ours is never lost.

#include <map>
#include <mutex>

#include "platform/os/Desktop.h"

class WindowSubclass {
 public:
  explicit WindowSubclass(rt::os::WindowProc proc) : proc_(proc) {}
  WindowSubclass(const WindowSubclass&) = delete;
  WindowSubclass& operator=(const WindowSubclass&) = delete;

  // Installs our procedure; the procedure it replaced (0 when the window has none). On a window
  // where ours is already installed, nothing changes and the procedure it first replaced is
  // returned.
  rt::os::ProcHandle Install(rt::os::WindowHandle window);
  // Puts back the replaced procedure if ours is still the window's current one; false when it
  // is not (ours then stays in the chain and passes every message on).
  bool Remove(rt::os::WindowHandle window);
  bool IsCurrent(rt::os::WindowHandle window) const;
  // Passes a message on to the procedure ours replaced on that window.
  rt::os::MessageResult CallNext(rt::os::WindowHandle window, unsigned message, std::uintptr_t wParam,
                                 std::intptr_t lParam);

 private:
  rt::os::WindowProc proc_;
  mutable std::mutex mutex_;
  std::map<rt::os::WindowHandle, rt::os::ProcHandle> replaced_;
};
