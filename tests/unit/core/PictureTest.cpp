/*
 * Checks how picture strings turn values into text and text back into values, for numbers,
 * patterns, texts, dates and times. Most tests run a table of cases through one conversion and
 * name the picture or text that fails. Others send a value out and back through the same pattern,
 * which must return the value unchanged. Dates are day numbers and times are hundredths of a
 * second since midnight, so both travel as plain integers. Where the system's locale decides the
 * format, the expected text is built from the locale's own pattern.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/core/Date.h"
#include "platform/core/Picture.h"
#include "platform/os/Locale.h"

namespace {

// Hundredths of a second since midnight: Hms(17, 5) is 1025 minutes, 61500 seconds, 6150000.
constexpr int Hms(int h, int m, int s = 0) { return ((h * 60 + m) * 60 + s) * 100; }

TEST(Picture, FormatsValues) {
  struct Case { rt::Value value; const char* picture; const char* expected; };
  // A minus sign takes one of the picture's places: -5 in "@n03" is "-05", and -123 overflows the
  // three places of "<<#". Overflow shows as "#" rather than as cut digits. Halves round away from
  // zero (2.5 to 3, -2.5 to -3), and -0.004 rounded to zero loses its sign. A text cut at five
  // bytes leaves out a two-byte character that would be split.
  const Case cases[] = {
      // numbers: width, fill, decimals, blank when zero, overflow
      {5, "@n3", "5"},
      {5, "@n_3", "  5"},
      {5, "@n03", "005"},
      {5, "@n*3", "**5"},
      {-5, "@n03", "-05"},
      {-5, "@n_3", " -5"},
      {-5, "@n-14", "-5"},
      {1440, "@n4", "1440"},
      {14400, "@n4", "####"},
      {0, "@n_3b", ""},
      {7, "@n_3b", "  7"},
      {7, "@n1.", "7"},
      {12, "@N2", "12"},
      {rt::Value("42"), "@n_4", "  42"},
      {3.14159, "@n7.2", "3.14"},
      {1234.5, "@n_9.2", "  1234.50"},
      {2.5, "@n1", "3"},
      {-2.5, "@n2", "-3"},
      {0.004, "@n.2b", ""},
      {-0.004, "@n.2", "0.00"},
      {rt::Value(std::numeric_limits<std::int64_t>::min()), "@n", "-9223372036854775808"},
      // patterns
      {7, "@p<<# daysp", "  7 days"},
      {30, "@p<<# daysp", " 30 days"},
      {0, "@p<<# daysp", "  0 days"},
      {-5, "@p<<# daysp", " -5 days"},
      {1234, "@p<<# daysp", "### days"},
      {-123, "@p<<# daysp", "### days"},
      {0, "@p<<#pb", ""},
      {5, "@P##:##P", "00:05"},
      // texts
      {rt::Value("Hello World"), "@s5", "Hello"},
      {rt::Value("abcd\xC3\xA9"), "@s5", "abcd"},
      {rt::Value("x"), "@S30", "x"},
      {1, "@s1", "1"},
      {rt::Value("abc"), "@s", "abc"},
      // dates: day 0 and days outside the calendar are blank
      {rt::DayNumber(2026, 12, 16), "@d4", "December 16, 2026"},
      {rt::DayNumber(1801, 1, 1), "d4", "January 1, 1801"},
      {0, "@d4", ""},
      {0, "@d17", ""},
      {0, "@d17b", ""},
      {3, "@d4", ""},
      {-1, "@d17", ""},
      // times
      {Hms(17, 5), "@t", "17:05"},
      {Hms(17, 5, 59), "@t1", "17:05"},
      {Hms(17, 5), "@T3", "5:05PM"},
      {Hms(0, 30), "@t1", "00:30"},
      {0, "@t3", "12:00AM"},
      {0, "@t3b", ""},
      {-1, "@t1", ""},
      {rt::HundredthsPerDay, "@t1", ""},
      // not pictures: the value as it stands
      {42, "", "42"},
      {rt::Value("abc"), "xyz", "abc"},
      {3.5, "@n3x", "3.5"},
      {3.5, "@q", "3.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::Format(c.value, c.picture), c.expected) << c.picture << " " << c.value.ToText();
}

TEST(Picture, DeformatsTexts) {
  struct Case { const char* text; const char* picture; rt::Value expected; };
  // The sign may stand before or after the digits, and fill characters and literal parts of a
  // pattern are passed over: "12-34" gives 1234. A number that cannot be read whole, such as
  // "1,440" or "1.2.3", gives 0 and not its first part. Unreadable dates and times give 0 too, so
  // for times the result alone does not tell a failure from midnight.
  const Case cases[] = {
      {"  42", "@n3", 42},
      {"-7", "@n3", -7},
      {"7-", "@n3", -7},
      {"- 5", "@n3", -5},
      {"+5", "@n3", 5},
      {"**12", "@n*4", 12},
      {"3.5", "@n3.1", 3.5},
      {"abc", "@n3", 0},
      {"", "@n3", 0},
      {"1,440", "@n4", 0},
      {"1.2.3", "@n4", 0},
      {" 30 days", "@p<<# daysp", 30},
      {"-5 days", "@p<<# daysp", -5},
      {"12-34", "@p##-##p", 1234},
      {"", "@p<<# daysp", 0},
      {"Hello World", "@s5", rt::Value("Hello")},
      {"abcd\xC3\xA9", "@s5", rt::Value("abcd")},
      {"December 16, 2026", "@d4", rt::DayNumber(2026, 12, 16)},
      {"dec 16 2026", "@d4", rt::DayNumber(2026, 12, 16)},
      {"", "@d17", 0},
      {"not a date", "@d17b", 0},
      {"5:05PM", "@t3", Hms(17, 5)},
      {"25:00", "@t1", 0},
      {"as typed", "", rt::Value("as typed")},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::Deformat(c.text, c.picture), c.expected) << c.picture << " " << c.text;
}

TEST(Picture, DatePatterns) {
  // One day has a two-digit day and month and the other single digits, so d against dd and M
  // against MM shows.
  const int wed = rt::DayNumber(2026, 12, 16), sat = rt::DayNumber(2001, 2, 3);
  struct Case { const char* pattern; const char* wednesday; const char* saturday; };
  // Text in single quotes is copied as it stands, and a doubled quote inside it is one quote. The
  // UTF-8 literals are split before digits because a hex escape would otherwise take the digits in
  // as well.
  const Case cases[] = {
      {"M/d/yyyy", "12/16/2026", "2/3/2001"},
      {"dd.MM.yyyy", "16.12.2026", "03.02.2001"},
      {"yyyy-MM-dd", "2026-12-16", "2001-02-03"},
      {"d/MM/yy", "16/12/26", "3/02/01"},
      {"dd-MMM-yy", "16-Dec-26", "03-Feb-01"},
      {"dddd, MMMM d, yyyy", "Wednesday, December 16, 2026", "Saturday, February 3, 2001"},
      {"ddd d 'de' MMMM yyyy", "Wed 16 de December 2026", "Sat 3 de February 2001"},
      {"yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'", "2026\xE5\xB9\xB4" "12\xE6\x9C\x88" "16\xE6\x97\xA5",
       "2001\xE5\xB9\xB4" "2\xE6\x9C\x88" "3\xE6\x97\xA5"},
      {"yyyyMMdd", "20261216", "20010203"},
      {"'It''s' d/M/yyyy", "It's 16/12/2026", "It's 3/2/2001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::FormatDate(wed, c.pattern), c.wednesday) << c.pattern;
    EXPECT_EQ(rt::FormatDate(sat, c.pattern), c.saturday) << c.pattern;
    // Reading back must also restore the century that "yy" leaves out: 26 becomes 2026 and 01
    // becomes 2001.
    EXPECT_EQ(rt::DeformatDate(c.wednesday, c.pattern), wed) << c.pattern;
    EXPECT_EQ(rt::DeformatDate(c.saturday, c.pattern), sat) << c.pattern;
  }
}

TEST(Picture, ReadsDatesLenientlyAndRejectsWhatIsNoDate) {
  struct Case { const char* text; const char* pattern; int y, m, d; };  // y 0: no valid date
  // Other separators and extra blanks are accepted, as is a month as a number or full name where
  // the pattern has MMM. Two-digit years run from 1950 to 2049: 49 is 2049, 50 is 1950. Text left
  // over, a missing part, a month name cut too short ("De") or a day outside 1801 to 2099 makes
  // the whole text no date.
  const Case cases[] = {
      {"12-16-2026", "M/d/yyyy", 2026, 12, 16},
      {" 12 / 16 / 2026 ", "M/d/yyyy", 2026, 12, 16},
      {"12/16/26", "M/d/yyyy", 2026, 12, 16},
      {"1/1/49", "M/d/yyyy", 2049, 1, 1},
      {"1/1/50", "M/d/yyyy", 1950, 1, 1},
      {"2/29/2000", "M/d/yyyy", 2000, 2, 29},
      {"1/1/1801", "M/d/yyyy", 1801, 1, 1},
      {"12/31/2099", "M/d/yyyy", 2099, 12, 31},
      {"16-december-26", "dd-MMM-yy", 2026, 12, 16},
      {"16-12-26", "dd-MMM-yy", 2026, 12, 16},
      {"2/29/1900", "M/d/yyyy", 0, 0, 0},
      {"13/1/2026", "M/d/yyyy", 0, 0, 0},
      {"12/32/2026", "M/d/yyyy", 0, 0, 0},
      {"12/31/1800", "M/d/yyyy", 0, 0, 0},
      {"12/16/2026x", "M/d/yyyy", 0, 0, 0},
      {"12/16", "M/d/yyyy", 0, 0, 0},
      {"16-Dex-26", "dd-MMM-yy", 0, 0, 0},
      {"16-De-26", "dd-MMM-yy", 0, 0, 0},
      {"", "M/d/yyyy", 0, 0, 0},
      {"/", "M/d/yyyy", 0, 0, 0},
      {"99999999999999999999", "M/d/yyyy", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A row with year 0 expects 0, the answer for text that is no date.
    const int expected = c.y ? rt::DayNumber(c.y, c.m, c.d) : 0;
    EXPECT_EQ(rt::DeformatDate(c.text, c.pattern), expected) << c.pattern << " " << c.text;
  }
}

TEST(Picture, EveryDateRoundTrips) {
  const int first = rt::DayNumber(1801, 1, 1), last = rt::DayNumber(2099, 12, 31);
  // Some 109,000 days are tried; ASSERT ends the test at the first bad one instead of reporting
  // each.
  for (int d = first; d <= last; ++d) {
    ASSERT_EQ(rt::Deformat(rt::Format(d, "@d17"), "@d17"), rt::Value(d)) << rt::Format(d, "@d17");
    if (d % 7 == 0) {
      ASSERT_EQ(rt::Deformat(rt::Format(d, "@d4"), "@d4"), rt::Value(d)) << rt::Format(d, "@d4");
      // These patterns need the full year: with "yy", 1801 would not come back as 1801.
      for (const char* p : {"dd.MM.yyyy", "yyyy-MM-dd", "dd-MMM-yyyy"}) ASSERT_EQ(rt::DeformatDate(rt::FormatDate(d, p), p), d) << p;
    }
  }
}

TEST(Picture, SystemShortDateFollowsTheLocale) {
  const std::string pattern = rt::os::ShortDatePattern();
  ASSERT_FALSE(pattern.empty());
  const int d = rt::DayNumber(2026, 12, 16);
  EXPECT_EQ(rt::Format(d, "@d17"), rt::FormatDate(d, pattern));
  // The fraction of a day is dropped, not rounded: 0.75 must not move the date to the next day.
  EXPECT_EQ(rt::Format(rt::Value(d + 0.75), "@d17"), rt::FormatDate(d, pattern));  // a date and time: the date
  EXPECT_FALSE(rt::os::ShortTimePattern().empty());
  EXPECT_EQ(rt::Format(Hms(9, 41), "@t7"), rt::FormatTime(Hms(9, 41), rt::os::ShortTimePattern()));
}

TEST(Picture, TimePatternsAndReading) {
  struct Format { int time; const char* pattern; const char* expected; };
  // A single "t" gives only the first letter of AM or PM, and in the 12-hour forms midnight and
  // noon are both hour 12.
  const Format formats[] = {
      {Hms(17, 5, 9), "h:mm tt", "5:05 PM"},
      {Hms(17, 5, 9), "HH:mm:ss", "17:05:09"},
      {Hms(7, 5, 9), "H:m:s t", "7:5:9 A"},
      {Hms(0, 5), "hh:mm tt", "12:05 AM"},
      {Hms(12, 0), "h:mm tt", "12:00 PM"},
      {Hms(9, 0), "'at' HH'h'mm", "at 09h00"},
  };
  for (const auto& f : formats) EXPECT_EQ(rt::FormatTime(f.time, f.pattern), f.expected) << f.pattern;

  struct Read { const char* text; int expected; };
  // The AM or PM mark may come first or last, in either case, with or without points. With a mark
  // the hour must be 1 to 12, so "13:00PM" and "0:30 AM" are refused. Refused texts give 0, as
  // "0:00" rightly does.
  const Read reads[] = {
      {"17:05", Hms(17, 5)},         {"17.05", Hms(17, 5)},      {"5:05PM", Hms(17, 5)},
      {"5:05 pm", Hms(17, 5)},       {"5:05:30 p.m.", Hms(17, 5, 30)}, {"5 pm", Hms(17, 0)},
      {"PM 5:05", Hms(17, 5)},       {"12:30 AM", Hms(0, 30)},   {"12:30PM", Hms(12, 30)},
      {"23:59:59", Hms(23, 59, 59)}, {"0:00", 0},                {"24:00", 0},
      {"13:00PM", 0},                {"0:30 AM", 0},             {"5:60", 0},
      {"5:05x", 0},                  {"", 0},                    {"abc", 0},
      {":", 0},                      {"5:", 0},
  };
  for (const auto& r : reads) EXPECT_EQ(rt::DeformatTime(r.text), r.expected) << r.text;

  // Steps of 6000 are whole minutes, because the patterns carry no seconds: 17:05:09 would come
  // back as 17:05:00.
  for (int t = 0; t < rt::HundredthsPerDay; t += 6000) {
    for (const char* p : {"h:mm tt", "HH:mm", "h:mmtt", "tt h:mm"}) ASSERT_EQ(rt::DeformatTime(rt::FormatTime(t, p)), t) << p;
    ASSERT_EQ(rt::Deformat(rt::Format(t, "@t7"), "@t7"), rt::Value(t));
  }
}

}  // namespace
