/*
 * Moves one file over another with MoveFileExW and turns a failure into a code and text for the
 * caller.
 */
#include "platform/store/dos/ReplaceFile.h"

#include <windows.h>

#include "platform/os/win32/Utf16.h"

namespace rt::plainfile {

bool MoveReplacing(const std::string& from, const std::string& to, MoveFailure& failure) {
  // Write-through holds the call back until the move has reached the disk.
  if (MoveFileExW(win32::Wide(from).c_str(), win32::Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DWORD error = GetLastError();
  failure.notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  failure.code = static_cast<int>(error);
  failure.text = win32::SystemErrorText(error);
  return false;
}

}  // namespace rt::plainfile
