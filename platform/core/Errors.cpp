/*
 * Holds the last error of each thread: a code, a second number and a short text. Every setter
 * overwrites all three, so nothing from an earlier failure is left beside a new code. The values
 * have to be read on the thread where the call failed, and before another call there sets or
 * clears them.
 */
#include "platform/core/Errors.h"

#include "platform/core/Text.h"

namespace rt {

namespace {
// Plain data only: a thread_local with a destructor in a DLL is not reliable under mingw at
// thread exit, so the driver's text is kept in a fixed buffer.
struct ThreadError {
  int code;
  int fileCode;
  char fileText[256];
};
thread_local ThreadError current{};

void SetFileText(std::string_view text) {
  // The limit is 255 bytes because copy adds no terminator and the last place is needed for the
  // zero written below.
  std::size_t n = CutPoint(text, sizeof current.fileText - 1);
  text.copy(current.fileText, n);
  current.fileText[n] = 0;
}
}  // namespace

void SetError(int code) {
  current.code = code;
  current.fileCode = 0;
  current.fileText[0] = 0;
}

void SetDriverError(int driverCode, std::string_view driverText) {
  current.code = DriverError;
  current.fileCode = driverCode;
  SetFileText(driverText);
}

// Shares the driver's two fields: after this call FileErrorCode gives the line number and
// FileErrorText the text passed in.
void SetRecordError(int line, std::string_view text) {
  current.code = BadRecord;
  current.fileCode = line;
  SetFileText(text);
}

void ClearError() { SetError(NoError); }

int ErrorCode() { return current.code; }
// Gives the fixed wording for the code only. After a driver error that is just "File System
// Error", and the driver's own words come from FileErrorText.
std::string ErrorText() { return ErrorTextOf(current.code); }
int FileErrorCode() { return current.fileCode; }
std::string FileErrorText() { return current.fileText; }

std::string ErrorTextOf(int code) {
  switch (code) {
    case NoError: return "";
    case FileNotFound: return "File Not Found";
    case PathNotFound: return "Path Not Found";
    case TooManyOpenFiles: return "Too Many Open Files";
    case AccessDenied: return "Access Denied";
    case FileLocked: return "File Is Already Locked";
    case NoRecord: return "Record Not Available";
    case RecordNotFound: return "Record Not Found";
    case InvalidFile: return "Invalid Data File";
    case BadRecord: return "Invalid Record In File";
    case FileNotOpen: return "File Not Open";
    case DuplicateKey: return "Creates Duplicate Key";
    case RecordHeld: return "Record Is Already Held";
    case BadName: return "Invalid Filename";
    case KeysNeedRebuild: return "Keys Must Be Rebuilt";
    case LayoutDiffers: return "Invalid Record Declaration";
    case TransactionFailed: return "Transaction Failed";
    case AlreadyOpen: return "File Already Open";
    case TransactionActive: return "Transaction Already Active";
    case BlobTooBig: return "BLOB Too Big";
    case BadOwner: return "Invalid Owner";
    case NotSupported: return "Function Not Supported By The File Driver";
    case RecordChanged: return "Record Changed By Another Program";
    case DriverError: return "File System Error";
    case BadFilter: return "Invalid Filter Expression";
    case BadFieldName: return "Unknown Field Name";
    // Codes without a wording here still give a readable text, such as "Error 1234" for 1234.
    default: return "Error " + std::to_string(code);
  }
}

}  // namespace rt
