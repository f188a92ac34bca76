/*
 * Turns values into display text and reads typed text back, both steered by a short picture
 * string. Format and Deformat parse the picture into a small struct and branch on its kind, so
 * both directions share one reading of the grammar, and a picture that does not parse is treated
 * as plain text. Number and pattern output take their rounded, unsigned digits from one routine
 * and place the sign themselves. Date and time patterns are split by one tokenizer, whose tokens
 * drive both the writing of dates and times and the reading of dates.
 */
#include "platform/core/Picture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/os/Locale.h"

namespace rt {

namespace {

// FormatDate indexes this with month - 1 and MonthOfName returns the index + 1, so the order is
// fixed. The first three letters differ from month to month, which is why three are enough to read
// a name.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed directly with the result of Weekday, so the order must match its numbering.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kLongDatePattern = "MMMM d, yyyy";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Adding 32 maps ASCII capitals to small letters; other bytes, such as those of multi-byte
// characters, pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// ---- the picture itself ----------------------------------------------------------------------

struct Picture {
  enum class Kind { Plain, String, Number, Date, Time, Pattern } kind = Kind::Plain;
  int width = 0;      // @s: most bytes; @n: most characters (0: no limit)
  int decimals = 0;   // @n
  // For 'n' pictures the "_" of the grammar is stored here as a blank, so FormatNumber can use the
  // field as the padding character itself.
  char fill = 0;      // @n: ' ', '0', '*' or 0 for none
  int style = 0;      // @d, @t
  bool blankZero = false;
  // A view into the text given to Parse, not a copy, so a Picture must not outlive that text.
  // Format and Deformat use it within the call that received the picture.
  std::string_view pattern;  // @p
};

// Reads decimal digits at s[i]; false when there are none (or too many to mean anything).
bool ReadCount(std::string_view s, std::size_t& i, int& out) {
  std::size_t start = i;
  int v = 0;
  while (i < s.size() && IsDigit(s[i])) {
    // A fifth digit makes the count invalid, which keeps v at 9999 or less and far from overflow.
    // In that case out is left as it was.
    if (i - start >= 4) return false;
    v = v * 10 + (s[i++] - '0');
  }
  out = v;
  return i > start;
}

// Reads the picture from left to right with i as the cursor. Each fixed-form kind must use up the
// whole text: anything left over returns a default Picture, whose kind is Plain. So "@n10.2" gives
// width 10 and 2 decimals, while "@n10x" formats as plain text.
Picture Parse(std::string_view text) {
  Picture p;
  std::string_view s = text;
  if (!s.empty() && s[0] == '@') s.remove_prefix(1);
  if (s.empty()) return p;
  const char letter = Lower(s[0]);
  std::size_t i = 1;
  // Takes the optional trailing "b" and reports whether the picture ends there. It has to run
  // last, since its result decides between the parsed picture and Plain.
  auto flagB = [&] {
    if (i < s.size() && Lower(s[i]) == 'b') { p.blankZero = true; ++i; }
    return i == s.size();
  };
  switch (letter) {
    case 's':
      p.kind = Picture::Kind::String;
      if (i < s.size() && !ReadCount(s, i, p.width)) return {};
      return i == s.size() ? p : Picture{};
    case 'n':
      p.kind = Picture::Kind::Number;
      if (i < s.size() && s[i] == '-') ++i;
      // The fill is looked for before the width, so a leading zero is a fill and not part of the
      // number: "@n010" is zero fill with width 10, and "@n10" is width 10 with no fill.
      if (i < s.size() && (s[i] == '_' || s[i] == '0' || s[i] == '*')) {
        p.fill = s[i] == '_' ? ' ' : s[i];
        ++i;
      }
      // The width is optional, as in "@n.2", so ReadCount is called only when a digit is there;
      // its failure then means too many digits.
      if (i < s.size() && IsDigit(s[i]) && !ReadCount(s, i, p.width)) return {};
      if (i < s.size() && s[i] == '.') {
        ++i;
        if (i < s.size() && IsDigit(s[i]) && (!ReadCount(s, i, p.decimals) || p.decimals > 15)) return {};
      }
      return flagB() ? p : Picture{};
    case 'd':
    case 't':
      p.kind = letter == 'd' ? Picture::Kind::Date : Picture::Kind::Time;
      // The styles used when no number follows. Neither is singled out later: Format gives 17 the
      // system's short date and 1 the "HH:mm" form, as it does for other styles it has no case
      // for.
      p.style = letter == 'd' ? 17 : 1;
      if (i < s.size() && IsDigit(s[i]) && !ReadCount(s, i, p.style)) return {};
      return flagB() ? p : Picture{};
    case 'p': {
      p.kind = Picture::Kind::Pattern;
      std::string_view rest = s.substr(1);
      // "b" counts as the blank flag only right after a closing "p", so a pattern whose own text
      // ends in "b" keeps it. The "b" goes first, which leaves the "p" at the end for the next
      // step: "<<#pb" becomes "<<#p" and then "<<#".
      if (!rest.empty() && Lower(rest.back()) == 'b' && rest.size() >= 2 && Lower(rest[rest.size() - 2]) == 'p') {
        p.blankZero = true;
        rest.remove_suffix(1);
      }
      if (!rest.empty() && Lower(rest.back()) == 'p') rest.remove_suffix(1);
      p.pattern = rest;
      return p;
    }
    default:
      return p;
  }
}

// ---- numbers ---------------------------------------------------------------------------------

// The digits of |value| with `decimals` decimals, rounded half away from zero; `negative` tells
// whether a non-zero result had a minus sign.
std::string Magnitude(const Value& v, int decimals, bool& negative, bool& zero) {
  // Integers without decimals skip the floating-point path, which could not hold every 64-bit
  // value exactly.
  if (v.kind() == Value::Kind::Integer && decimals == 0) {
    const std::int64_t i = v.ToInteger();
    negative = i < 0;
    zero = i == 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit
    // integer, whose positive counterpart does not fit the signed type.
    const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    return std::to_string(m);
  }
  const double r = v.ToReal();
  // Infinities and NaN have no digits to show, so they are reported as zero and follow the
  // blank-when-zero rule.
  if (!std::isfinite(r)) {
    negative = false;
    zero = true;
    return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
  }
  // Rounding the absolute value makes halves go away from zero for both signs. The result counts
  // units of the last decimal: 12.345 with 1 decimal becomes 123, later written as "12.3".
  const double scaled = std::round(std::fabs(r) * std::pow(10.0, decimals));
  std::string digits;
  // Below 9e18 the value fits a 64-bit integer and the cast is defined; larger ones are printed as
  // a double. The largest finite double has 309 digits before the point, well within the buffer.
  if (scaled < 9e18) {
    digits = std::to_string(static_cast<std::uint64_t>(scaled));
  } else {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", scaled);
    digits = buf;
  }
  // Zero is judged after rounding, so -0.004 with 2 decimals is zero, loses its minus sign and can
  // be blanked.
  zero = digits == "0";
  negative = r < 0 && !zero;
  if (decimals == 0) return digits;
  const auto d = static_cast<std::size_t>(decimals);
  // Leading zeros guarantee at least one digit before the point: 0.05 with 2 decimals arrives as
  // "5", is padded to "005" and comes out as "0.05".
  const std::string padded = digits.size() <= d ? std::string(d + 1 - digits.size(), '0') + digits : digits;
  const std::size_t point = padded.size() - d;
  std::string out;
  out.reserve(padded.size() + 1);
  out.append(padded, 0, point).append(1, '.').append(padded, point, d);
  return out;
}

// Fits the signed digits into the picture's width. The sign and the point count towards the width,
// and a number that is too long is replaced by "#" marks instead of being cut, since a cut number
// would read as a different value.
std::string FormatNumber(const Value& v, const Picture& p) {
  bool negative = false, zero = false;
  const std::string digits = Magnitude(v, p.decimals, negative, zero);
  if (zero && p.blankZero) return "";
  std::string body;
  body.reserve(digits.size() + 1);
  body.append(negative ? "-" : "").append(digits);
  const auto width = static_cast<std::size_t>(p.width);
  if (width == 0) return body;
  if (body.size() > width) return std::string(width, '#');
  if (p.fill == 0) return body;
  std::string out;
  out.reserve(width);
  // Zeros go between the sign and the digits, so -42 under "@n05" is "-0042". Blanks and asterisks
  // go before the sign instead, giving "**-42" under "@n*5".
  if (p.fill == '0') out.append(negative ? "-" : "").append(width - body.size(), '0').append(digits);
  else out.append(width - body.size(), p.fill).append(body);
  return out;
}

// Undoes what FormatNumber may add and accepts a sign on either side, so "**-42", "- 42" and "42-"
// all give -42. The picture's width and decimals play no part. Any other character, including a
// thousands separator, makes the result 0.
Value DeformatNumber(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '*')) s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  } else if (!s.empty() && s.back() == '-') {
    negative = true;
    s.remove_suffix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  }
  bool point = false, any = false;
  for (char c : s) {
    if (IsDigit(c)) any = true;
    else if (c == '.' && !point) point = true;
    else return Value(0);
  }
  // Catches empty text and a lone sign or point before the conversions below; std::stoll would
  // throw on text without digits.
  if (!any) return Value(0);
  const std::string digits(s);
  // Eighteen digits always fit a signed 64-bit integer, so std::stoll cannot go out of range.
  // Longer numbers and those with a point become reals.
  if (!point && digits.size() <= 18) {
    const std::int64_t i = std::stoll(digits);
    return Value(negative ? -i : i);
  }
  const double r = std::strtod(digits.c_str(), nullptr);
  return Value(negative ? -r : r);
}

