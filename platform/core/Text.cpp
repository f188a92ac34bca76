#include "platform/core/Text.h"

#include <algorithm>

namespace rt {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Appends the case-mapped form of the character starting at s[i]; returns its length.
std::size_t MapChar(std::string_view s, std::size_t i, bool toUpper, std::string& out) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    if (toUpper && c >= 'a' && c <= 'z') out += static_cast<char>(c - 32);
    else if (!toUpper && c >= 'A' && c <= 'Z') out += static_cast<char>(c + 32);
    else out += static_cast<char>(c);
    return 1;
  }
  // U+00C0..U+00FF are encoded C3 80..C3 BF; capitals C3 80..C3 9E, small C3 A0..C3 BE.
  if (c == 0xC3 && i + 1 < s.size()) {
    auto d = static_cast<unsigned char>(s[i + 1]);
    if (toUpper && d >= 0xA0 && d <= 0xBE && d != 0xB7) d = static_cast<unsigned char>(d - 0x20);
    else if (!toUpper && d >= 0x80 && d <= 0x9E && d != 0x97) d = static_cast<unsigned char>(d + 0x20);
    out += static_cast<char>(c);
    out += static_cast<char>(d);
    return 2;
  }
  out += static_cast<char>(c);
  return 1;
}

std::string MapCase(std::string_view s, bool toUpper) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) i += MapChar(s, i, toUpper, out);
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t CutPoint(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s.size();
  std::size_t cut = maxBytes;
  // Step back over continuation bytes so the character that would be split is left out whole.
  while (cut > 0 && IsContinuation(static_cast<unsigned char>(s[cut]))) --cut;
  return cut;
}

std::string_view Clip(std::string_view s) {
  auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

int CompareText(std::string_view a, std::string_view b) {
  a = Clip(a);
  b = Clip(b);
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string Upper(std::string_view s) { return MapCase(s, true); }
std::string Lower(std::string_view s) { return MapCase(s, false); }

int CompareNoCase(std::string_view a, std::string_view b) { return CompareText(Upper(a), Upper(b)); }

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace rt
