#pragma once
// What the desktop support classes need from the window runtime: posting a program event to a
// thread, the calling thread's current window, handlers for a window's events, immediate move
// and size events, the window's iconized state, and yielding to the other threads.
//
// By default it is the window runtime itself (platform/ui): the current window is the calling
// thread's active window (its native handle), handlers take part in that window's events. Tests
// link a recorder in its place with UseWindowRuntimeLink.

#include <functional>

#include "platform/os/Desktop.h"

class WindowRuntimeLink {
 public:
  // A window-event handler's result; ConsumeEvent stops the runtime's own handling.
  static constexpr int ConsumeEvent = 5;   // the runtime's LevelNotify
  using Handler = std::function<int()>;

  virtual ~WindowRuntimeLink() = default;
  // Posts event (with control 0, the window itself) to a runtime thread; 0 is the caller's.
  virtual void Post(int event, int thread) = 0;
  // The calling thread's current window, 0 when it has none.
  virtual rt::os::WindowHandle CurrentWindow() = 0;
  // Registers a handler for one event of a window; the registration's id (0: none). The window
  // is the calling thread's current one; the registration is removed on the same thread.
  virtual int AddEventHandler(rt::os::WindowHandle window, int event, Handler handler) = 0;
  virtual void RemoveEventHandler(int id) = 0;
  // The runtime reports the window's moves and sizes as they happen.
  virtual void ImmediateMoveSize(rt::os::WindowHandle window) = 0;
  // Lets the other threads run and keeps the caller's windows painted.
  virtual void YieldThreads() = 0;
  // The window (the calling thread's current one) no longer counts as iconized with the runtime:
  // a window that the notification area has hidden, or has shown again, is not an icon, and one
  // that still counted as iconized would never have its position stored again.
  virtual void ClearIconized(rt::os::WindowHandle) {}
};

WindowRuntimeLink& CurrentWindowRuntime();
// nullptr goes back to the unlinked state. The link must outlive its use.
void UseWindowRuntimeLink(WindowRuntimeLink* link);
