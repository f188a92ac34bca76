// UTF-8 inside, UTF-16 at the Windows boundary.
#include "platform/ui/win32/Win32.h"

#include <algorithm>

namespace rt::win32 {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string Utf8(const wchar_t* wide) { return wide ? Utf8(std::wstring_view(wide)) : std::string(); }

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Utf8(w);
}

int Utf16Index(std::string_view utf8, int byteOffset) {
  if (byteOffset <= 0) return 0;
  std::size_t end = std::min(utf8.size(), static_cast<std::size_t>(byteOffset));
  return static_cast<int>(Wide(utf8.substr(0, end)).size());
}

int Utf8Offset(std::string_view utf8, int utf16Index) {
  if (utf16Index <= 0) return 0;
  std::wstring w = Wide(utf8);
  std::size_t end = std::min(w.size(), static_cast<std::size_t>(utf16Index));
  return static_cast<int>(Utf8(std::wstring_view(w).substr(0, end)).size());
}

HINSTANCE RuntimeModule() {
  static HINSTANCE module = [] {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&RuntimeModule), &m);
    return m;
  }();
  return module;
}

}  // namespace rt::win32
