#include "platform/store/dos/PlainFile.h"

#include <chrono>
#include <thread>

#include "platform/core/Errors.h"
#include "platform/store/dos/ReplaceFile.h"

namespace rt::plainfile {

namespace {

// The lock bytes, far beyond any data: what an opener does, and what it denies the others.
constexpr std::uint64_t LockBase = std::uint64_t{1} << 62;
enum LockByte : unsigned { Reading = 0, Writing = 1, DenyingRead = 2, DenyingWrite = 3 };

// Access modes: the high digit says what the opener allows others (1 nothing, 2 reading only,
// 3 writing only, 0 or 4 everything).
bool DeniesRead(int mode) {
  int share = (mode >> 4) & 0x0F;
  return share == 1 || share == 3;
}
bool DeniesWrite(int mode) {
  int share = (mode >> 4) & 0x0F;
  return share == 1 || share == 2;
}

// True when some other opener holds the byte (an exclusive probe fails).
bool HeldByOthers(os::File& file, unsigned byte) {
  if (!file.TryLock(LockBase + byte, 1, true)) return true;
  file.Unlock(LockBase + byte, 1);
  return false;
}

}  // namespace

int OsFailure() {
  const os::OsError& e = os::LastOsError();
  SetDriverError(e.code, e.text);
  return DriverError;
}

bool SharedFile::Claim(int mode) {
  if (!locks_) return true;
  os::File& f = *locks_;
  bool writes = Writes(mode);
  if (HeldByOthers(f, DenyingRead)) return false;
  if (writes && HeldByOthers(f, DenyingWrite)) return false;
  if (DeniesRead(mode) && HeldByOthers(f, Reading)) return false;
  if (DeniesWrite(mode) && HeldByOthers(f, Writing)) return false;
  unsigned wanted = 1u << Reading;
  if (writes) wanted |= 1u << Writing;
  if (DeniesRead(mode)) wanted |= 1u << DenyingRead;
  if (DeniesWrite(mode)) wanted |= 1u << DenyingWrite;
  for (unsigned byte = 0; byte < 4; ++byte) {
    if (!(wanted & (1u << byte))) continue;
    if (!f.TryLock(LockBase + byte, 1, false)) return false;
    held_ |= 1u << byte;
  }
  return true;
}

int SharedFile::Open(const std::string& path, int mode, bool create, int recoverMs) {
  Close();
  bool writes = Writes(mode);
  bool notFound = false;
  file_ = os::File::Open(path, writes, os::OpenFile::Existing, &notFound);
  if (!file_ && notFound && writes && create) {
    file_ = os::File::Open(path, true, os::OpenFile::CreateNew, &notFound);
    // Another opener may have created it in between.
    if (!file_ && os::FileExists(path)) file_ = os::File::Open(path, true, os::OpenFile::Existing, &notFound);
  }
  if (!file_) {
    if (notFound) {
      SetError(FileNotFound);
      return FileNotFound;
    }
    return OsFailure();
  }
  if (!writes) lockFile_ = os::File::Open(path, true, os::OpenFile::Existing);
  locks_ = writes ? file_.get() : lockFile_.get();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(recoverMs);
  while (!Claim(mode)) {
    ReleaseLocks();
    if (std::chrono::steady_clock::now() >= deadline) {
      Close();
      SetError(AccessDenied);
      return AccessDenied;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  writes_ = writes;
  return 0;
}

void SharedFile::ReleaseLocks() {
  for (unsigned byte = 0; byte < 4; ++byte)
    if (held_ & (1u << byte)) locks_->Unlock(LockBase + byte, 1);
  held_ = 0;
}

void SharedFile::Close() {
  if (!file_) return;
  ReleaseLocks();
  writes_ = false;
  locks_ = nullptr;
  lockFile_.reset();
  file_.reset();
}

int Create(const std::string& path) {
  // Through the share locks, so that a file that another opener keeps to itself is left alone.
  SharedFile file;
  int rc = file.Open(path, ReadWriteDenyNone, true);
  if (rc != 0) return rc;
  if (!file.File().Truncate(0)) return OsFailure();
  return 0;
}

int Remove(const std::string& path) {
  if (!os::FileExists(path)) return FileNotFound;
  return os::RemoveFile(path) ? 0 : OsFailure();
}

int Rename(const std::string& from, const std::string& to) {
  MoveFailure failure;
  if (MoveReplacing(from, to, failure)) return 0;
  if (failure.notFound) return FileNotFound;
  SetDriverError(failure.code, failure.text);
  return DriverError;
}

}  // namespace rt::plainfile
