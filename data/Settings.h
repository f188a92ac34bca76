#pragma once
// Settings of the installation: values that must be the same on every run of one installation,
// since files written on one run must open on the next. An installation may set its own in
// section "Installation" of "Orvalis.INI"; without an entry the built-in default holds, the
// same on every installation (and the one with which the shipped word list was written). A blank
// entry counts as none.

#include <string>

// "DataFileOwnerKey": the owner key of "Orvalis.TPS" and of the encrypted file stores, exactly
// 40 characters (a longer value is cut, a shorter one padded with blanks).
std::string DataFileOwnerKeySetting();
// "WordListPassword": the owner password of the word list "OVWRD".
std::string WordListPassword();

// The defaults.
inline constexpr const char* DefaultDataFileOwnerKey = "Toup9hQFnVD1z4m0EHH9UaZ7yfZuafbmyd0TiQqH";
inline constexpr const char* DefaultWordListPassword = "ljzljrskadtmugkhgsrqrfijiofai";

// Where the settings are read; "Orvalis.INI" in the current folder unless a test says otherwise.
void UseSettingsFile(const std::string& path);
