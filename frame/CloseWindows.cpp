#include "frame/CloseWindows.h"

#include <mutex>
#include <vector>

#include "platform/ui/Events.h"
#include "platform/ui/ThreadTable.h"

// The runtime posts only to a thread's active window; a window under a modal one would never see
// an event posted while the modal one is open. Each window's queue is filled here instead: a
// window under a modal one takes its close once it is active again.
bool CloseEveryWindowOf(int thread) {
  if (thread < 1 || thread > 64) return false;
  std::vector<rt::Window*> windows;
  {
    rt::detail::ThreadSlot& slot = rt::detail::Slot(thread);
    std::lock_guard lock(slot.mutex);
    if (!slot.used) return false;
    windows = slot.windows;
  }
  bool posted = false;
  for (rt::Window* w : windows) {
    posted = rt::detail::PostToWindow(thread, w, rt::detail::QueuedItem{rt::EventCloseWindow, 0, {}, false}) || posted;
  }
  return posted;
}
