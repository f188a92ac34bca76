#pragma once
// Main: the application frame "Qel Orvalis". It runs on thread 1 for the life of the program:
// menus, toolbar and status bar, the notification-area icon with its menu, the hot keys Win+S and
// Win+P, the log-on state, the start of every other window on a thread of its own, and on each
// timer tick the default send target, the inactivity log-off, the watch pass and the status bar.
// Closing its window hides it in the notification area; only Exit ends it.

// Runs the frame until Exit; leaves its response in ActionResponse.
void Main();

// The two log-on states (on the frame's thread; other threads post "accepted" to the Logon item
// -26 or the Logoff item -27 instead). Logging on enables the menus, opens the account list and
// posts AccountsChangedEvent; logging off takes every window of threads 2 to 64 off the screen at
// once (a message box open on one of them included) and closes them, disables the menus and
// empties the watch lists. The end of the Windows session logs off too.
void EnterLoggedOn();
void EnterLoggedOff();

// Starts the setup wizard on a thread of its own.
void StartSettings();

// Takes the foreground window as LastForegroundWindow unless it belongs to the program or to the
// shell (the desktop, the taskbar and the notification area).
void TrackForegroundWindow();

// The timer interval the frame runs with (hundredths of a second): its declared one when that
// lies from 1 to 100, else 100.
int FrameTimerInterval(int declared);

// The outside backup program that the Backup / Restore item starts on the data file; it ships
// beside the program.
inline constexpr const char* BackupProgramName = "QelBack.EXE";

// The frame's controls that other code posts to.
enum : int {
  FrameLogonItem = -26,
  FrameLogoffItem = -27,
  FrameSendItem = -32,
  FrameExitItem = -15,
  FramePasswordsItem = -21,
};
