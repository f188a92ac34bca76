#pragma once
// Closing the windows of other runtime threads. An event goes to each open window of a thread,
// not only to its active one, so that a list under a modal form closes too once the form has.

// Posts close-window (0x201) to every window open on the thread: each closes as when the user
// closes it (a form with changes asks first). False when none is open.
bool CloseEveryWindowOf(int thread);

// For the log-off and the program's end: withdraws the thread first (rt::Withdraw), so its
// windows leave the screen at once and a message box it shows ends as declined, then posts
// close-down to every window open on it, which closes it without asking (an unsaved change in an
// open form is given up). No account data stays visible while the thread closes its windows.
// False when no window is open on it.
bool WithdrawWindowsOf(int thread);

// True while a runtime thread other than the caller's runs.
bool OtherThreadsRunning();

// Waits, with the caller's windows kept alive, until no runtime thread other than the caller's
// runs or `timeoutMs` has passed; true when they all ended.
bool WaitForOtherThreads(int timeoutMs);

// Withdraws and closes down every runtime thread other than the caller's and waits, with the
// caller's windows kept alive, until those threads have ended or `timeoutMs` has passed; true
// when they all ended. The frame does it before it closes, so that nothing still runs on the
// tables and shared objects that the program releases after it.
bool EndOtherThreads(int timeoutMs);
