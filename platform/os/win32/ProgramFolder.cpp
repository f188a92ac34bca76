#include "platform/os/ProgramFolder.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/os/win32/Utf16.h"

namespace rt::os {

std::string SystemProgramFolder() {
  // The executable of the process, not this library: the tools ship beside the program.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      std::size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::string() : win32::Utf8(path.substr(0, slash + 1));
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace rt::os
