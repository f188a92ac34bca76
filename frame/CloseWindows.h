#pragma once
// Closing the windows of other runtime threads for the log-off and the program's end. The thread
// is withdrawn first (rt::Withdraw): its windows leave the screen at once and a message box it
// shows ends as declined, so no account data stays visible while the thread closes its windows.
// Then close-down goes to each of its windows, not only to its active one, so that a list under a
// modal form closes too once the form has; close-down closes a window without asking whether to
// save (an unsaved change in an open form is given up, as at the program's end).

// Withdraws the thread and closes down every window open on it; false when none is.
bool CloseEveryWindowOf(int thread);

// Does the same for every runtime thread other than the caller's and waits, with the caller's
// windows kept alive, until those threads have ended or `timeoutMs` has passed; true when they
// all ended. The frame does it before it closes, so that nothing still runs on the tables and
// shared objects that the program releases after it.
bool EndOtherThreads(int timeoutMs);
