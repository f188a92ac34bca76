#pragma once
// Settings of the installation: values that must be the same on every run of one installation,
// since files written on one run must open on the next. They live in section "Installation" of
// "Orvalis.INI". A blank entry counts as none.

#include <string>
#include <string_view>
#include <vector>

// "DataFileOwnerKey": an owner key that an administrator wrote in clear for "Orvalis.TPS" and the
// encrypted file stores, exactly 40 characters (a longer value is cut, a shorter one padded with
// blanks); "" when there is none. Without it the installation keeps a key of its own, drawn at
// random and protected for the Windows user (data/DataFileKey.h): no key is built into the
// program.
std::string AdministratorOwnerKey();
// "ProtectedOwnerKey": the installation's own key as the operating system protected it for the
// Windows user, in hexadecimal; "" when there is none.
std::string ProtectedOwnerKeyText();
// Stores it; false (the error code set) when the file cannot be written.
bool SetProtectedOwnerKeyText(std::string_view hex);
// "WordListPassword": the owner password of the word list "OVWRD". It protects nothing secret
// (every installation ships the same word list), so the shipped value is the default.
std::string WordListPassword();

inline constexpr const char* DefaultWordListPassword = "ljzljrskadtmugkhgsrqrfijiofai";

// "PackPending": the data file (its full path) whose free pages may still hold the master password
// in clear: its master record was given the verifier, and the pack that writes the file anew has
// not finished yet (data/MasterVerifier.h); "" when none.
std::string PackPendingFile();
// Records it ("" forgets it); false (the error code set) when the file cannot be written.
bool SetPackPendingFile(std::string_view path);

// "Files Written Aside": the files being written aside outside the program's folder (a decrypted
// document beside its target), each under its own name ("blob.<16 hex digits>.tmp") with its full
// path as the value, recorded before the first byte is written (data/FilesAside.h).
struct FileAside {
  std::string name, path;
};
std::vector<FileAside> FilesAside();
// Records one; false (the error code set) when the file cannot be written.
bool AddFileAside(std::string_view name, std::string_view path);
bool DeleteFileAside(std::string_view name);

// Where the settings are read; "Orvalis.INI" in the current folder unless a test says otherwise.
void UseSettingsFile(const std::string& path);
