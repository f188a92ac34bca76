#include "platform/os/Locale.h"

#include <windows.h>

namespace rt::os {

namespace {

// One locale value as UTF-8; the fallback when the locale does not answer.
std::string LocaleText(LCTYPE item, const char* fallback) {
  wchar_t wide[128];
  int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, wide, static_cast<int>(sizeof wide / sizeof wide[0]));
  if (n <= 1) return fallback;
  char utf8[512];
  int m = WideCharToMultiByte(CP_UTF8, 0, wide, n - 1, utf8, static_cast<int>(sizeof utf8), nullptr, nullptr);
  if (m <= 0) return fallback;
  return std::string(utf8, static_cast<std::size_t>(m));
}

}  // namespace

std::string ShortDatePattern() { return LocaleText(LOCALE_SSHORTDATE, "M/d/yyyy"); }
std::string ShortTimePattern() { return LocaleText(LOCALE_SSHORTTIME, "h:mm tt"); }

}  // namespace rt::os
