// Window texts and text positions between UTF-8 and UTF-16.
#include "platform/ui/win32/Win32.h"

#include <algorithm>

namespace rt::win32 {

// Reads window texts as UTF-8 and converts positions between UTF-8 bytes and UTF-16 units, by
// converting the text before the position and measuring the result.
std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Utf8(w);
}

// In "aéb" byte offset 3 gives index 2, as é takes two bytes but one unit; offsets past the end
// count as the end.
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
    // Looking up by address finds the module holding this code, be it program or DLL.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&RuntimeModule), &m);
    return m;
  }();
  return module;
}

}  // namespace rt::win32
