#pragma once
// Runtime threads and their events.
//
// Threads are numbered 1 to 64; the process's main thread enters the runtime as thread 1 before it
// runs the frame, and every other window procedure runs on a thread of its own started with Start.
// Each thread runs the event loops of its windows. Windows on different threads never call each
// other: they post events.

#include <cstddef>
#include <functional>

#include "platform/ui/Events.h"

namespace rt {

class Window;

// Starts `procedure` on a new runtime thread. The stack size is a minimum (the runtime may give
// more). Returns the thread number, or 0 when all 64 numbers are in use or the system refuses.
int Start(std::function<void()> procedure, std::size_t stackSize = 0);

// Makes the calling thread a runtime thread with the lowest free number (1 for the first) and
// returns it (0 when none is free; the thread's number when it already is one). LeaveRuntime gives
// the number back and discards the thread's data.
int EnterRuntime();
void LeaveRuntime();

// Queues an event for the active window of a thread (0: the caller's own). Never blocks; an event
// for a thread without a window is dropped (false).
bool Post(int event, Control control = 0, int thread = 0);

// True while a runtime thread with this number runs.
bool ThreadRunning(int thread);

// Takes everything a thread shows off the screen at once, from any thread and whatever the thread
// is doing, a modal message box included: its windows are hidden, the dialog it shows (message
// box, file or colour dialog, popup menu) ends as declined (DeclinedAnswer), and until the thread
// ends it shows nothing more: windows it opens stay hidden, dialogs it starts end at once as
// declined. The log-off and the program's end withdraw a thread before they close its windows, so
// nothing of it stays on the screen while it closes them. False when no such thread runs.
bool Withdraw(int thread);
// True while the thread (0: the caller's own) is withdrawn.
bool Withdrawn(int thread = 0);
// Queues an event for every open window of a thread, not only its active one: a window under a
// modal one takes it once it is active again. False when the thread has no window.
bool PostToEveryWindow(int event, int thread);

// The calling thread's active window, nullptr when it has none.
Window* ThisWindow();
// The open window whose native handle this is (the desktop classes keep windows by handle);
// nullptr when none is. Use the window only on its own thread.
Window* WindowOfHandle(const void* handle);
// The thread of the program's active window (the one the user works in), 0 when none.
int ActiveThread();

// Waits without running any window's handlers (posted events and input wait in their queues);
// the other threads run on. Measured on the runtime's clock (CurrentClock()).
void WaitMilliseconds(int milliseconds);
// Lets the other threads run.
void YieldThread();

// The last key taken on the calling thread: its code (with ShiftKey, CtrlKey, AltKey), its
// character (0 for none), and the modifier keys held (ShiftDown, CtrlDown, AltDown).
int KeyCode();
int KeyChar();
int KeyState();
// Replaces the last key's code; 0 tells the runtime to drop the key (no further handling).
void SetKeyCode(int code);

}  // namespace rt
