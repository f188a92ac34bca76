#pragma once
// UTF-8 inside, UTF-16 at the Windows boundary: the one conversion every Windows file of the
// runtime uses, and the system's text of an error code.

#include <string>
#include <string_view>

namespace rt::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
std::string Utf8(const wchar_t* wide);

// The system's message for an error code (GetLastError), without its line end; "" when the
// system has none.
std::string SystemErrorText(unsigned long code);

}  // namespace rt::win32
