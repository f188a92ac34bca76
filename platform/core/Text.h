#pragma once
// Text helpers shared by the whole runtime. Text is UTF-8 inside; fixed-width fields count
// bytes, and every cut lands on a character boundary.

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// The largest length <= maxBytes at which s can be cut without splitting a UTF-8 character.
std::size_t CutPoint(std::string_view s, std::size_t maxBytes);

// Appends the UTF-8 bytes of one character.
void AppendUtf8(std::string& out, char32_t c);

// s without its trailing blanks (the runtime's "clip").
std::string_view Clip(std::string_view s);

// Comparison that respects case and ignores trailing blanks: <0, 0, >0 in byte order.
int CompareText(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

// Upper-casing used by keys, UPPER( and case-insensitive matching: ASCII letters and the
// letters of the Latin-1 supplement (U+00E0..U+00FE but U+00F7) map to their capitals;
// every other byte sequence is kept.
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// Comparison that ignores case (as Upper) and trailing blanks.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool SameNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// True when s holds nothing but blanks.
bool IsBlank(std::string_view s);

}  // namespace rt