// ---- pattern pictures ------------------------------------------------------------------------

bool IsDigitSlot(char c) { return c == '<' || c == '#'; }

// Fills the slots of the pattern from right to left with the digits of the value rounded to a
// whole number. Under "<<#", 7 gives "  7" and -7 gives " -7". A minus sign needs a free "<" slot
// left of the digits, because a "#" slot must show a digit.
std::string FormatPattern(const Value& v, const Picture& p) {
  bool negative = false, zero = false;
  const std::string digits = Magnitude(v, 0, negative, zero);
  if (zero && p.blankZero) return "";
  std::string out(p.pattern);
  std::size_t next = digits.size();  // digits are placed from the right
  bool signPlaced = !negative;
  // Decrementing inside the test lets the unsigned index reach 0 and stop without wrapping below
  // it.
  for (std::size_t k = out.size(); k-- > 0;) {
    if (!IsDigitSlot(out[k])) continue;
    if (next > 0) {
      out[k] = digits[--next];
    } else if (!signPlaced && out[k] == '<') {
      out[k] = '-';
      signPlaced = true;
    } else {
      out[k] = out[k] == '#' ? '0' : ' ';
    }
  }
  // Digits left over or a sign without a slot mean that the value does not fit: 1234 under "<<#"
  // gives "###". The slots are looked up in the original pattern because those in out are already
  // overwritten.
  if (next > 0 || !signPlaced) {
    for (std::size_t k = 0; k < out.size(); ++k)
      if (IsDigitSlot(p.pattern[k])) out[k] = '#';
  }
  return out;
}

