#pragma once
// Closing every window of a runtime thread at once: the close-window event goes to each open
// window of the thread, not only to its active one, so that a list under a modal form closes too
// once the form has closed.

// Posts close-window (0x201) to every window open on the thread; false when none is.
bool CloseEveryWindowOf(int thread);
