// Small desktop services: the clipboard (Unicode text), starting a program without waiting for
// it, and the busy cursor.
#include <thread>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

// Another program may hold the clipboard for a moment.
bool OpenClipboardPatiently() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(DialogOwner())) return true;
    Sleep(10);
  }
  return false;
}

bool Exists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The program a command line names, with its full path: a name without a folder is looked for
// where the system looks for programs.
std::wstring ProgramPath(const std::wstring& program) {
  wchar_t buffer[MAX_PATH * 2] = {};
  if (program.find_first_of(L"\\/:") != std::wstring::npos) {
    DWORD n = GetFullPathNameW(program.c_str(), MAX_PATH * 2, buffer, nullptr);
    std::wstring full(buffer, n > 0 && n < MAX_PATH * 2 ? n : 0);
    if (!full.empty() && Exists(full)) return full;
    if (!full.empty() && Exists(full + L".exe")) return full + L".exe";
    return {};
  }
  DWORD n = SearchPathW(nullptr, program.c_str(), L".exe", MAX_PATH * 2, buffer, nullptr);
  if (n == 0 || n >= MAX_PATH * 2) return {};
  return std::wstring(buffer, n);
}

void WipeGlobal(HANDLE memory) {
  if (void* p = GlobalLock(memory)) {
    SecureZeroMemory(p, GlobalSize(memory));
    GlobalUnlock(memory);
  }
}

}  // namespace

std::uint64_t SetClipboardText(const std::string& text) {
  std::wstring w = Wide(text);
  const std::size_t bytes = (w.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  auto* p = memory ? static_cast<wchar_t*>(GlobalLock(memory)) : nullptr;
  if (p) {
    w.copy(p, w.size());
    p[w.size()] = L'\0';
    GlobalUnlock(memory);
  }
  SecureZeroMemory(w.data(), w.capacity() * sizeof(wchar_t));
  if (!p) {
    if (memory) GlobalFree(memory);
    return 0;
  }
  if (!OpenClipboardPatiently()) {
    WipeGlobal(memory);
    GlobalFree(memory);
    return 0;
  }
  EmptyClipboard();
  const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!set) {
    WipeGlobal(memory);
    GlobalFree(memory);
  }
  CloseClipboard();
  return set ? GetClipboardSequenceNumber() : 0;
}

void EmptyClipboardIfStill(std::uint64_t stamp) {
  if (stamp == 0 || !OpenClipboardPatiently()) return;
  // Nothing else can be put there while it is open.
  if (GetClipboardSequenceNumber() == stamp) {
    // The text as the clipboard holds it for this program is overwritten before it is let go.
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) WipeGlobal(h);
    EmptyClipboard();
  }
  CloseClipboard();
}

std::string ClipboardText() {
  if (!OpenClipboardPatiently()) return {};
  std::string text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      std::size_t max = GlobalSize(h) / sizeof(wchar_t);
      std::size_t n = 0;
      while (n < max && p[n]) ++n;
      text = Utf8(std::wstring_view(p, n));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

bool StartProgram(const std::string& commandLine) {
  std::wstring line = Wide(Clip(commandLine));
  std::size_t start = line.find_first_not_of(L" \t");
  if (start == std::wstring::npos) {
    SetError(FileNotFound);
    return false;
  }
  std::wstring program, rest;
  if (line[start] == L'"') {
    std::size_t close = line.find(L'"', start + 1);
    program = line.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1);
    rest = close == std::wstring::npos ? std::wstring() : line.substr(close + 1);
  } else {
    std::size_t space = line.find_first_of(L" \t", start);
    program = line.substr(start, space == std::wstring::npos ? std::wstring::npos : space - start);
    rest = space == std::wstring::npos ? std::wstring() : line.substr(space);
  }
  // The program is named by its full path: the system never guesses where a name with blanks ends.
  std::wstring path = ProgramPath(program);
  if (path.empty()) {
    SetError(FileNotFound);
    return false;
  }
  std::wstring command = L"\"" + path + L"\"" + rest;
  command.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    SetError(GetLastError() == ERROR_ACCESS_DENIED ? AccessDenied : FileNotFound);
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

void SetBusyCursor(bool busy) {
  ThreadBusy() = busy ? 1 : 0;
  POINT at;
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId())
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

}  // namespace rt::win32
