/*
 * Runs threads under numbers from 1 to MaxThreads and carries events to their windows. Start takes
 * a number for a new OS thread, EnterRuntime for the calling one; ThreadBody and LeaveRuntime give
 * it back after the backend has been told and the thread's data discarded. Post queues an item
 * under the slot's mutex and wakes the thread once the mutex is released. The last key is kept per
 * OS thread, so a thread reads only what was recorded on it.
 */
#include "platform/ui/Run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/Window.h"

namespace rt {

namespace {

// Runtime threads get at least this much stack whatever they ask for: the requested sizes are
// minimums, and our windows need more than the sizes the program names. Sanitizer builds need
// much more.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t MinimumStack = 16u << 20;
#else
// Start takes the larger of this and the request: 64 KB becomes 1 MB, while 4 MB stays.
constexpr std::size_t MinimumStack = 1u << 20;
#endif

// The number is freed last, because from then on it can be given to another thread, which must not
// meet this one's data.
void ThreadBody(int number, const std::function<void()>& procedure) {
  AdoptThreadNumber(number);
  CurrentBackend().ThreadStarted(number);
  procedure();
  CurrentBackend().ThreadEnded(number);
  DiscardThreadData(number);
  AdoptThreadNumber(0);
  detail::FreeThread(number);
}

struct KeyRecord {
  int code = 0;
  int character = 0;
};
thread_local KeyRecord lastKey;


}  // namespace

int Start(std::function<void()> procedure, std::size_t stackSize) {
  // Taken on the calling thread so that it can be returned; the new thread may already be running,
  // or even have ended, by then.
  int number = detail::AllocateThread();
  if (number == 0) return 0;
  bool started = detail::StartOsThread(
      [number, procedure = std::move(procedure)] { ThreadBody(number, procedure); },
      std::max(stackSize, MinimumStack));
  // With no thread there is no ThreadBody to free the number, so it is freed here.
  if (!started) {
    detail::FreeThread(number);
    return 0;
  }
  return number;
}

int EnterRuntime() {
  // Calls are not counted: a second one returns the same number, and a single LeaveRuntime gives
  // it up.
  if (ThisThread() != 0) return ThisThread();
  int number = detail::AllocateThread();
  if (number == 0) return 0;
  AdoptThreadNumber(number);
  CurrentBackend().ThreadStarted(number);
  return number;
}

void LeaveRuntime() {
  int number = ThisThread();
  if (number == 0) return;
  CurrentBackend().ThreadEnded(number);
  DiscardThreadData(number);
  AdoptThreadNumber(0);
  detail::FreeThread(number);
}

bool Post(int event, Control control, int thread) {
  if (thread == 0) thread = ThisThread();
  if (thread < 1 || thread > MaxThreads) return false;
  detail::ThreadSlot& s = detail::Slot(thread);
  {
    std::lock_guard lock(s.mutex);
    if (!s.used || s.windows.empty()) return false;
    // The last window in the list is the top one, and it alone gets the event.
    detail::PostedQueue(*s.windows.back()).push_back(detail::QueuedItem{event, control, {}});
    // Set under the same lock as the item, so a thread that looks at its slot under the lock sees
    // both or neither.
    s.wakePending = true;
    detail::Touch();
  }
  CurrentBackend().Wake(thread);
  return true;
}

bool ThreadRunning(int thread) { return detail::ThreadInUse(thread); }

bool Withdraw(int thread) {
  if (thread < 1 || thread > MaxThreads) return false;
  detail::ThreadSlot& s = detail::Slot(thread);
  {
    std::lock_guard lock(s.mutex);
    if (!s.used) return false;
    s.withdrawn = true;
    detail::Touch();
  }
  CurrentBackend().Withdraw(thread);
  return true;
}

bool Withdrawn(int thread) {
  if (thread == 0) thread = ThisThread();
  if (thread < 1 || thread > MaxThreads) return false;
  detail::ThreadSlot& s = detail::Slot(thread);
  std::lock_guard lock(s.mutex);
  return s.used && s.withdrawn;
}

bool PostToEveryWindow(int event, int thread) {
  if (thread < 1 || thread > MaxThreads) return false;
  std::vector<Window*> windows;
  {
    detail::ThreadSlot& s = detail::Slot(thread);
    std::lock_guard lock(s.mutex);
    if (!s.used) return false;
    windows = s.windows;
  }
  // The call stands before the || so that the remaining windows are still posted to after one has
  // accepted the event.
  bool posted = false;
  // From the top one down, so that a modal window closes before the one under it.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    posted = detail::PostToWindow(thread, *it, detail::QueuedItem{event, 0, {}, false}) || posted;
  return posted;
}

Window* ThisWindow() { return detail::ActiveWindowOf(ThisThread()); }

int ActiveThread() { return detail::ActiveThreadNumber(); }

Window* WindowOfHandle(const void* handle) {
  if (!handle) return nullptr;
  for (int t : detail::ThreadsInUse()) {
    detail::ThreadSlot& s = detail::Slot(t);
    std::vector<Window*> windows;
    {
      std::lock_guard lock(s.mutex);
      windows = s.windows;
    }
    for (Window* w : windows)
      if (w->NativeHandle() == handle) return w;
  }
  return nullptr;
}

void WaitMilliseconds(int milliseconds) {
  if (milliseconds <= 0) {
    YieldThread();
    return;
  }
  const std::int64_t deadline = CurrentClock().Ticks() + milliseconds;
  const int thread = ThisThread();
  // Without a number there is no slot to be woken through, so the clock is polled instead.
  if (thread == 0) {
    while (CurrentClock().Ticks() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  detail::SetActivity(detail::Activity::Sleeping);
  for (;;) {
    // Looked at under the thread's lock, with its wake cleared first: a clock moved later wakes the
    // thread again, and the thread is never seen idle once its time has come.
    const std::int64_t left = detail::SleepLeft(deadline);
    if (left <= 0) break;
    // Waits at most 50 ms, then measures again: 120 ms takes about 50, 50 and 20. An early wake
    // only leads to another round.
    CurrentBackend().WaitForWork(thread, static_cast<int>(std::min<std::int64_t>(left, 50)));
  }
}

void YieldThread() { std::this_thread::yield(); }

int KeyCode() { return lastKey.code; }
int KeyChar() { return lastKey.character; }
// Read from the recorded code, not from the keyboard: 0x241 gives 0x200, CtrlDown. SetKeyCode
// therefore changes this as well, but leaves KeyChar as it was.
int KeyState() { return lastKey.code & (ShiftDown | CtrlDown | AltDown); }
void SetKeyCode(int code) { lastKey.code = code; }

namespace detail {

void RecordKey(int code, int character) {
  lastKey.code = code;
  lastKey.character = character;
}

}  // namespace detail

}  // namespace rt
