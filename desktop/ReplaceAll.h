#pragma once
// ReplaceAll replaces every occurrence of a token in a fixed-length text, in place. Positions
// are tried from the end of the text to its start, so a replacement that holds the token is
// never replaced again; the text keeps its declared length, cut (on a character boundary) or
// padded as the field itself is.

#include <string_view>

#include "platform/core/Fields.h"

// An empty token replaces nothing.
void ReplaceAll(rt::TextRef text, std::string_view token, std::string_view replacement, bool ignoreCase);

// ReplaceAllNoCase replaces every occurrence of a token, found without regard to letter case,
// from the start of the text to its end: after each replacement the search goes on just after
// the text inserted, so a replacement that holds the token is inserted once and not replaced
// again. The text keeps its declared length (cut on a character boundary, or padded). An empty
// token replaces nothing.
void ReplaceAllNoCase(rt::TextRef text, std::string_view token, std::string_view replacement);
