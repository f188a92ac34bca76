/*
 * Reads whole files, and replaces them so that someone opening the path finds either the old
 * contents or the new. ReplaceFileContents writes a temporary file beside the target, flushes it,
 * renames it over the target and then flushes the folder; flushing before the rename keeps the
 * name from pointing to data not yet on disk. Failures become the program's own errors through
 * SetErrnoError, except that a missing file on reading is a result of its own.
 */
#include "platform/os/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/core/Errors.h"

namespace rt::os {

namespace {

void SetErrnoError(int e) {
  switch (e) {
    case ENOENT: SetError(FileNotFound); break;
    case ENOTDIR: SetError(PathNotFound); break;
    case EACCES:
    case EPERM:
    case EROFS: SetError(AccessDenied); break;
    case EMFILE:
    case ENFILE: SetError(TooManyOpenFiles); break;
    case ENAMETOOLONG: SetError(BadName); break;
    default: SetDriverError(e, std::strerror(e)); break;
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Gives a for a/b, / for /b, and the current folder for a bare name.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::atomic<unsigned> tempCounter{0};

}  // namespace

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  // Cleared first, so a missing file leaves it empty; a read that fails midway leaves the part
  // already read.
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) return ReadResult::Missing;
    SetErrnoError(e);
    return ReadResult::Failed;
  }
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrnoError(errno);
      ::close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::Read;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  // The new file keeps the permissions of the one it replaces.
  mode_t mode = 0666;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  const std::string temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    // O_CREAT makes the file itself, so ENOENT here points to the folder and is reported as
    // PathNotFound.
    SetErrnoError(errno == ENOENT ? ENOTDIR : errno);  // a missing folder
    return false;
  }
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
    // Saved because close and unlink may overwrite errno.
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    SetErrnoError(e);
    return false;
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    SetErrnoError(e);
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new contents are already in place, so a folder that cannot be opened does not turn the
  // result into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  ClearError();
  return true;
}

// The time is in nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
FileStamp StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return FileStamp{true, static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace rt::os
