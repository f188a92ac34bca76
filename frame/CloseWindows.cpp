#include "frame/CloseWindows.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Events.h"
#include "platform/ui/Run.h"
#include "platform/ui/ThreadTable.h"

namespace {

// The runtime posts only to a thread's active window; a window under a modal one would never see
// an event posted while the modal one is open. Each window's queue is filled here instead: a
// window under a modal one takes its event once it is active again.
bool PostToEveryWindowOf(int thread, int event) {
  if (thread < 1 || thread > rt::MaxThreads) return false;
  std::vector<rt::Window*> windows;
  {
    rt::detail::ThreadSlot& slot = rt::detail::Slot(thread);
    std::lock_guard lock(slot.mutex);
    if (!slot.used) return false;
    windows = slot.windows;
  }
  bool posted = false;
  for (rt::Window* w : windows) {
    posted = rt::detail::PostToWindow(thread, w, rt::detail::QueuedItem{event, 0, {}, false}) || posted;
  }
  return posted;
}

bool OthersRunning(int self) {
  for (int t = 1; t <= rt::MaxThreads; ++t) {
    if (t != self && rt::ThreadRunning(t)) return true;
  }
  return false;
}

}  // namespace

bool CloseEveryWindowOf(int thread) { return PostToEveryWindowOf(thread, rt::EventCloseWindow); }

bool EndOtherThreads(int timeoutMs) {
  const int self = rt::ThisThread();
  for (int t = 1; t <= rt::MaxThreads; ++t) {
    if (t != self) PostToEveryWindowOf(t, rt::EventCloseDown);
  }
  // Waited in real time through the backend, which keeps answering the system for the caller's
  // windows (a list window closing on its thread talks to the frame's window).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (OthersRunning(self)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    rt::CurrentBackend().WaitForWork(self, 10);
  }
  return true;
}
