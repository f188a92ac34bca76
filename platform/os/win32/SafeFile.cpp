/*
 * Reads a file whole, and replaces one so that half-written content does not appear under its
 * name. The new bytes go to a temporary file beside the target, are flushed, and only then move
 * over it. System failures pass through SetWindowsError, which turns them into the program's own
 * errors; StampOf reports size and write time without setting an error.
 */
#include "platform/os/SafeFile.h"

#include <windows.h>

#include <atomic>

#include "platform/core/Errors.h"

namespace rt::os {

namespace {

void SetWindowsError(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND: SetError(FileNotFound); break;
    case ERROR_PATH_NOT_FOUND: SetError(PathNotFound); break;
    case ERROR_ACCESS_DENIED: SetError(AccessDenied); break;
    case ERROR_TOO_MANY_OPEN_FILES: SetError(TooManyOpenFiles); break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: SetError(FileLocked); break;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE: SetError(BadName); break;
    // Codes without a case of their own keep their number, so a caller can still tell them apart.
    default: SetDriverError(static_cast<int>(e), "Windows error " + std::to_string(e)); break;
  }
}

// UTF-8 to UTF-16; false for an empty name or text that is not UTF-8.
bool Wide(const std::string& s, std::wstring& out) {
  out.clear();
  if (s.empty()) return false;
  // The strict flag makes malformed UTF-8 return 0 here, so the second call works on text already
  // checked.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), out.data(), n);
  return true;
}

std::atomic<unsigned> tempCounter{0};

}  // namespace

// A missing file or folder is an outcome of its own and sets no error. After a failed read, bytes
// may hold the part read so far.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::wstring wide;
  if (!Wide(path, wide)) {
    SetError(BadName);
    return ReadResult::Failed;
  }
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return ReadResult::Missing;
    SetWindowsError(e);
    return ReadResult::Failed;
  }
  char buf[65536];
  while (true) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      SetWindowsError(GetLastError());
      CloseHandle(h);
      return ReadResult::Failed;
    }
    if (got == 0) break;
    bytes.append(buf, got);
  }
  CloseHandle(h);
  return ReadResult::Read;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  std::wstring target, temp;
  if (!Wide(path, target)) {
    SetError(BadName);
    return false;
  }
  // Process number and counter keep concurrent writers apart: for a path "notes", process 1234
  // with counter 0 uses "notes.1234-0.tmp". Staying in the target's folder lets the final step be
  // a rename.
  Wide(path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(tempCounter++) + ".tmp", temp);
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetWindowsError(GetLastError());
    return false;
  }
  bool ok = true;
  while (ok && !bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    ok = WriteFile(h, bytes.data(), chunk, &written, nullptr) && written > 0;
    bytes.remove_prefix(written);
  }
  ok = ok && FlushFileBuffers(h);
  // Saved before CloseHandle and DeleteFileW, either of which could replace it.
  DWORD error = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (ok && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    SetWindowsError(error);
    return false;
  }
  ClearError();
  return true;
}

// An unusable name or unreadable attributes give a default FileStamp. Otherwise size and time are
// each joined from two 32-bit halves: high 1 and low 5 give size 4294967301.
FileStamp StampOf(const std::string& path) {
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Wide(path, wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return {};
  return FileStamp{true, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                   static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                             data.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace rt::os
