#pragma once
// The owner key of "Orvalis.TPS" and of the encrypted file stores (DataFileOwnerKey), and the
// copy of it that the data file keeps (docs/data.md, "The data file's key").
//
// The key belongs to the installation: 40 characters drawn once from the system's random source,
// kept in "Orvalis.INI" only as the operating system protected it for the Windows user
// (data/Settings.h, "ProtectedOwnerKey"), never in clear and never built into the program. An
// administrator's key written in clear ("DataFileOwnerKey") takes its place.
//
// So that the data file is not lost with the Windows profile, the file also keeps its key in a
// key slot of its header (platform/store/KeySlot.h), wrapped under its master password: PBKDF2-
// HMAC-SHA256 at the program's count with a salt of its own, then AES-256-GCM. Where the
// protected key does not open the file (another machine, another user, a restored profile, a
// fresh installation), start-up asks for the master password, unwraps the key, opens the file and
// protects the key for this user.

#include <functional>
#include <string>
#include <string_view>

// The installation's key for this run: the administrator's clear key; else the protected key
// opened for this Windows user; else, when the installation has no key yet, a new one drawn now
// and stored protected. "" when the key cannot be had: the installation's key is protected for
// another user or machine (start-up then recovers it from the data file), or a new key could not
// be drawn or stored (nothing is then written under a key that would be lost). A key that
// UnlockDataFile recovered holds for the rest of the run.
std::string InstallationOwnerKey();

// The one call of the setup and change-master wizards once they have stored a new master
// password in the master record (the record written first, then this), and of the log-on once the
// master password was given: keeps the data file's key wrapped under `masterPassword` (trailing
// blanks do not count; a blank password is a password too, so a file without a master password
// still opens after a lost profile) in the file's key slot, made for what the master record keeps
// now (data/MasterVerifier.h), and drops the wrap before. Nothing is written when the newest wrap
// was made for the record already. 0, or an error code: BadOwner when there is no master record,
// or it keeps a password in clear that is not `masterPassword`; the wrap under the previous
// password then stays, and the next log-on writes the new one.
int KeepDataFileKey(std::string_view masterPassword);

// Start-up, before the frame opens the tables. Makes sure that DataFileOwnerKey opens
// "Orvalis.TPS": when the installation's key does not, asks for the file's master password
// through `askPassword` (the entry, or "**Cancelled**") until an entry unwraps the key or the user
// cancels, with the messages the user needs. Also brings the file's wrapped key up to date with
// its master record when a change was cut short and the record keeps the password in clear (under
// a verifier that waits for the next log-on, which knows the password). False when the program
// must end: the user cancelled, the file holds no wrapped key, or the installation's key could not
// be made.
bool UnlockDataFile(const std::function<std::string()>& askPassword);

// The messages of UnlockDataFile.
inline constexpr const char* DataFileCaption = "Data File";
inline constexpr const char* AskForDataFilePassword =
    "%File was last used by another Windows user or on another computer.|"
    "Enter its master password to open it here.";
inline constexpr const char* NoCopyOfTheKey =
    "%File cannot be opened with the key of this installation, and it holds no copy of its key "
    "under a master password.|Start Orvalis where the file was last used, or move the file away to "
    "start with a new one.";
inline constexpr const char* KeyNotKept =
    "The key of %File could not be kept for this Windows user: %Error.|Its master password will be "
    "asked for again at the next start.";
inline constexpr const char* NoInstallationKey =
    "This installation's key for its data file could not be made or kept in Orvalis.INI: %Error.";

// Tests: forgets what this process knows of the installation's key, as a new run would.
void ForgetInstallationKey();
