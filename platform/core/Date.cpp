/*
 * Converts between calendar dates and day numbers by way of days counted from 1970-01-01, shifted
 * by a constant offset.
 */
#include "platform/core/Date.h"

namespace rt {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, and back (the usual era arithmetic: eras of
// 400 years, 146097 days, counted from March so the leap day ends a year).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

CivilDate CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this gives
  // (146096 - 100 + 4 - 1) / 365 = 399, not a year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return CivilDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Day 4 is 1801-01-01.
const long kOffset = 4 - DaysFromCivil(1801, 1, 1);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

int DayNumber(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || year < 1801 || year > 9999) return 0;
  // The month must have passed the check above, since DaysInMonth uses it as an array index.
  if (day > DaysInMonth(year, month)) return 0;
  return static_cast<int>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kOffset);
}

CivilDate CivilOf(int dayNumber) { return CivilFromDays(static_cast<long>(dayNumber) - kOffset); }

}  // namespace rt
