#include "platform/ui/ThreadTable.h"

#include <array>
#include <atomic>

#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"

namespace rt::detail {

namespace {

// Never destroyed: runtime threads may still be ending while static objects are torn down.
std::array<ThreadSlot, MaxThreads + 1>& Slots() {
  static auto* slots = new std::array<ThreadSlot, MaxThreads + 1>;
  return *slots;
}

std::mutex& AllocationMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::mutex& ActiveMutex() {
  static auto* m = new std::mutex;
  return *m;
}
Window* activeWindow = nullptr;
int activeThread = 0;

// Counts every change of a thread's activity, queue or wake, so that the driver's look over all
// threads (one at a time) can tell that nothing changed while it looked.
std::atomic<std::uint64_t> generation{0};

}  // namespace

void Touch() { generation.fetch_add(1); }

ThreadSlot& Slot(int thread) { return Slots().at(static_cast<std::size_t>(thread)); }

int AllocateThread() {
  std::lock_guard alloc(AllocationMutex());
  for (int n = 1; n <= MaxThreads; ++n) {
    ThreadSlot& s = Slot(n);
    std::lock_guard lock(s.mutex);
    if (s.used) continue;
    s.used = true;
    s.windows.clear();
    s.wakePending = false;
    s.activity = Activity::Running;
    s.withdrawn = false;
    Touch();
    return n;
  }
  return 0;
}

void FreeThread(int thread) {
  std::lock_guard alloc(AllocationMutex());
  ThreadSlot& s = Slot(thread);
  std::lock_guard lock(s.mutex);
  s.used = false;
  s.windows.clear();
  s.wakePending = false;
  s.activity = Activity::Running;
  s.withdrawn = false;
  Touch();
}

std::deque<QueuedItem>& PostedQueue(Window& w) { return w.Internals().posted; }

bool PostToWindow(int thread, Window* w, QueuedItem item) {
  if (thread < 1 || thread > MaxThreads) return false;
  ThreadSlot& s = Slot(thread);
  {
    std::lock_guard lock(s.mutex);
    if (!s.used) return false;
    bool open = false;
    for (Window* x : s.windows) open = open || x == w;
    if (!open) return false;
    w->Internals().posted.push_back(std::move(item));
    s.wakePending = true;
    Touch();
  }
  CurrentBackend().Wake(thread);
  return true;
}

void WakeThread(int thread) {
  ThreadSlot& s = Slot(thread);
  {
    std::lock_guard lock(s.mutex);
    if (!s.used) return;
    s.wakePending = true;
    Touch();
  }
  CurrentBackend().Wake(thread);
}

void WakeAllThreads() {
  for (int n = 1; n <= MaxThreads; ++n) WakeThread(n);
}

void DialogAnswered(int thread) {
  if (thread < 1 || thread > MaxThreads) return;
  ThreadSlot& s = Slot(thread);
  std::lock_guard lock(s.mutex);
  if (s.activity == Activity::Dialog) s.activity = Activity::Running;
  Touch();
}

std::int64_t SleepLeft(std::int64_t deadline) {
  int n = ThisThread();
  ThreadSlot& s = Slot(n);
  std::lock_guard lock(s.mutex);
  s.wakePending = false;
  const std::int64_t left = deadline - CurrentClock().Ticks();
  s.activity = left <= 0 ? Activity::Running : Activity::Sleeping;
  Touch();
  return left;
}

void SetActivity(Activity a) {
  int n = ThisThread();
  if (n < 1 || n > MaxThreads) return;
  ThreadSlot& s = Slot(n);
  std::lock_guard lock(s.mutex);
  s.activity = a;
  Touch();
}

bool AllThreadsIdle() {
  const std::uint64_t before = generation.load();
  if (!AllThreadsIdleOnce()) return false;
  return generation.load() == before;
}

bool AllThreadsIdleOnce() {
  for (int n = 1; n <= MaxThreads; ++n) {
    ThreadSlot& s = Slot(n);
    std::lock_guard lock(s.mutex);
    if (!s.used) continue;
    switch (s.activity) {
      case Activity::Running: return false;
      case Activity::Dialog: continue;
      case Activity::Sleeping:
        // Asleep until the clock moves; a wake (the clock was moved) makes it look again first.
        if (s.wakePending) return false;
        continue;
      case Activity::Waiting:
        // Only the active window can take its events; those under it wait for it to close.
        if (s.wakePending) return false;
        if (!s.windows.empty() && !s.windows.back()->Internals().posted.empty()) return false;
        continue;
    }
  }
  return true;
}

bool ThreadInUse(int thread) {
  if (thread < 1 || thread > MaxThreads) return false;
  ThreadSlot& s = Slot(thread);
  std::lock_guard lock(s.mutex);
  return s.used;
}

bool WindowOpenOn(int thread, const Window* w) {
  if (thread < 1 || thread > MaxThreads) return false;
  ThreadSlot& s = Slot(thread);
  std::lock_guard lock(s.mutex);
  for (Window* x : s.windows)
    if (x == w) return true;
  return false;
}

Window* ActiveWindowOf(int thread) {
  if (thread < 1 || thread > MaxThreads) return nullptr;
  ThreadSlot& s = Slot(thread);
  std::lock_guard lock(s.mutex);
  return s.windows.empty() ? nullptr : s.windows.back();
}

std::vector<int> ThreadsInUse() {
  std::vector<int> result;
  for (int n = 1; n <= MaxThreads; ++n)
    if (ThreadInUse(n)) result.push_back(n);
  return result;
}

void SetActiveWindow(int thread, Window* w) {
  std::lock_guard lock(ActiveMutex());
  activeWindow = w;
  activeThread = w ? thread : 0;
}

void FrameGainedFocus(int thread, Window* frame) {
  std::lock_guard lock(ActiveMutex());
  // A window of another thread (a list inside the frame, a form over it) is still open: WindowGone
  // would have cleared it, under this lock, before it closed.
  if (activeWindow && activeThread != thread) return;
  activeWindow = frame;
  activeThread = frame ? thread : 0;
}

void WindowGone(Window* w) {
  std::lock_guard lock(ActiveMutex());
  if (activeWindow == w) {
    activeWindow = nullptr;
    activeThread = 0;
  }
}

int ActiveThreadNumber() {
  std::lock_guard lock(ActiveMutex());
  return activeThread;
}

}  // namespace rt::detail