// The digits of the text, in order, as one number. A "-" just before the first digit is a sign
// unless the pattern itself shows a "-".
Value DeformatPattern(std::string_view text, std::string_view pattern) {
  std::int64_t v = 0;
  bool negative = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i])) continue;
    if (!any) negative = i > 0 && text[i - 1] == '-' && pattern.find('-') == std::string_view::npos;
    // Checked before multiplying, so that v * 10 plus any digit stays within 64 bits. A longer run
    // of digits gives 0.
    if (v > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return Value(0);
    v = v * 10 + (text[i] - '0');
    any = true;
  }
  return Value(negative ? -v : v);
}

// ---- date and time patterns ------------------------------------------------------------------

struct Token {
  char letter = 0;        // d M y g h H m s t, or 0 for literal text
  int count = 0;          // how many times the letter repeats
  std::string literal;
};

// Splits a pattern into runs of one pattern letter and stretches of literal text. "MMMM d, yyyy"
// becomes M x4, " ", d x1, ", ", y x4. Neighbouring literal characters, quoted or not, join into
// one token, which DeformatDate relies on to match them as a whole.
std::vector<Token> Tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  auto literal = [&](char c) {
    if (tokens.empty() || tokens.back().letter != 0) tokens.push_back(Token{});
    tokens.back().literal += c;
  };
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      ++i;
      // Two quotes outside quoted text stand for one quote character and do not open a quoted
      // stretch.
      if (i < pattern.size() && pattern[i] == '\'') { literal('\''); ++i; continue; }
      // Inside quotes a doubled quote is one quote character, so 'o''clock' yields o'clock. A
      // missing closing quote makes the rest of the pattern literal.
      while (i < pattern.size()) {
        if (pattern[i] == '\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == '\'') { literal('\''); i += 2; continue; }
          ++i;
          break;
        }
        literal(pattern[i++]);
      }
      continue;
    }
    if (c == 'd' || c == 'M' || c == 'y' || c == 'g' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't') {
      std::size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      tokens.push_back(Token{c, static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    literal(c);
    ++i;
  }
  return tokens;
}

// The last day the date engine knows: 9999-12-31.
int LastDay() {
  // Computed on the first call and kept, as the date never changes.
  static const int last = DayNumber(9999, 12, 31);
  return last;
}

bool IsSeparator(char c) { return !IsDigit(c) && !IsLetter(c); }

// Reads 1..maxDigits digits at text[i].
bool ReadNumber(std::string_view text, std::size_t& i, int maxDigits, int& out, int* digitsRead = nullptr) {
  std::size_t start = i;
  int v = 0;
  while (i < text.size() && IsDigit(text[i]) && static_cast<int>(i - start) < maxDigits) v = v * 10 + (text[i++] - '0');
  if (digitsRead) *digitsRead = static_cast<int>(i - start);
  out = v;
  return i > start;
}

std::string_view ReadWord(std::string_view text, std::size_t& i) {
  std::size_t start = i;
  while (i < text.size() && IsLetter(text[i])) ++i;
  return text.substr(start, i - start);
}

// A month's number from its name or any prefix of at least three letters; 0 when none.
int MonthOfName(std::string_view word) {
  if (word.size() < 3) return 0;
  for (int m = 0; m < 12; ++m) {
    std::string_view name = kMonths[m];
    // A word longer than the name cannot match, so "sept" reads as 9 but "septem1" does not get
    // here whole, as ReadWord stops at the digit.
    if (word.size() <= name.size() && SameNoCase(name.substr(0, word.size()), word)) return m + 1;
  }
  return 0;
}

bool StartsNoCase(std::string_view text, std::size_t i, std::string_view word) {
  // Needs i to be at most text.size(), as the unsigned subtraction would wrap otherwise.
  return text.size() - i >= word.size() && SameNoCase(text.substr(i, word.size()), word);
}

}  // namespace

