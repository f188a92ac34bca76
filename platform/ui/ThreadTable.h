#pragma once
// Inside the window runtime: the table of runtime threads, their open windows and what each is
// doing. Used by the window model, the dialogs and the test driver; not by window procedures.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ui/Events.h"

namespace rt {
class Window;
}

namespace rt::detail {

// What a runtime thread is doing, for the test driver's "nothing left to do" check.
enum class Activity : int {
  Running,   // running code
  Waiting,   // in a window's event loop with nothing to take
  Dialog,    // in a modal dialog, waiting for the user
  Sleeping,  // in WaitMilliseconds, waiting for the clock
};

// An item of a window's queue: an event, or an input action to run on the window's thread.
struct QueuedItem {
  int event = 0;
  Control control = 0;
  std::function<void()> action;
  bool takeContents = false;  // the control's contents go to its field just before the event
};

struct ThreadSlot {
  std::mutex mutex;            // guards everything below and every window's posted queue
  bool used = false;
  std::vector<Window*> windows;  // open windows, the active one last
  bool wakePending = false;
  Activity activity = Activity::Running;
  bool withdrawn = false;      // shows nothing until it ends (rt::Withdraw)
};

// Slots 1..64.
ThreadSlot& Slot(int thread);
// The lowest free number, marked used and running; 0 when none is free.
int AllocateThread();
void FreeThread(int thread);

// The posted queue of a window (guarded by its thread's slot mutex).
std::deque<QueuedItem>& PostedQueue(Window& w);

// Queues an item for a window if it is still open on `thread`; wakes the thread.
bool PostToWindow(int thread, Window* w, QueuedItem item);
// Marks a thread woken (so it is not counted idle until it looked) and wakes it.
void WakeThread(int thread);
void WakeAllThreads();

// A dialog of the thread was answered: it runs again (set by whoever answers, so the thread is
// never seen idle between the answer and its waking).
void DialogAnswered(int thread);
// A sleeping runtime thread looks at the clock: the milliseconds left until `deadline` (ticks);
// it counts as running again once none are left.
std::int64_t SleepLeft(std::int64_t deadline);
// Sets the calling runtime thread's activity (no effect outside the runtime's threads).
void SetActivity(Activity a);

// Records a change of a thread's activity, queues or wake (call with its lock held).
void Touch();
bool AllThreadsIdleOnce();
// True when every runtime thread waits for something only the user (or the clock) can give: in
// an event loop with empty queues and no wake pending, in a dialog, or asleep.
bool AllThreadsIdle();
// True while the thread's number is in use.
bool ThreadInUse(int thread);
// True when the window is open on that thread.
bool WindowOpenOn(int thread, const Window* w);
// The thread's active window (nullptr when none).
Window* ActiveWindowOf(int thread);
// Numbers of the threads in use.
std::vector<int> ThreadsInUse();

// Starts an operating-system thread with at least `stackSize` bytes of stack; false when the
// system refuses. (posix/ and win32/ implement it.)
bool StartOsThread(std::function<void()> body, std::size_t stackSize);

// The program's active window changed to `w` on `thread` (nullptr: none).
void SetActiveWindow(int thread, Window* w);
// The frame gained the focus (the user came back to the program, or clicked the frame): it becomes
// the active window unless a window of another thread still is (a list inside the frame, a form
// over it); that one is the window the user works in.
void FrameGainedFocus(int thread, Window* frame);
void WindowGone(Window* w);
int ActiveThreadNumber();

}  // namespace rt::detail

namespace rt::detail {
// The last key of the calling thread (KeyCode(), KeyChar(), KeyState()).
void RecordKey(int code, int character);
}  // namespace rt::detail
