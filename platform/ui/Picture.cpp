#include "platform/ui/Picture.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Text.h"

namespace rt {

namespace {

const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The picture's letter after "@" (lower case) and the rest.
char KindOf(std::string_view picture) {
  if (picture.size() < 2 || picture[0] != '@') return 0;
  return Lower(picture[1]);
}

bool EndsWithBlankFlag(std::string_view picture) {
  return !picture.empty() && Lower(picture.back()) == 'b';
}

int NumberAfter(std::string_view s) {
  int n = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string FormatNumber(const Value& v, std::string_view picture) {
  // @n[-_ ]digits[.decimals][b]; a comma in the picture groups thousands.
  std::string_view body = picture.substr(2);
  bool blankZero = EndsWithBlankFlag(body);
  if (blankZero) body.remove_suffix(1);
  bool grouping = body.find(',') != std::string_view::npos;
  int decimals = 0;
  if (auto dot = body.find('.'); dot != std::string_view::npos) decimals = NumberAfter(body.substr(dot + 1));
  double x = v.ToReal();
  if (blankZero && x == 0) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(x));
  std::string digits = buf;
  std::string intPart = digits.substr(0, digits.find('.'));
  std::string frac = decimals > 0 ? digits.substr(digits.find('.')) : "";
  if (grouping) {
    std::string g;
    for (std::size_t i = 0; i < intPart.size(); ++i) {
      if (i > 0 && (intPart.size() - i) % 3 == 0) g += ',';
      g += intPart[i];
    }
    intPart = g;
  }
  return (x < 0 ? "-" : "") + intPart + frac;
}

std::string FormatDate(const Value& v, std::string_view picture) {
  std::string_view body = picture.substr(2);
  bool blankZero = EndsWithBlankFlag(body);
  int day = static_cast<int>(v.ToInteger());
  if (day <= 0) return blankZero ? "" : "";
  CivilDate c = CivilOf(day);
  int form = NumberAfter(body);
  char buf[64];
  switch (form) {
    case 1: std::snprintf(buf, sizeof buf, "%2d/%02d/%02d", c.month, c.day, c.year % 100); break;
    case 3: std::snprintf(buf, sizeof buf, "%s %d, %04d", std::string(MonthNames[c.month - 1]).substr(0, 3).c_str(), c.day, c.year); break;
    case 4: std::snprintf(buf, sizeof buf, "%s %d, %04d", MonthNames[c.month - 1], c.day, c.year); break;
    case 5: std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", c.day, c.month, c.year % 100); break;
    case 6: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.day, c.month, c.year); break;
    case 10: std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", c.year, c.month, c.day); break;
    case 12: std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year, c.month, c.day); break;
    default: std::snprintf(buf, sizeof buf, "%d/%d/%04d", c.month, c.day, c.year); break;  // 2, 17: the short date
  }
  return buf;
}

std::string FormatTime(const Value& v, std::string_view picture) {
  std::string_view body = picture.substr(2);
  bool blankZero = EndsWithBlankFlag(body);
  long t = static_cast<long>(v.ToInteger());
  if (t <= 0 && blankZero) return "";
  if (t < 0) t = 0;
  int h = static_cast<int>(t / 360000), m = static_cast<int>(t / 6000 % 60), s = static_cast<int>(t / 100 % 60);
  int form = NumberAfter(body);
  char buf[32];
  switch (form) {
    case 3: std::snprintf(buf, sizeof buf, "%d:%02d%s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM"); break;
    case 4:
    case 8: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s); break;
    default: std::snprintf(buf, sizeof buf, "%02d:%02d", h, m); break;  // 1, 7: hh:mm
  }
  return buf;
}

