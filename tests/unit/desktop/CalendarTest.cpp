/*
 * Runs the calendar dialog on a runtime thread, works its buttons through a window probe and
 * checks the day number it returns. The driver's clock is fixed at 16 December 2026, so the
 * expectations about today hold on any date. Each calendar test opens a window, looks at it, ends
 * it with a day, Today, Cancel or a close, and only then asks for the result, which is stored when
 * Calendar returns. The last test uses the same driver to answer a message box.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "desktop/Calendar.h"
#include "desktop/ShowMessage.h"
#include "platform/core/Date.h"
#include "platform/core/Picture.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::DayNumber;

// Enumerators without a value count on from the one before, so PreviousMonth is 11 and NextYear
// 13. The days 22 to 63 are 42 buttons: six rows of seven, Sunday first.
enum : rt::Control {
  PreviousYear = 10, PreviousMonth, NextMonth, NextYear, Header = 14, FirstDay = 22, LastDay = 63,
  TodayButton = 64, CancelButton = 65,
};

// Not 0, because 0 is a real result: a calendar opened without a date and then cancelled returns
// it.
constexpr int NoResult = -1;

class CalendarWindow : public ::testing::Test {
 protected:
  // Opens the calendar on a runtime thread; its result lands in `result` when it returns.
  rt::test::WindowProbe Open(int start, std::string caption) {
    // The arguments are captured by value because the thread goes on using them after Open has
    // returned.
    thread = ui.Start([this, start, caption] { result = Calendar(start, caption); });
    return ui.ActiveWindow(thread);
  }
  int Finished() {
    // Waiting first makes sure the result has been stored. A test must end the dialog before it
    // calls this.
    EXPECT_TRUE(ui.WaitThreadEnded(thread));
    return result;
  }
  // The day buttons that show, as "first..last" with the day numbers they hold.
  std::string ShownDays(rt::test::WindowProbe& w) {
    std::string shown;
    for (rt::Control c = FirstDay; c <= LastDay; ++c) {
      if (!w.Visible(c)) continue;
      shown += std::to_string(c) + ":" + w.Text(c) + " ";
    }
    return shown;
  }

  rt::test::UiDriver ui{DayNumber(2026, 12, 16)};
  int thread = 0;
  // Written on the runtime thread and read on the test's thread.
  std::atomic<int> result{NoResult};
};

TEST_F(CalendarWindow, TheNavigationButtonsShowWhichWayTheyGo) {
  auto w = Open(DayNumber(2026, 2, 10), "");
  const std::pair<rt::Control, const char*> buttons[] = {
      {PreviousYear, "Previous Year"}, {PreviousMonth, "Previous month"}, {NextMonth, "Next month"}, {NextYear, "Next year"}};
  std::vector<std::string> captions;
  for (const auto& [button, tip] : buttons) {
    EXPECT_EQ(w.Get(button, rt::Prop::Tip).ToText(), tip);
    EXPECT_TRUE(w.Visible(button));
    captions.push_back(w.Text(button));
  }
  // A double angle for a year, a single one for a month, each pointing its way.
  EXPECT_EQ(captions, (std::vector<std::string>{"\u00AB", "\u2039", "\u203A", "\u00BB"}));
  w.Press(CancelButton);
  EXPECT_EQ(Finished(), DayNumber(2026, 2, 10));
}

TEST_F(CalendarWindow, AFebruaryStartingOnSundayFillsExactlyFourRows) {
  ASSERT_EQ(rt::Weekday(DayNumber(2026, 2, 1)), 0);
  auto w = Open(DayNumber(2026, 2, 10), "Expires  ");
  // The blanks at the end of the caption are not part of the title.
  EXPECT_EQ(w.Title(), "Expires");
  EXPECT_EQ(w.Text(Header), "February 2026");
  for (rt::Control c = FirstDay; c <= LastDay; ++c) {
    // Button 22 holds day 1 and button 49 day 28; buttons 50 to 63 would be days 29 to 42 and must
    // be hidden.
    const int day = c - FirstDay + 1;
    EXPECT_EQ(w.Visible(c), day <= 28) << c;
    if (day <= 28) {
      EXPECT_EQ(w.Text(c), std::to_string(day));
    }
  }
  EXPECT_EQ(w.Get(FirstDay, rt::Prop::Tip).ToText(), rt::Format(rt::Value(DayNumber(2026, 2, 1)), "@d17"));
  EXPECT_EQ(w.FocusControl(), FirstDay + 9);   // the start date's day

  ASSERT_TRUE(w.Press(FirstDay + 14));
  EXPECT_EQ(Finished(), DayNumber(2026, 2, 15));
}

TEST_F(CalendarWindow, AMonthStartingOnSaturdayHidesTheEmptyButtonsAtBothEnds) {
  ASSERT_EQ(rt::Weekday(DayNumber(2026, 8, 1)), 6);
  auto w = Open(DayNumber(2026, 8, 31), "");
  EXPECT_EQ(w.Title(), "Select Date");
  std::string expected;
  // Saturday is column 6, so buttons 22 to 27 stay empty and day 1 is on 28. Day 31 is on 27 + 31
  // = 58, which leaves 59 to 63 hidden.
  for (int day = 1; day <= 31; ++day) expected += std::to_string(27 + day) + ":" + std::to_string(day) + " ";
  EXPECT_EQ(ShownDays(w), expected);
  EXPECT_EQ(w.FocusControl(), 58);
  w.Close();
  EXPECT_EQ(Finished(), DayNumber(2026, 8, 31));
}

TEST_F(CalendarWindow, StartDateZeroOpensOnTodayAndCancelReturnsZero) {
  auto w = Open(0, "");
  EXPECT_EQ(w.Text(Header), "December 2026");
  EXPECT_EQ(w.FocusControl(), FirstDay + 2 + 15);   // 1 December 2026 is a Tuesday
  ASSERT_TRUE(w.Press(CancelButton));
  // The window showed today, but cancelling gives back the 0 that was passed in.
  EXPECT_EQ(Finished(), 0);
}

TEST_F(CalendarWindow, TodayReturnsTodaysDate) {
  // A start date far from today, so that the result cannot be mistaken for the start date coming
  // back.
  auto w = Open(DayNumber(1999, 3, 3), "");
  ASSERT_TRUE(w.Press(TodayButton));
  EXPECT_EQ(Finished(), DayNumber(2026, 12, 16));
}

struct StepCase {
  int start;
  rt::Control button;
  const char* header;
};

// A month step past December or January changes the year too, and follows the same wrap: January
// 1801 goes back to December 2099.
TEST_F(CalendarWindow, TheYearAndMonthButtonsStepAndWrapAt1801And2099) {
  const StepCase cases[] = {
      {DayNumber(2026, 1, 20), PreviousMonth, "December 2025"},
      {DayNumber(2026, 12, 20), NextMonth, "January 2027"},
      {DayNumber(2026, 6, 20), PreviousYear, "June 2025"},
      {DayNumber(2026, 6, 20), NextYear, "June 2027"},
      {DayNumber(1801, 5, 1), PreviousYear, "May 2099"},
      {DayNumber(2099, 5, 1), NextYear, "May 1801"},
      {DayNumber(1801, 1, 1), PreviousMonth, "December 2099"},
      {DayNumber(2099, 12, 31), NextMonth, "January 1801"},
  };
  for (const StepCase& c : cases) {
    auto w = Open(c.start, "");
    ASSERT_TRUE(w.Press(c.button));
    EXPECT_EQ(w.Text(Header), c.header);
    w.Close();
    EXPECT_EQ(Finished(), c.start);   // closed: the start date comes back
  }
}

TEST_F(CalendarWindow, ADayChosenAfterSteppingIsInTheShownMonth) {
  auto w = Open(DayNumber(2024, 2, 10), "");
  ASSERT_TRUE(w.Press(NextMonth));   // March 2024 starts on a Friday
  // Friday is column 5, so button 22 + 5 = 27 holds 1 March.
  ASSERT_TRUE(w.Press(FirstDay + 5));
  EXPECT_EQ(Finished(), DayNumber(2024, 3, 1));
}

TEST(ShowMessage, AnExclamationBoxWithOneOkButton) {
  rt::test::UiDriver ui;
  const int t = ui.Start([] { ShowMessage("Cannot Send", "Unable to set focus on target window."); });
  const auto shown = ui.PendingMessage(t);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->caption, "Cannot Send");
  EXPECT_EQ(shown->text, "Unable to set focus on target window.");
  EXPECT_EQ(shown->icon, rt::MessageIcon::Exclamation);
  EXPECT_EQ(shown->buttons, rt::ButtonOk);
  // The box has to be answered before the wait, since its thread is still showing it.
  EXPECT_TRUE(ui.Answer(rt::ButtonOk));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

}  // namespace
