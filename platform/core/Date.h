#pragma once
// Dates are day numbers: day 4 is 1801-01-01 and the weekday is the day number modulo 7, 0 being
// Sunday. Valid at least from 1801-01-01 to 2099-12-31; 0 means "no date". Times are hundredths
// of a second since midnight (8,640,000 a day).

namespace rt {

constexpr int HundredthsPerDay = 8'640'000;

struct CivilDate {
  int year = 0, month = 0, day = 0;
};

// The day number of a calendar date; 0 when the date does not exist (month 13, 30 February) or
// lies before 1801-01-01.
int DayNumber(int year, int month, int day);
// The calendar date of a day number (day >= 1).
CivilDate CivilOf(int dayNumber);
// 0 Sunday .. 6 Saturday.
inline int Weekday(int dayNumber) { return dayNumber % 7; }

}  // namespace rt
