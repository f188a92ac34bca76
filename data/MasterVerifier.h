#pragma once
// How the master record keeps its master password (MAS:Password, 128 characters): never the
// password itself, but a salted slow verifier of it (data/SecretHash.h):
//
//   MPV1-PBKDF2-SHA256$<iterations>$<salt, 32 hex digits>$<hash, 64 hex digits>
//
// "MPV1" is the first version of the master password's verifier. The count is the store's
// key-derivation setting (rt::KeyDerivationIterations, 600,000); a kept count beyond the bound the
// data file's header has (rt::KeyDerivationIterationLimit) is damage and never matches. The text
// has at most 125 characters.
//
// Two forms stay as they were:
// - a blank field: no master password; the log-on asks nothing;
// - the click codes of a picture log-on by click positions (basis "Location"): each click of an
//   entry snaps to the stored click within a tolerance, so the codes must be at hand in clear. The
//   codes are the password; the data file keeps them as recoverable as its own contents.
// A master record that an earlier version wrote keeps any master password in clear: the first
// log-on with it replaces it with the verifier (SettleMasterPassword).

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view MasterVerifierScheme = "MPV1-PBKDF2-SHA256";

// Whether what MAS:Password holds is in the verifier's form (it begins with the scheme and "$"):
// then only a whole verifier of the entry matches it, and a damaged one matches nothing.
bool IsMasterPasswordVerifier(std::string_view stored);

// What MAS:Password keeps for the master password `password` entered in a dialog of the kind
// given (trailing blanks do not count): blank for a blank password, the codes themselves for
// click positions, else a new verifier. Nothing when no verifier could be made (no random numbers
// from the system; the error code is set).
std::optional<std::string> MasterPasswordToKeep(std::string_view password, bool clickPositions);

// Whether `entry` is the master password that MAS:Password keeps as `stored`: a verifier is
// derived from the entry and compared in constant time; a password kept in clear (an earlier
// version's, or click codes) is compared in constant time, trailing blanks ignored, letter case
// significant. A blank `stored` matches a blank entry only.
bool MasterPasswordMatches(std::string_view stored, std::string_view entry);

// After a log-on with `entry` (which matched the master record): a master record that still keeps
// the password in clear (written by an earlier version; not click codes) gets its verifier, in the
// file first and then in GM:RECORD and the calling thread's master buffer; the data file's key is
// wrapped for the record as it now stands (KeepDataFileKey); and the file is packed, so that no
// page of it holds the password any more ("PackPending" in "Orvalis.INI" owes the pack from the
// conversion until the pack is done, so a run killed in between leaves it to the next log-on).
// Each step is all or nothing: killed anywhere, the file logs on with the same password (the
// record keeps either the password or its verifier, and the wrap stays under the password). False
// when the record could not be converted (it is then tried again at the next log-on).
bool SettleMasterPassword(std::string_view entry, bool clickPositions);
