/*
 * Gives the program positioned reads and writes, byte-range locks and a shared read-only mapping
 * on POSIX descriptors, plus path helpers for renaming, identity and temporary names. File::Open
 * hands out a PosixFile that owns its descriptor until it is destroyed. Failing system calls
 * mostly go through Fail, which records errno and its text for the calling thread, and LastOsError
 * reads that record back on the same thread. Success does not clear the record, so it means
 * something only right after a call that reported failure.
 */
#include "platform/os/File.h"

#include "platform/core/Threads.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/os/FileFaults.h"
#include "platform/os/SecureRandom.h"

namespace rt::os {

namespace {

// Per thread, but not thread_local: a thread_local with a destructor is unreliable at thread
// exit in a mingw DLL.
PerThread<OsError> lastError;

// Returns false so that a caller can record and report an error in one expression. Call it before
// anything else can change errno.
bool Fail() {
  lastError->code = errno;
  lastError->text = std::strerror(errno);
  return false;
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (map_) munmap(const_cast<unsigned char*>(map_), mapSize_);
    close(fd_);
  }

  // Asks the kernel where the open descriptor points, so the answer follows a rename made after
  // opening. readlink adds no terminator, hence the explicit length.
  std::string FinalPath() override {
    char link[64], buffer[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd_);
    ssize_t n = readlink(link, buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
  }

  // Loops because pread may give fewer bytes than asked. Reaching the end of the file is still
  // success, with got below size: asking for 100 bytes at offset 50 of a 120-byte file gives got =
  // 70.
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size, std::size_t& got) override {
    got = 0;
    auto* p = static_cast<unsigned char*>(data);
    while (got < size) {
      ssize_t n = pread(fd_, p + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail();
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    faults::DamageRead(data, got);
    return true;
  }

  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    // A write that the hook declares lost is reported as done although nothing reaches the file.
    if (faults::WriteLost()) return true;
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail();
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Sync() override {
    // fdatasync flushes the data and the metadata needed to read it back, such as a new size, but
    // may leave out timestamps.
    return fdatasync(fd_) == 0 || Fail();
  }

  bool Size(std::uint64_t& size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return Fail();
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
  }

  bool Truncate(std::uint64_t size) override { return ftruncate(fd_, static_cast<off_t>(size)) == 0 || Fail(); }

  // These locks belong to the open file description and not to the process, so two PosixFile
  // objects on the same file conflict even within one process. The call does not wait for a holder
  // to let go.
  bool TryLock(std::uint64_t offset, std::uint64_t length, bool exclusive) override {
    struct flock fl;
    // The kernel rejects this kind of lock unless l_pid is zero.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    while (fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno == EINTR) continue;
      // A range held by someone else is an ordinary false and leaves LastOsError alone; other
      // errors are recorded.
      if (errno != EAGAIN && errno != EACCES) Fail();
      return false;
    }
    return true;
  }

  void Unlock(std::uint64_t offset, std::uint64_t length) override {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fcntl(fd_, F_OFD_SETLK, &fl);
  }

  void UnmapHead() override {
    if (map_) munmap(const_cast<unsigned char*>(map_), mapSize_);
    // Clearing the pointer lets MapHead map afresh and keeps the destructor from unmapping the
    // same range twice.
    map_ = nullptr;
  }

  // Maps once and returns the same pointer until UnmapHead, so size counts only on the call that
  // makes the mapping. MAP_SHARED lets changes made by other processes show through it. The
  // pointer dies with UnmapHead or with this object.
  const volatile unsigned char* MapHead(std::size_t size) override {
    if (map_) return map_;
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
      Fail();
      return nullptr;
    }
    map_ = static_cast<unsigned char*>(p);
    mapSize_ = size;
    return map_;
  }

 private:
  int fd_;
  volatile unsigned char* map_ = nullptr;
  std::size_t mapSize_ = 0;
};

}  // namespace

const OsError& LastOsError() { return lastError.Get(); }

std::unique_ptr<File> File::Open(const std::string& path, bool write, OpenFile how, bool* notFound) {
  if (notFound) *notFound = false;
  int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (how == OpenFile::CreateNew) flags |= O_CREAT | O_EXCL;
  int fd;
  do {
    fd = open(path.c_str(), flags, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A missing file and a path that runs through something other than a folder both count as not
    // found; a refused permission, for one, does not.
    if (notFound) *notFound = errno == ENOENT || errno == ENOTDIR;
    Fail();
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || Fail(); }

bool RenameFile(const std::string& from, const std::string& to) {
  // link() refuses an existing target, which rename() would replace.
  if (link(from.c_str(), to.c_str()) != 0) return Fail();
  // The file has both names at this point, and a failure here leaves both in place.
  if (unlink(from.c_str()) != 0) return Fail();
  return true;
}

std::string FileIdentity(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  // Not there (yet): its folder's real path and its name, which is what realpath gives once the
  // file exists, so that a file keeps one identity from before it is made to after.
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return path;
  full = full.lexically_normal();
  std::filesystem::path name = full.filename();
  // A path that ends in a slash, such as /a/b/, has no file name to split off.
  if (name.empty()) return full.string();
  if (realpath(full.parent_path().c_str(), buffer)) return (std::filesystem::path(buffer) / name).string();
  return full.string();
}

// Works on the text alone, so nothing has to exist and symbolic links stay as they are: /a/../b
// becomes /b.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

std::string SiblingTempName(const std::string& path) {
  // Random, so that other processes pick other names; a counter keeps this process's names apart
  // even when the system gives no random bytes (creating the file then fails only on a clash).
  static std::atomic<std::uint64_t> made{0};
  unsigned char r[8] = {};
  if (!SecureRandomBytes(r, sizeof r)) {
    // The multiplier is odd, so different counts give different products modulo 2^64, and XOR with
    // one fixed address keeps them different.
    std::uint64_t n = made.fetch_add(1) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(&made);
    for (int i = 0; i < 8; ++i) r[i] = static_cast<unsigned char>(n >> (8 * i));
  }
  static const char hex[] = "0123456789abcdef";
  std::string name = path + ".";
  // Each byte gives two digits, high half first: 0xA7 becomes a7, so the eight bytes add 16
  // characters.
  for (unsigned char c : r) {
    name += hex[c >> 4];
    name += hex[c & 15];
  }
  return name + ".tmp";
}

}  // namespace rt::os
