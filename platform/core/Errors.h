#pragma once
// The runtime's error codes. An operation that fails leaves its code for the calling thread to
// read with ErrorCode(); the next operation of the runtime on that thread replaces it.

#include <string>
#include <string_view>

namespace rt {

enum Error : int {
  NoError = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  FileLocked = 32,
  NoRecord = 33,            // an empty table, or the end of the file
  RecordNotFound = 35,      // no record has the key value or position asked for
  InvalidFile = 36,         // not a file of this driver, or damaged: never read as records
  BadRecord = 38,           // a record of a text file that does not read as one: FileErrorCode()
                            // is its line, FileErrorText() says where and what ("Line 12: ...")
  FileNotOpen = 37,
  DuplicateKey = 40,
  RecordHeld = 43,          // held by another thread or program
  BadName = 45,             // an invalid file or table name
  KeysNeedRebuild = 46,
  LayoutDiffers = 47,       // the stored layout differs from the declared one
  TransactionFailed = 48,   // a transaction could not begin, commit or roll back
  AlreadyOpen = 52,
  TransactionActive = 56,   // a transaction is already running on this thread
  BlobTooBig = 57,
  BadOwner = 75,            // the owner password does not open the file
  NotSupported = 80,        // the driver cannot do this (a comma-separated file has no updates)
  RecordChanged = 89,       // changed by another program since it was read under watch
  DriverError = 90,         // the driver's own code and text: FileErrorCode(), FileErrorText()
  BadFilter = 800,          // a filter expression that does not parse
  BadFieldName = 801,       // a sort order or key names a field that the record does not have
};

void SetError(int code);
// For DriverError: the driver's own code and text as well.
void SetDriverError(int driverCode, std::string_view driverText);
// For BadRecord: the line and the text that says what is wrong with it.
void SetRecordError(int line, std::string_view text);
// Whether a code comes with a code and text of the driver's own (DriverError, BadRecord): a layer
// that passes such a code on leaves them as the driver set them.
inline bool HasDriverDetail(int code) { return code == DriverError || code == BadRecord; }
void ClearError();

int ErrorCode();
// The standard text of the current code ("File Not Found", "Access Denied", ...).
std::string ErrorText();
// The driver's own code and text of DriverError and BadRecord (0 and "" after any other).
int FileErrorCode();
std::string FileErrorText();

// The standard text of any code.
std::string ErrorTextOf(int code);

}  // namespace rt
