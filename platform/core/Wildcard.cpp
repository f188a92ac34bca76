#include "platform/core/Wildcard.h"

#include <string>

#include "platform/core/Text.h"

namespace rt {

namespace {

// The length of the UTF-8 character at s[i]: its lead byte and the continuation bytes after it.
std::size_t CharLength(std::string_view s, std::size_t i) {
  std::size_t j = i + 1;
  while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
  return j - i;
}

// Greedy matching that remembers only the last "*": when a later part fails, that star takes
// one more character and the rest is tried again. Earlier stars never need to be revisited, since
// the last star can absorb anything they would have.
bool Match(std::string_view t, std::string_view p) {
  std::size_t ti = 0, pi = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = ++pi;
      starT = ti;
    } else if (pi < p.size() && p[pi] == '?') {
      ti += CharLength(t, ti);
      ++pi;
    } else if (pi < p.size() && p[pi] == t[ti]) {
      ++ti;
      ++pi;
    } else if (starP != std::string_view::npos) {
      starT += CharLength(t, starT);
      ti = starT;
      pi = starP;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool WildMatch(std::string_view text, std::string_view pattern, bool ignoreCase) {
  text = Clip(text);
  pattern = Clip(pattern);
  if (!ignoreCase) return Match(text, pattern);
  const std::string t = Upper(text), p = Upper(pattern);
  return Match(t, p);
}

}  // namespace rt
