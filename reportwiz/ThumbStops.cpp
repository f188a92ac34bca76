/*
 * Divides the span between two names into 100 stops by treating letters as digits of a number in
 * base 27. The part both names share is set aside, the next four characters are turned into
 * numbers, and stops at equal steps are turned back into text behind the shared part.
 */
#include "reportwiz/ThumbStops.h"

#include <cstdint>

namespace {

// The letters the stops count in: the upper-case letters A to Z. A character outside them counts
// as the digit 0, which is written back as a blank (it sorts before every letter).
constexpr int Letters = 26;
constexpr int Base = Letters + 1;
constexpr std::size_t Width = 15, Digits = 4;

// A blank gives 0, A or a gives 1, Z or z gives 26.
int DigitOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

// The first character weighs most: "AB" counts as 1 * 19683 + 2 * 729 = 21141, the missing
// characters as blanks.
std::int64_t NumberOf(std::string_view four) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < Digits; ++i) n = n * Base + DigitOf(i < four.size() ? four[i] : ' ');
  return n;
}

// The reverse of NumberOf, filled from the last character: 21141 gives "AB  ".
std::string TextOf(std::int64_t n) {
  std::string out(Digits, ' ');
  for (std::size_t i = Digits; i-- > 0;) {
    const int digit = static_cast<int>(n % Base);
    out[i] = digit == 0 ? ' ' : static_cast<char>('A' + digit - 1);
    n /= Base;
  }
  return out;
}

// Changes letters alone, so the first and last stops keep digits and punctuation that TextOf could
// not give back.
std::string Upper4(std::string_view s) {
  std::string out(s.substr(0, Digits));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::vector<std::string> ReportThumbStops(std::string_view first, std::string_view last) {
  std::string low(first.substr(0, Width)), high(last.substr(0, Width));
  low.resize(Width, ' ');
  // Filling with Z puts the end after longer names that begin alike. One name "SALES" at both ends
  // still gives a span, from "SALES" and blanks to "SALESZZZZ".
  if (high.size() < Width) high.resize(Width, 'Z');
  std::size_t shared = 0;
  while (shared < Width && low[shared] == high[shared]) ++shared;
  const std::string prefix = low.substr(0, shared);
  const std::string lowDigits = Upper4(std::string_view(low).substr(shared));
  const std::string highDigits = Upper4(std::string_view(high).substr(shared));
  const std::int64_t from = NumberOf(lowDigits), to = NumberOf(highDigits);
  // The division rounds down: "A" to "Z" spans 511757, the step is 5169, and 99 steps fall 26
  // short. Stop 100 therefore uses the last name's own characters.
  const std::int64_t step = (to - from) / 99;
  std::vector<std::string> stops;
  stops.reserve(100);
  for (int k = 1; k <= 100; ++k) {
    std::string stop = prefix + (k == 1 ? lowDigits : k == 100 ? highDigits : TextOf(from + (k - 1) * step));
    // A shared part of more than 11 characters plus four digits would exceed the key's width.
    stops.push_back(stop.substr(0, Width));
  }
  return stops;
}
