/*
 * Converts a variant of integer, real or text between its three forms. Text becomes a number
 * through one prefix parser, and reals become integers through one saturating cast, so no
 * conversion fails: unusable input gives 0.
 */
#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/Secret.h"
#include "platform/core/Text.h"

namespace rt {

namespace {

// Parses the longest numeric prefix after leading blanks: sign, digits, one point, digits.
double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // Gathers only the accepted characters, so strtod never sees exponents, hex or "inf": "-3.5.2"
  // stops at the second point and gives -3.5, "1e5" gives 1.
  std::string digits;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits += s[i++];
  bool point = false, any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') { digits += c; any = true; }
    else if (c == '.' && !point) { digits += c; point = true; }
    else break;
  }
  // A lone sign or point counts as no number.
  if (!any) return 0.0;
  return std::strtod(digits.c_str(), nullptr);
}

std::int64_t Truncate(double r) {
  if (std::isnan(r)) return 0;
  // Casting a double outside the 64-bit range is undefined, so values from 9.2e18, just below
  // 2^63, go to the limit.
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::int64_t Value::ToInteger() const {
  switch (kind()) {
    case Kind::Integer: return std::get<std::int64_t>(v_);
    case Kind::Real: return Truncate(std::get<double>(v_));
    case Kind::Text: return Truncate(LeadingNumber(std::get<std::string>(v_)));
  }
  return 0;
}

double Value::ToReal() const {
  switch (kind()) {
    case Kind::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::Real: return std::get<double>(v_);
    case Kind::Text: return LeadingNumber(std::get<std::string>(v_));
  }
  return 0;
}

std::string Value::ToText() const {
  switch (kind()) {
    case Kind::Integer: return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Real: {
      double r = std::get<double>(v_);
      // Whole values below 1e15 print as plain digits, 12.0 as "12"; %.15g would turn 1e15 into
      // "1e+15". Infinities and NaN fail this test and go to snprintf.
      if (r == std::floor(r) && std::fabs(r) < 1e15) return std::to_string(Truncate(r));
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.15g", r);
      return buf;
    }
    case Kind::Text: return std::get<std::string>(v_);
  }
  return {};
}

bool Value::IsTrue() const {
  switch (kind()) {
    case Kind::Integer: return std::get<std::int64_t>(v_) != 0;
    case Kind::Real: return std::get<double>(v_) != 0.0;
    case Kind::Text: return !IsBlank(std::get<std::string>(v_));
  }
  return false;
}

bool Value::LooksNumeric(std::string_view text) {
  text = Clip(text);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits = true;
    else if (text[i] == '.' && !point) point = true;
    else return false;
  }
  // "5." and ".5" pass, "-" and "" do not; "12ab" has failed above, though ToInteger reads it as
  // 12.
  return digits;
}

void Value::Wipe() {
  // Must come before the assignment, which destroys the string and frees its buffer as it stands.
  if (auto* text = std::get_if<std::string>(&v_)) WipeText(*text);
  v_ = std::int64_t{0};
}

}  // namespace rt
