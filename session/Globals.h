#pragma once
// The program's shared globals that the frame sets and every window reads: the log-on state, the
// time of the last user action, the windows that a Send must never pick, the default send target,
// the open account list's thread and buttons, and the file-encryption stamp. Each is written on
// one thread and read on others, so each is an atomic or sits behind a lock: a reader always sees
// a whole value.

#include <atomic>
#include <cstdint>
#include <string>

#include "data/Records.h"
#include "data/Shared.h"
#include "platform/core/Fields.h"
#include "platform/os/Desktop.h"

// Posted to thread 1 after an account was added, changed or deleted, and at log-on: the frame
// forgets the windows it has served and rebuilds its watch list.
inline constexpr int AccountsChangedEvent = 1100;
// Posted to thread 1 when the program is started a second time by the same user on the same data:
// the frame comes forward (the second copy ends).
inline constexpr int SecondCopyEvent = 1101;
// Posted to the open account list's thread by whatever added accounts on another thread (an
// import, a new-account wizard started by the frame; PostAccountsAdded): the list loads its rows
// again and selects the newest account, so the user sees what was added without reopening it.
inline constexpr int AccountAddedEvent = 1102;

// True while the master password has been given.
extern std::atomic<bool> LoggedOn;

// The date and time of the last accepted user action: the day number plus the time of day as a
// fraction of the day (hundredths of a second divided by 8,640,000).
extern std::atomic<double> LastActivity;

// The last foreground window outside the program: the target of a Send with a blank pattern.
extern std::atomic<rt::os::WindowHandle> LastForegroundWindow;
// The frame's window and the desktop window, set by the frame as it opens.
extern std::atomic<rt::os::WindowHandle> FrameWindowHandle;
extern std::atomic<rt::os::WindowHandle> DesktopWindowHandle;

// The frame control whose "accepted" event the inactivity check posts to log the user off.
extern std::atomic<int> InactivityLogoffControl;

// The open account list's thread and the numbers of its Send and Start-URL buttons; 0 while no
// account list is open. The frame's Send and Start URL routes post "accepted" to them.
extern std::atomic<int> AccountListThread;
extern std::atomic<int> AccountListSendControl;
extern std::atomic<int> AccountListUrlControl;

// FileEncryptionPassword: the stamp written into encrypted file stores (128 characters).
extern Shared<rt::String<128>> FileEncryptionPassword;

// ---- helpers around the globals

// Now as LastActivity counts it.
double ActivityMoment();
// Stores now in LastActivity: every accepted user action does it first.
void RecordActivity();

// Accounts were added outside the account list's own forms (an import, the new-account wizard
// started by the frame): the frame rebuilds its watch list (AccountsChangedEvent), and an account
// list open on another thread loads its rows again and selects the newest (AccountAddedEvent), so
// the user sees what came in without reopening it.
void PostAccountsAdded();

// The file-encryption stamp of a master record: its file-encryption password; when that is blank,
// a new unpredictable value (NewFileEncryptionStamp) that becomes the stored master record's
// file-encryption password, so it is generated once for the installation.
std::string FileEncryptionPasswordOf(const MasterRecord& master);
// 32 characters (letters and digits) drawn from the operating system's secure random source.
std::string NewFileEncryptionStamp();
