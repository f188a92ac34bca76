/*
 * Opens files by UTF-8 path and gives positioned reads and writes, byte-range locks, size changes
 * and a read-only view of a file's start, next to helpers for names, renames and deletion.
 * File::Open wraps a Windows handle in a WinFile, which owns it until destroyed. Failures that go
 * through Fail store their code and text per thread for LastOsError, so read them before the next
 * failing call on that thread.
 */
#include "platform/os/File.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/os/FileFaults.h"
#include "platform/os/SecureRandom.h"
#include "platform/os/win32/Utf16.h"

namespace rt::os {

namespace {

// Per thread, but not thread_local: a thread_local with a destructor is unreliable at thread
// exit in a mingw DLL.
PerThread<OsError> lastError;

using win32::Utf8;
using win32::Wide;

// The result is always false, so a caller can return a failed call's outcome through it in one
// expression. The code is taken first because a later system call, even the text lookup, may
// replace it.
bool Fail() {
  DWORD code = GetLastError();
  lastError->code = static_cast<int>(code);
  lastError->text = win32::SystemErrorText(code);
  if (lastError->text.empty()) lastError->text = "Error " + std::to_string(code);
  return false;
}

// Splits a 64-bit offset into two halves: 0x180000000 gives Offset 0x80000000 and OffsetHigh 1.
// Passing it with each transfer means that none depends on where the handle's file pointer stands.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

class WinFile final : public File {
 public:
  explicit WinFile(HANDLE h) : h_(h) {}
  ~WinFile() override {
    if (view_) UnmapViewOfFile(const_cast<unsigned char*>(view_));
    if (mapping_) CloseHandle(mapping_);
    CloseHandle(h_);
  }

  // Reaching the end of the file is no failure: the result is true with got below size, so callers
  // must check got.
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size, std::size_t& got) override {
    got = 0;
    auto* p = static_cast<unsigned char*>(data);
    while (got < size) {
      OVERLAPPED o = At(offset + got);
      // The system's count is a 32-bit DWORD, so a large request goes in steps of at most 1 GiB:
      // 2.5 GiB takes reads of 1, 1 and 0.5 GiB.
      DWORD chunk = size - got > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - got);
      DWORD n = 0;
      if (!ReadFile(h_, p + got, chunk, &n, &o)) {
        // With an explicit offset, a read that starts at the end fails with this code instead of
        // giving 0 bytes.
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return Fail();
      }
      if (n == 0) break;
      got += n;
    }
    faults::DamageRead(data, got);
    return true;
  }

  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (faults::WriteLost()) return true;
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED o = At(offset + done);
      DWORD chunk = size - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - done);
      DWORD n = 0;
      if (!WriteFile(h_, p + done, chunk, &n, &o)) return Fail();
      done += n;
    }
    return true;
  }

  bool Sync() override {
    return FlushFileBuffers(h_) || Fail();
  }

  bool Size(std::uint64_t& size) override {
    LARGE_INTEGER li;
    if (!GetFileSizeEx(h_, &li)) return Fail();
    size = static_cast<std::uint64_t>(li.QuadPart);
    return true;
  }

  bool Truncate(std::uint64_t size) override {
    FILE_END_OF_FILE_INFO info;
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(h_, FileEndOfFileInfo, &info, sizeof info) || Fail();
  }

  // Does not wait. False means either that the range is held elsewhere, which leaves LastOsError
  // as it was, or a real failure, which Fail records.
  bool TryLock(std::uint64_t offset, std::uint64_t length, bool exclusive) override {
    OVERLAPPED o = At(offset);
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(h_, flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFu), static_cast<DWORD>(length >> 32), &o))
      return true;
    DWORD e = GetLastError();
    if (e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING) Fail();
    return false;
  }

  void Unlock(std::uint64_t offset, std::uint64_t length) override {
    OVERLAPPED o = At(offset);
    UnlockFileEx(h_, 0, static_cast<DWORD>(length & 0xFFFFFFFFu), static_cast<DWORD>(length >> 32), &o);
  }

  std::string FinalPath() override {
    DWORD n = GetFinalPathNameByHandleW(h_, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    std::wstring path(n, L'\0');
    n = GetFinalPathNameByHandleW(h_, path.data(), n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // The first call's count includes the closing null and the second's does not, so success gives
    // n below the buffer size. A larger n means the path grew between the calls.
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    return Utf8(path);
  }

  // Clears both fields so that the next MapHead builds a fresh view; pointers handed out before
  // are invalid from here on.
  void UnmapHead() override {
    if (view_) UnmapViewOfFile(const_cast<unsigned char*>(view_));
    if (mapping_) CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
  }

  // Only the call that creates the view uses size; later ones return the same view until
  // UnmapHead.
  const volatile unsigned char* MapHead(std::size_t size) override {
    if (view_) return view_;
    mapping_ = CreateFileMappingW(h_, nullptr, PAGE_READONLY, 0, static_cast<DWORD>(size), nullptr);
    if (!mapping_) {
      Fail();
      return nullptr;
    }
    void* p = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, size);
    if (!p) {
      // Recorded before CloseHandle, which could replace the error code.
      Fail();
      CloseHandle(mapping_);
      mapping_ = nullptr;
      return nullptr;
    }
    view_ = static_cast<unsigned char*>(p);
    return view_;
  }

 private:
  HANDLE h_;
  HANDLE mapping_ = nullptr;
  volatile unsigned char* view_ = nullptr;
};

}  // namespace

const OsError& LastOsError() { return lastError.Get(); }

std::unique_ptr<File> File::Open(const std::string& path, bool write, OpenFile how, bool* notFound) {
  if (notFound) *notFound = false;
  DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  // Sharing is left to the store's own locks, so every opener may read and write.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD disposition = how == OpenFile::CreateNew ? CREATE_NEW : OPEN_EXISTING;
  HANDLE h = CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (notFound) *notFound = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
    Fail();
    return nullptr;
  }
  return std::make_unique<WinFile>(h);
}

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) || Fail(); }

bool RenameFile(const std::string& from, const std::string& to) {
  // Without the replace flag, the move fails when the target already exists.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) || Fail();
}

std::string FileIdentity(const std::string& path) {
  std::wstring full = Wide(FullPath(path));
  // Upper case makes paths that differ only in case compare equal, so C:\Data\a and c:\data\A give
  // one identity.
  CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  return Utf8(full);
}

std::string FullPath(const std::string& path) {
  std::wstring w = Wide(path);
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return Utf8(full);
}

std::string SiblingTempName(const std::string& path) {
  // Random, so that other processes pick other names; a counter keeps this process's names apart
  // even when the system gives no random bytes (creating the file then fails only on a clash).
  static std::atomic<std::uint64_t> made{0};
  unsigned char r[8] = {};
  if (!SecureRandomBytes(r, sizeof r)) {
    // The multiplier is odd, so different counts give different products modulo 2^64, and the XOR
    // with a fixed address keeps them different.
    std::uint64_t n = made.fetch_add(1) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(&made);
    for (int i = 0; i < 8; ++i) r[i] = static_cast<unsigned char>(n >> (8 * i));
  }
  static const char hex[] = "0123456789abcdef";
  std::string name = path + ".";
  for (unsigned char c : r) {
    name += hex[c >> 4];
    name += hex[c & 15];
  }
  return name + ".tmp";
}

}  // namespace rt::os
