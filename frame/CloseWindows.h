#pragma once
// Closing the windows of other runtime threads: an event goes to each open window of a thread,
// not only to its active one, so that a list under a modal form closes too once the form has.

// Posts close-window (0x201) to every window open on the thread; false when none is.
bool CloseEveryWindowOf(int thread);

// Closes down every window of the runtime threads other than the caller's and waits, with the
// caller's windows kept alive, until those threads have ended or `timeoutMs` has passed; true
// when they all ended. The frame does it before it closes, so that nothing still runs on the
// tables and shared objects that the program releases after it.
bool EndOtherThreads(int timeoutMs);