// "@p<<# daysp": '<' and '#' stand for digits (a '<' shows a blank for a leading zero), the rest is
// shown as written.
std::string FormatPattern(const Value& v, std::string_view picture) {
  std::string_view body = picture.substr(2);
  if (!body.empty() && Lower(body.back()) == 'p') body.remove_suffix(1);
  bool blankZero = EndsWithBlankFlag(picture) && Lower(picture[picture.size() - 2]) == 'p';
  long long n = std::llabs(v.ToInteger());
  if (blankZero && n == 0) return "";
  int slots = 0;
  for (char c : body) slots += (c == '<' || c == '#');
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < slots) digits.insert(0, static_cast<std::size_t>(slots) - digits.size(), '0');
  std::string out;
  std::size_t di = digits.size() - static_cast<std::size_t>(slots);
  bool leading = true;
  for (char c : body) {
    if (c == '<' || c == '#') {
      char d = digits[di++];
      if (c == '<' && leading && d == '0') {
        out += ' ';
      } else {
        leading = false;
        out += d;
      }
    } else {
      out += c;
    }
  }
  return out;
}

Value ParseNumber(std::string_view text) {
  std::string clean;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') clean += c;
  if (clean.empty()) return Value(0);
  if (clean.find('.') != std::string::npos) return Value(std::strtod(clean.c_str(), nullptr));
  return Value(static_cast<std::int64_t>(std::strtoll(clean.c_str(), nullptr, 10)));
}

Value ParseDate(std::string_view text, std::string_view picture) {
  std::vector<int> parts;
  int cur = -1;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
    } else if (cur >= 0) {
      parts.push_back(cur);
      cur = -1;
    }
  }
  if (cur >= 0) parts.push_back(cur);
  if (parts.size() != 3) return Value(0);
  int form = NumberAfter(picture.substr(2));
  int y, m, d;
  if (form == 5 || form == 6) { d = parts[0]; m = parts[1]; y = parts[2]; }
  else if (form == 10 || form == 12) { y = parts[0]; m = parts[1]; d = parts[2]; }
  else { m = parts[0]; d = parts[1]; y = parts[2]; }
  if (y < 100) y += y < 50 ? 2000 : 1900;
  return Value(DayNumber(y, m, d));
}

Value ParseTime(std::string_view text) {
  std::vector<int> parts;
  int cur = -1;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
    } else if (cur >= 0) {
      parts.push_back(cur);
      cur = -1;
    }
  }
  if (cur >= 0) parts.push_back(cur);
  if (parts.empty()) return Value(0);
  int h = parts[0], m = parts.size() > 1 ? parts[1] : 0, s = parts.size() > 2 ? parts[2] : 0;
  std::string upper = Upper(text);
  if (upper.find("PM") != std::string::npos && h < 12) h += 12;
  if (upper.find("AM") != std::string::npos && h == 12) h = 0;
  return Value((h * 3600 + m * 60 + s) * 100);
}

}  // namespace

bool IsNumericPicture(std::string_view picture) {
  char k = KindOf(picture);
  return k == 'n' || k == 'd' || k == 't' || k == 'p' || k == 'e';
}

std::string FormatPicture(const Value& v, std::string_view picture) {
  switch (KindOf(picture)) {
    case 'n': return FormatNumber(v, picture);
    case 'd': return FormatDate(v, picture);
    case 't': return FormatTime(v, picture);
    case 'p': return FormatPattern(v, picture);
    case 's': {
      std::string s = v.ToText();
      int width = NumberAfter(picture.substr(2));
      if (width > 0 && s.size() > static_cast<std::size_t>(width)) s.resize(CutPoint(s, static_cast<std::size_t>(width)));
      return std::string(Clip(s));
    }
    default: return std::string(Clip(v.ToText()));
  }
}

Value DeformatPicture(std::string_view text, std::string_view picture, FieldType type) {
  Value v;
  switch (KindOf(picture)) {
    case 'n':
    case 'p': v = ParseNumber(text); break;
    case 'd': v = ParseDate(text, picture); break;
    case 't': v = ParseTime(text); break;
    default: v = Value(std::string(text)); break;
  }
  switch (type) {
    case FieldType::String:
    case FieldType::CString:
    case FieldType::Group: return Value(v.ToText());
    case FieldType::Real: return Value(v.ToReal());
    default: return v.IsText() ? Value(v.ToInteger()) : v;
  }
}

}  // namespace rt
