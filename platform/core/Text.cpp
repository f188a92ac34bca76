#include "platform/core/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // Fields are padded to their width (a note of 4,096 bytes may hold a line), and every text a
  // list shows is clipped: the padding is passed 64 bytes at a time, then byte by byte.
  const char* p = s.data();
  std::size_t n = s.size();
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  while (n >= 64) {
    const char* q = p + n - 64;
    const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), blanks);
    const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16)), blanks);
    const __m128i c = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 32)), blanks);
    const __m128i d = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 48)), blanks);
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d))) != 0xFFFF) break;
    n -= 64;
  }
#else
  constexpr std::uint64_t blanks = 0x2020202020202020ull;
  while (n >= 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + n - 32, 32);
    if (((w[0] ^ blanks) | (w[1] ^ blanks) | (w[2] ^ blanks) | (w[3] ^ blanks)) != 0) break;
    n -= 32;
  }
#endif
  while (n > 0 && p[n - 1] == ' ') --n;
  return s.substr(0, n);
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
