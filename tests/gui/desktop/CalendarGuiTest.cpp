// The calendar as a real window: its navigation buttons show which way they go, and a click on
// one shows the month it leads to. A screenshot goes to build/win64/screenshots/calendar.png.
#include <gtest/gtest.h>

#include <atomic>

#include "desktop/Calendar.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::test::NativeDriver;

enum : rt::Control { PreviousYear = 10, PreviousMonth, NextMonth, NextYear, Header = 14, CancelButton = 65 };

TEST(CalendarGui, TheNavigationButtonsShowWhichWayTheyGo) {
  ASSERT_TRUE(rt::StartRuntime());
  NativeDriver ui{rt::DayNumber(2026, 12, 16)};
  std::atomic<int> result{-1};
  const int thread = ui.Start([&] { result = Calendar(rt::DayNumber(2026, 2, 10), "Expires"); });
  auto w = ui.ActiveWindow(thread);
  ASSERT_TRUE(w);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  const std::pair<rt::Control, const char*> buttons[] = {
      {PreviousYear, "\u00AB"}, {PreviousMonth, "\u2039"}, {NextMonth, "\u203A"}, {NextYear, "\u00BB"}};
  for (const auto& [button, caption] : buttons) {
    HWND h = w.ControlWindow(button);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(w.NativeText(button), caption);
  }
  EXPECT_TRUE(w.Press(NextMonth));
  ui.Settle();
  EXPECT_EQ(w.NativeText(Header), "March 2026");
  EXPECT_TRUE(rt::test::Shot("calendar.png", w.Handle()));
  EXPECT_TRUE(w.Press(CancelButton));
  EXPECT_TRUE(ui.WaitThreadEnded(thread));
  EXPECT_EQ(result.load(), rt::DayNumber(2026, 2, 10));
}

}  // namespace
