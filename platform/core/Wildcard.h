#pragma once
// Wildcard comparison of a text with a pattern: "*" stands for any run of characters (none
// included), "?" for exactly one character (a whole UTF-8 character, not a byte); every other
// character stands for itself. Trailing blanks of both are ignored, as in every comparison of
// the runtime; ignoreCase compares both upper-cased (Text.h's Upper).
//
// The time taken grows with the product of the two lengths at worst, never exponentially:
// "*a*a*a*a*b" against a long run of "a" is as quick as any other pattern.

#include <string_view>

namespace rt {

bool WildMatch(std::string_view text, std::string_view pattern, bool ignoreCase);

}  // namespace rt