std::string FormatDate(int dayNumber, std::string_view pattern) {
  // The range test comes first so that CivilOf and the name tables are used just for days inside
  // the calendar.
  if (dayNumber < DayNumber(1801, 1, 1) || dayNumber > LastDay()) return "";
  const CivilDate c = CivilOf(dayNumber);
  std::string out;
  for (const Token& t : Tokenize(pattern)) {
    switch (t.letter) {
      case 'd':
        if (t.count == 1) out += std::to_string(c.day);
        else if (t.count == 2) out += TwoDigits(c.day);
        else if (t.count == 3) out += std::string_view(kDays[Weekday(dayNumber)]).substr(0, 3);
        else out += kDays[Weekday(dayNumber)];
        break;
      case 'M':
        if (t.count == 1) out += std::to_string(c.month);
        else if (t.count == 2) out += TwoDigits(c.month);
        else if (t.count == 3) out += std::string_view(kMonths[c.month - 1]).substr(0, 3);
        else out += kMonths[c.month - 1];
        break;
      case 'y':
        // The bare form drops the leading zero of the century's year: 2005 is "5" under "y" and
        // "05" under "yy". Three or more letters give the whole year.
        if (t.count == 1) out += std::to_string(c.year % 100);
        else if (t.count == 2) out += TwoDigits(c.year % 100);
        else out += std::to_string(c.year);
        break;
      case 'g': break;  // era: none in the Gregorian calendar as used here
      case 0: out += t.literal; break;
      // A time letter has no meaning in a date and is written out as it stands, repeated as often
      // as in the pattern.
      default: out += std::string(static_cast<std::size_t>(t.count), t.letter); break;
    }
  }
  return out;
}

