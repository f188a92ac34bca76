#pragma once
// Files and byte-range locks: the store's seam over the operating system (win32/ uses CreateFileW,
// ReadFile/WriteFile with offsets, FlushFileBuffers and LockFileEx; posix/ uses pread/pwrite,
// fsync and open-file-description locks). Locks belong to the File object: two File objects on
// one file exclude each other as two processes do, so open modes hold between threads too.
//
// Failures return false and leave the system's code and text in LastOsError().

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::os {

struct OsError {
  int code = 0;
  std::string text;
};
// The failure of the last File operation on this thread.
const OsError& LastOsError();

enum class OpenFile { Existing, CreateNew };

class File {
 public:
  // Opens for reading (and writing when `write`); CreateNew fails when the file exists.
  // Null on failure; `notFound` tells a missing file (or folder) from other failures.
  static std::unique_ptr<File> Open(const std::string& path, bool write, OpenFile how, bool* notFound = nullptr);
  virtual ~File() = default;

  // Reads up to `size` bytes at `offset`; the count read comes back in `got` (short at the end).
  virtual bool ReadAt(std::uint64_t offset, void* data, std::size_t size, std::size_t& got) = 0;
  virtual bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
  virtual bool Sync() = 0;
  virtual bool Size(std::uint64_t& size) = 0;
  virtual bool Truncate(std::uint64_t size) = 0;

  // Byte-range locks, far beyond the data (offsets from 2^62 up). TryLock does not wait.
  virtual bool TryLock(std::uint64_t offset, std::uint64_t length, bool exclusive) = 0;
  virtual void Unlock(std::uint64_t offset, std::uint64_t length) = 0;

  // A read-only view of the file's first `size` bytes that follows other writers' changes;
  // null when the system cannot map it.
  virtual const volatile unsigned char* MapHead(std::size_t size) = 0;
  // Gives the view up (Windows cuts no file that a view maps).
  virtual void UnmapHead() = 0;
  // The file's path as the system names it, however it was opened (one spelling for every way of
  // naming the file: short names, links and mapped drives resolved); empty when unknown.
  virtual std::string FinalPath() = 0;
};

bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path);
// Fails when `to` exists.
bool RenameFile(const std::string& from, const std::string& to);
// The absolute form of a path, for telling files apart (case folded on Windows).
std::string FileIdentity(const std::string& path);
// The absolute form of a path as the system spells it (no case folding), so that a name made from
// it stays right when the working folder changes.
std::string FullPath(const std::string& path);
// A unique name for a new file in the same folder as `path`: "<path>.<16 hex digits>.tmp".
std::string SiblingTempName(const std::string& path);
// The files that SiblingTempName may have named for `path` and that exist now, as paths in the
// folder as `path` names it.
std::vector<std::string> SiblingTempFiles(const std::string& path);

// Test hook: after `pass` more WriteAt calls in this process, the next `drop` writes silently
// do nothing, as if the machine lost power before the disk stored them.
void SimulateLostWrites(int pass, int drop);
// Test hook: after `pass` more ReadAt calls in this process that read something, the next
// `damage` such reads return every byte changed and report success, as a failing disk or cable
// could.
void SimulateDamagedReads(int pass, int damage);

}  // namespace rt::os
