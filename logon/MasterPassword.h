#pragma once
// The master password: whether the user may log on, the one place that picks the dialog in which
// it is entered, and the log-off after a time without user actions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Secret.h"

// What every master-password dialog returns when it was not closed with OK.
inline constexpr std::string_view CancelledEntry = "**Cancelled**";

// Results of CheckMasterPassword.
enum : int { LogonAllowed = 0, LogonRefused = 3 };

// Asks for the master password of GM:RECORD and compares it with what the record keeps (a verifier,
// data/MasterVerifier.h): LogonAllowed at once when no master password is set, LogonAllowed for
// the right entry, LogonRefused when the dialog was cancelled (silently), the entry was wrong
// ("Access Denied") or the image theme is missing. Runs on the frame's thread; the dialog is
// modal there. A right entry also settles what the data file keeps of the master password: a
// record of an earlier version gets its verifier (SettleMasterPassword).
int CheckMasterPassword();

// With the image entry on, reads the theme of GM:RECORD into the calling thread's theme buffer;
// false (after "Invalid theme selected.  Contact Qel for support.") when there is no such theme.
// True without reading anything when the image entry is off.
bool LoadLogonTheme();

// Whether a theme's basis asks for click positions: exactly "Location" (trailing blanks aside).
bool ClickPositionBasis(std::string_view basis);

// Runs the dialog that the settings call for: the typed entry, or one of the image entries
// (basis "Location": click positions, snapped to `storedPassword`, the click codes that the
// master record keeps; else the image grid). A prompt that is not blank becomes the dialog's
// title. The entry, or CancelledEntry. The image entries show the theme of GM:RECORD, or `theme`
// when given (the settings being edited, which are not the settings in force until they are
// stored).
rt::SecretString GetMasterPassword(int useImage, std::string_view storedPassword, std::string_view basis,
                                   std::string_view prompt, std::optional<std::int32_t> theme = std::nullopt);

// Start-up, when the data file came from another installation or Windows profile: the typed
// log-on dialog, titled "Open Data File", for the master password that unwraps the file's key
// (data/DataFileKey.h). A master password entered on a picture is typed here as the characters
// its clicks spell: the picture's theme lives inside the file that is still locked. The entry, or
// CancelledEntry, in a plain text that UnlockDataFile wipes once it has tried it.
std::string AskDataFilePassword();

// One tick of the inactivity log-off: while logged on with monitoring on and a time-out, posts
// "accepted" to InactivityLogoffControl on thread 1 once more than the time-out in minutes has
// passed since LastActivity; otherwise keeps LastActivity at now.
void CheckInactivity();
