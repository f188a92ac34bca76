/*
 * Converts dates to day numbers and back, and moves a substitute clock past midnight to see the
 * day change.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/Date.h"

namespace {

TEST(Date, DayNumbersAndWeekdays) {
  struct Case { int y, m, d, weekday; };
  const Case cases[] = {{1801, 1, 1, 4}, {1900, 3, 1, 4}, {2000, 2, 29, 2}, {2026, 12, 16, 3}, {2099, 12, 31, 4}};
  for (const auto& c : cases) {
    int n = rt::DayNumber(c.y, c.m, c.d);
    ASSERT_GT(n, 0) << c.y;
    EXPECT_EQ(rt::Weekday(n), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    auto back = rt::CivilOf(n);
    EXPECT_EQ(back.year, c.y);
    EXPECT_EQ(back.month, c.m);
    EXPECT_EQ(back.day, c.d);
  }
  // Valid days begin at 4, and 0 answers for a date that does not exist or lies before 1801.
  EXPECT_EQ(rt::DayNumber(1801, 1, 1), 4);
  EXPECT_EQ(rt::DayNumber(1900, 2, 29), 0);
  EXPECT_EQ(rt::DayNumber(2026, 13, 1), 0);
  EXPECT_EQ(rt::DayNumber(1800, 12, 31), 0);
}

TEST(Clock, FakeClockCrossesMidnight) {
  rt::FakeClock clock(rt::DayNumber(2026, 12, 31), rt::HundredthsPerDay - 100);
  rt::UseClock(&clock);
  // 1500 milliseconds are 150 hundredths: 100 of them reach midnight and 50 remain.
  clock.Advance(1500);
  EXPECT_EQ(rt::Today(), rt::DayNumber(2027, 1, 1));
  EXPECT_EQ(rt::ClockTime(), 50);
  EXPECT_EQ(clock.Ticks(), 1500);
  // Puts the real clock back before the local one is destroyed.
  rt::UseClock(nullptr);
  EXPECT_GT(rt::Today(), rt::DayNumber(2020, 1, 1));
}

}  // namespace
