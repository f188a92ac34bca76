#pragma once
// Display pictures: how a value is shown in a control, a list column or a message, and how a
// typed text is read back. The leading "@" is optional and letters are read without regard to
// case ("@S80" is "@s80"). docs/core.md has the full grammar; in short:
//
//   @s<N>          text, cut at N bytes without splitting a character ("@s" alone: not cut)
//   @n[-][f][W][.[D]][b]
//                  number: at most W characters ("#" x W when it does not fit), D decimals
//                  (rounded half away from zero), f pads to W with "_" blanks, "0" zeros or
//                  "*" asterisks (no f: not padded), b blank when zero; a negative number always
//                  shows its "-" ("-" in the picture is accepted and changes nothing)
//   @d17[b]        the system's short date (the user's locale on Windows)
//   @d4[b]         long date, month name first: "December 16, 2026"
//                  Every date picture shows day 0 (no date) and days outside the calendar blank.
//   @t1[b] @t      "17:05"; @t3 "5:05PM"; @t7 the system's short time; b blank at midnight
//   @p<pattern>p[b] digits into a pattern: "<" a digit or a blank for a leading zero, "#" a
//                  digit, anything else as it stands: "@p<<# daysp" shows 7 as "  7 days"
//
// A text that is not a picture formats a value as its plain text. Deformat never fails: a text
// that does not read under the picture gives 0 (numbers, dates, times) or the text cut to size.

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace rt {

std::string Format(const Value& value, std::string_view picture);

// Dates and times give their day number and hundredths since midnight, numbers an integer or
// (when the text has a fraction) a real, texts a text.
Value Deformat(std::string_view text, std::string_view picture);

// The date and time engines behind @d and @t, over patterns of the Windows kind:
//   d dd ddd dddd   day, two-digit day, "Wed", "Wednesday"
//   M MM MMM MMMM   month, two-digit month, "Dec", "December"
//   y yy yyyy       year of the century, two digits, the whole year
//   h hh H HH       hour 1-12 and 00-23, bare and with two digits
//   m mm s ss       minutes, seconds
//   t tt            "A"/"P", "AM"/"PM"
//   'text'          literal text ('' is a quote); every other character stands as it is
// Names are English. FormatDate gives "" for day numbers outside 1801-01-01 .. 9999-12-31.
std::string FormatDate(int dayNumber, std::string_view pattern);
std::string FormatTime(int hundredths, std::string_view pattern);

// Reads a date in the order the pattern gives its day, month and year, with any separators
// (so "12-5-2026" reads under "M/d/yyyy"). Two-digit years are 1950-2049; month names and
// their first three letters are read for MMM/MMMM. 0 when the text is no valid date.
int DeformatDate(std::string_view text, std::string_view pattern);
// Reads "17:05", "5:05PM", "5:05:30 pm", "5 pm" in any locale's order of hours, minutes and
// seconds. 0 when the text is no valid time (and for midnight).
int DeformatTime(std::string_view text);

}  // namespace rt