std::string FormatTime(int hundredths, std::string_view pattern) {
  if (hundredths < 0 || hundredths >= HundredthsPerDay) return "";
  // Fractions of a second are dropped, not rounded, so the last moments of a day cannot turn into
  // 24:00.
  const int seconds = hundredths / 100;
  const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  // Hours 0 and 12 both show as 12 on the twelve-hour clock; 17 shows as 5.
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  std::string out;
  for (const Token& t : Tokenize(pattern)) {
    switch (t.letter) {
      case 'h': out += t.count == 1 ? std::to_string(h12) : TwoDigits(h12); break;
      case 'H': out += t.count == 1 ? std::to_string(h) : TwoDigits(h); break;
      case 'm': out += t.count == 1 ? std::to_string(m) : TwoDigits(m); break;
      case 's': out += t.count == 1 ? std::to_string(s) : TwoDigits(s); break;
      case 't': out += t.count == 1 ? (h < 12 ? "A" : "P") : (h < 12 ? "AM" : "PM"); break;
      case 0: out += t.literal; break;
      default: out += std::string(static_cast<std::size_t>(t.count), t.letter); break;
    }
  }
  return out;
}

// Walks the text with i while the pattern's tokens say what to expect next. The date needs a day,
// a month and a year: a part that the pattern lacks stays at -1 and the result is 0. Text left
// over after the last token also gives 0.
int DeformatDate(std::string_view text, std::string_view pattern) {
  int year = -1, month = -1, day = -1;
  std::size_t i = 0;
  auto skipSeparators = [&] {
    while (i < text.size() && IsSeparator(text[i])) ++i;
  };
  for (const Token& t : Tokenize(pattern)) {
    switch (t.letter) {
      case 0: {
        // The literal as it stands, or else any separators and the literal's word ("de", "of")
        // when the text has it.
        if (StartsNoCase(text, i, t.literal)) {
          i += t.literal.size();
          break;
        }
        // Under "M/d/yyyy" the "/" does not match the "-" of "12-5-2026", so separators of any
        // kind are skipped. The literal's word is optional: a text without it still reads.
        skipSeparators();
        std::string_view word = t.literal;
        while (!word.empty() && IsSeparator(word.front())) word.remove_prefix(1);
        while (!word.empty() && IsSeparator(word.back())) word.remove_suffix(1);
        if (!word.empty() && StartsNoCase(text, i, word)) i += word.size();
        break;
      }
      case 'd':
        skipSeparators();
        if (t.count >= 3) ReadWord(text, i);  // a day name says nothing the date does not
        else if (!ReadNumber(text, i, 2, day)) return 0;
        break;
      case 'M':
        skipSeparators();
        // Digits are accepted even where the pattern asks for a month name, so "12 16 2026" reads
        // under "MMMM d, yyyy".
        if (i < text.size() && IsDigit(text[i])) {
          if (!ReadNumber(text, i, 2, month)) return 0;
        } else if (t.count >= 3) {
          month = MonthOfName(ReadWord(text, i));
          if (month == 0) return 0;
        } else {
          return 0;
        }
        break;
      case 'y': {
        skipSeparators();
        int digits = 0;
        if (!ReadNumber(text, i, 4, year, &digits)) return 0;
        // The number of digits typed decides, not the value: "49" becomes 2049 and "50" becomes
        // 1950, while "0049" stays year 49.
        if (digits <= 2) year += year < 50 ? 2000 : 1900;
        break;
      }
      case 'g':
        skipSeparators();
        ReadWord(text, i);
        break;
      default:
        break;  // a time letter in a date pattern: nothing to read
    }
  }
  skipSeparators();
  if (i != text.size() || year < 0 || month < 0 || day < 0) return 0;
  // Day and month ranges are not tested here; the numbers go to DayNumber as read.
  return DayNumber(year, month, day);
}

