#pragma once
// Moving a file over another one: the one operating-system call that the plain-file drivers need
// beyond the file seam (platform/os/File.h, whose rename refuses an existing target).

#include <string>

namespace rt::plainfile {

// Renames `from` to `to`, replacing `to` when it exists, in one step (rename() on POSIX,
// MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows). False with the system's code and text,
// and `notFound` set when `from` (or its folder) does not exist.
struct MoveFailure {
  bool notFound = false;
  int code = 0;
  std::string text;
};
bool MoveReplacing(const std::string& from, const std::string& to, MoveFailure& failure);

}  // namespace rt::plainfile
