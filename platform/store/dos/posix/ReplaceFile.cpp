/*
 * Moves one file over another with a single rename() and reports a failure from errno.
 */
#include "platform/store/dos/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rt::plainfile {

bool MoveReplacing(const std::string& from, const std::string& to, MoveFailure& failure) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // ENOTDIR means that a folder named in a path is no folder.
  failure.notFound = errno == ENOENT || errno == ENOTDIR;
  failure.code = errno;
  failure.text = std::strerror(errno);
  return false;
}

}  // namespace rt::plainfile
