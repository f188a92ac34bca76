#pragma once
// ReplaceAll replaces every occurrence of a token in a fixed-length text, in place. Positions
// are tried from the end of the text to its start, so a replacement that holds the token is
// never replaced again; the text stays at its length, cut (on a character boundary) or padded
// with blanks.

#include <cstddef>
#include <string_view>

#include "platform/core/Fields.h"

// text: `length` bytes of a fixed-length text. An empty token replaces nothing.
void ReplaceAll(char* text, std::size_t length, std::string_view token, std::string_view replacement,
                bool ignoreCase);

template <std::size_t N>
void ReplaceAll(rt::String<N>& text, std::string_view token, std::string_view replacement, bool ignoreCase) {
  ReplaceAll(text.data(), N, token, replacement, ignoreCase);
}