// Reads an optional designator, up to three numbers and, if none came first, a designator after
// them. "5:05PM" gives 5, 5 and PM, so hour 17 and (17 * 60 + 5) * 60 * 100 = 6150000.
int DeformatTime(std::string_view text) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  // "AM", "a.m.", "P" and the like, before or after the numbers: 1 AM, 2 PM, 0 none.
  auto readDesignator = [&] {
    if (i >= text.size() || (Lower(text[i]) != 'a' && Lower(text[i]) != 'p')) return 0;
    const int d = Lower(text[i++]) == 'a' ? 1 : 2;
    if (i < text.size() && text[i] == '.') ++i;
    if (i < text.size() && Lower(text[i]) == 'm') ++i;
    if (i < text.size() && text[i] == '.') ++i;
    skipBlanks();
    return d;
  };
  skipBlanks();
  int designator = readDesignator();
  int parts[3] = {0, 0, 0};
  for (int count = 0; count < 3; ++count) {
    if (!ReadNumber(text, i, 2, parts[count])) return 0;
    // A separator is taken only when a digit follows it; otherwise it stays in the text and the
    // check for leftovers rejects it.
    if (i + 1 < text.size() && (text[i] == ':' || text[i] == '.') && IsDigit(text[i + 1])) ++i;
    else break;
  }
  skipBlanks();
  if (designator == 0) designator = readDesignator();
  if (i != text.size()) return 0;
  int h = parts[0];
  const int m = parts[1], s = parts[2];
  if (m > 59 || s > 59) return 0;
  if (designator != 0) {
    if (h < 1 || h > 12) return 0;
    // The remainder turns 12 into 0 before the afternoon's 12 hours are added, so 12 AM is hour 0
    // and 12 PM is hour 12.
    h = h % 12 + (designator == 2 ? 12 : 0);
  } else if (h > 23) {
    return 0;
  }
  return ((h * 60 + m) * 60 + s) * 100;
}

// Parses the picture on each call and hands the value to the formatter for its kind. Dates and
// times are range-checked as 64-bit numbers before the cast to int, so a huge value shows blank
// and cannot wrap into a valid day or time.
std::string Format(const Value& value, std::string_view picture) {
  const Picture p = Parse(picture);
  switch (p.kind) {
    case Picture::Kind::Plain: return value.ToText();
    case Picture::Kind::String: {
      std::string s = value.ToText();
      if (p.width > 0) s.resize(CutPoint(s, static_cast<std::size_t>(p.width)));
      return s;
    }
    case Picture::Kind::Number: return FormatNumber(value, p);
    case Picture::Kind::Pattern: return FormatPattern(value, p);
    case Picture::Kind::Date: {
      const std::int64_t day = value.ToInteger();
      // Day 0 is blank with or without the "b" flag, so blankZero is not consulted for dates.
      if (day <= 0 || day > LastDay()) return "";
      return FormatDate(static_cast<int>(day), p.style == 4 ? std::string(kLongDatePattern) : os::ShortDatePattern());
    }
    case Picture::Kind::Time: {
      const std::int64_t t = value.ToInteger();
      if (t < 0 || t >= HundredthsPerDay || (t == 0 && p.blankZero)) return "";
      const std::string pattern = p.style == 3 ? "h:mmtt" : p.style == 7 ? os::ShortTimePattern() : "HH:mm";
      return FormatTime(static_cast<int>(t), pattern);
    }
  }
  return value.ToText();
}

// Mirrors Format kind by kind, but numbers and times are read without looking at the picture's
// details: "5:05PM" also reads under "@t1". Dates do need the same pattern as in Format, since it
// settles the order of day and month.
Value Deformat(std::string_view text, std::string_view picture) {
  const Picture p = Parse(picture);
  switch (p.kind) {
    case Picture::Kind::Plain: return Value(text);
    case Picture::Kind::String:
      return Value(p.width > 0 ? text.substr(0, CutPoint(text, static_cast<std::size_t>(p.width))) : text);
    case Picture::Kind::Number: return DeformatNumber(text);
    case Picture::Kind::Pattern: return DeformatPattern(text, p.pattern);
    case Picture::Kind::Date:
      return Value(DeformatDate(text, p.style == 4 ? std::string(kLongDatePattern) : os::ShortDatePattern()));
    case Picture::Kind::Time: return Value(DeformatTime(text));
  }
  return Value(text);
}

}  // namespace rt
