#pragma once
// What the two drivers of plain files (raw bytes "DOS", comma-separated text "BASIC") share:
// opening a file by its name with the table's access mode, creating it empty, removing and
// renaming it.
//
// Access modes hold between openers (threads and processes): every opener holds shared locks on
// a few bytes far beyond the data that say what it does (read, write) and what it denies others;
// an opener whose wish conflicts with what another one holds or denies is refused with
// AccessDenied. The check and the taking of the locks are two steps, so two openers that arrive
// at the very same instant may both get in; the drivers of plain files accept that. Looking for
// other openers' locks needs a handle that may write (POSIX lends exclusive locks only to
// writers), so the locks live on a second handle of the file opened for writing; a user who
// may not write the file at all opens it without looking.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/File.h"
#include "platform/store/Driver.h"

namespace rt::plainfile {

// True when an access mode writes (its low digit is 1 or 2).
constexpr bool Writes(int mode) { return (mode & 0x0F) != 0; }

// One opener's file with the locks that carry its access mode.
class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile() { Close(); }
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Opens `path` for the mode. A missing file is created empty only when `create` is set and the
  // mode writes; a read-only open never creates anything. Returns 0, or FileNotFound,
  // AccessDenied (another opener's mode excludes this one) or DriverError (the system's code and
  // text). While another opener excludes this one, the open tries again for up to `recoverMs`.
  int Open(const std::string& path, int mode, bool create, int recoverMs = 0);
  // Gives the locks back and closes the file.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  bool CanWrite() const { return writes_; }
  os::File& File() { return *file_; }

 private:
  bool Claim(int mode);
  void ReleaseLocks();

  std::unique_ptr<os::File> file_;
  std::unique_ptr<os::File> lockFile_;  // a reader's second handle, for its locks
  os::File* locks_ = nullptr;           // the handle that holds the locks (null: none)
  unsigned held_ = 0;                   // the lock bytes held, one bit each
  bool writes_ = false;
};

// Creates `path` empty; an existing file of that name is emptied. 0 or DriverError.
int Create(const std::string& path);
// 0, FileNotFound or DriverError.
int Remove(const std::string& path);
// Moves `from` to `to`, replacing a file of that name in one step where the system allows it.
// 0, FileNotFound or DriverError.
int Rename(const std::string& from, const std::string& to);

// Reports the last failure of the file seam as a driver error; returns DriverError.
int OsFailure();

}  // namespace rt::plainfile
