// Calendar: the date picker window.
#include "desktop/Calendar.h"

#include <string>

#include "platform/classlib/Requests.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "platform/core/Picture.h"
#include "platform/core/Text.h"

namespace {

using rt::Control;

// The day buttons must stay consecutive, because the loops and ButtonOf calculate with their
// numbers: 22 to 63 makes 42, six weeks of seven.
enum : Control {
  HeaderBox = 1,
  GridBox,
  HeadingLine,
  PreviousYearButton = 10,
  PreviousMonthButton,
  NextMonthButton,
  NextYearButton,
  MonthHeader = 14,
  FirstHeading = 15,     // "Sun" .. "Sat": 15 to 21
  FirstDayButton = 22,   // six rows of seven, the first column under "Sun"
  LastDayButton = 63,
  TodayButton = 64,
  CancelButton = 65,
};

constexpr int FirstYear = 1801;
constexpr int LastYear = 2099;

rt::WindowDecl Layout() {
  static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  rt::WindowDecl decl = rt::window("Calendar", {0, 0, 143, 144}).centered();
  decl.add(rt::box(HeaderBox, {2, 2, 139, 16}))
      // The navigation buttons show which way they go: a double angle a year, a single one a month.
      .add(rt::button(PreviousYearButton, "\u00AB", {4, 4, 12, 12}).tip("Previous Year"))
      .add(rt::button(PreviousMonthButton, "\u2039", {17, 4, 12, 12}).tip("Previous month"))
      .add(rt::string(MonthHeader, "Month, Year", {31, 6, 81, 10}))
      .add(rt::button(NextMonthButton, "\u203A", {114, 4, 12, 12}).tip("Next month"))
      .add(rt::button(NextYearButton, "\u00BB", {127, 4, 12, 12}).tip("Next year"))
      .add(rt::box(GridBox, {2, 20, 139, 104}));
  for (int i = 0; i < 7; ++i) decl.add(rt::string(FirstHeading + i, weekdays[i], {7 + i * 19, 23, 16, 8}));
  decl.add(rt::line(HeadingLine, {4, 32, 135, 0}));
  // The remainder gives the column and the quotient the row: i = 8 is column 1 of row 1, at x = 5
  // + 19 = 24 and y = 34 + 15 = 49.
  for (int i = 0; i <= LastDayButton - FirstDayButton; ++i) {
    decl.add(rt::button(FirstDayButton + i, "", {5 + (i % 7) * 19, 34 + (i / 7) * 15, 18, 14}));
  }
  decl.add(rt::button(TodayButton, "&Today", {20, 127, 45, 14}))
      .add(rt::button(CancelButton, "Cancel", {78, 127, 45, 14}));
  return decl;
}

// The picker's state is the month shown (month_, year_) and the answer (result_). Init sets both
// from the start date, the navigation buttons change only the month shown, and a day button or
// Today sets the answer and closes the window.
class CalendarWindow : public rt::WindowController {
 public:
  CalendarWindow(int startDate, std::string_view caption)
      : WindowController(Layout()), start_(startDate), caption_(rt::Clip(caption)) {}

  int Result() const { return result_; }

  int Init() override {
    if (int level = WindowController::Init(); level != rt::LevelBenign) return level;
    SetFirstControl(FirstDayButton);
    SetCancelControl(CancelButton);
    RequestedAction = 0;
    ActionResponse = 0;
    if (!OpenWindow()) return rt::LevelNotify;
    // The answer is the start date as passed until a day is chosen, so cancelling returns it
    // unchanged. Only shownDay_ falls back to today.
    result_ = start_;
    shownDay_ = start_ > 0 ? start_ : rt::Today();
    const rt::CivilDate shown = rt::CivilOf(shownDay_);
    month_ = shown.month;
    year_ = shown.year;
    W().SetText(0, caption_.empty() ? "Select Date" : caption_);
    FillMonth();
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    WindowController::OnAccepted();
    const Control c = Field();
    switch (c) {
      case PreviousMonthButton: Step(0, -1); break;
      case NextMonthButton: Step(0, +1); break;
      case PreviousYearButton: Step(-1, 0); break;
      case NextYearButton: Step(+1, 0); break;
      case TodayButton: {
        const int today = rt::Today();
        const rt::CivilDate t = rt::CivilOf(today);
        month_ = t.month;
        year_ = t.year;
        // Has to come before ButtonOf, which needs the firstButton_ of today's month.
        FillMonth();
        W().Select(ButtonOf(t.day));
        result_ = today;
        W().Close();
        break;
      }
      default:
        // Cancel also arrives here, but 65 is outside the range, so result_ is left alone. An
        // empty text marks a button with no day in this month.
        if (c >= FirstDayButton && c <= LastDayButton && !W().Text(c).empty()) {
          // In May 2026, which starts on a Friday, firstButton_ is 22 + 5 = 27, so button 41 gives
          // 41 - 27 + 1 = day 15.
          result_ = rt::DayNumber(year_, month_, c - firstButton_ + 1);
          W().Close();
        }
        break;
    }
    return rt::LevelBenign;
  }

  int OnWindowEvent() override {
    WindowController::OnWindowEvent();
    if (Event() == rt::EventOpenWindow) W().Select(ButtonOf(rt::CivilOf(shownDay_).day));
    return rt::LevelBenign;
  }

 private:
  // Holds only for the month that FillMonth last laid out.
  Control ButtonOf(int day) const { return firstButton_ + day - 1; }

  // A year or a month forward or back; past 1801 or 2099 the year goes to the other end.
  void Step(int years, int months) {
    Update();
    year_ += years;
    month_ += months;
    // One carry is enough, as callers pass at most one month. It comes before the year check so
    // that the check sees the carried year: December 2099 plus a month becomes January 2100, then
    // January 1801.
    if (month_ < 1) {
      month_ = 12;
      --year_;
    } else if (month_ > 12) {
      month_ = 1;
      ++year_;
    }
    if (year_ < FirstYear) year_ = LastYear;
    if (year_ > LastYear) year_ = FirstYear;
    FillMonth();
  }

  void FillMonth() {
    rt::Window& w = W();
    // Old texts go first, since the hiding loops below and OnAccepted take an empty text to mean
    // "no day".
    for (Control c = FirstDayButton; c <= LastDayButton; ++c) w.SetText(c, "");
    const int first = rt::DayNumber(year_, month_, 1);
    firstButton_ = FirstDayButton + rt::Weekday(first);
    int d = first;
    // Stops where the month changes. The grid has room for any month: 31 days starting on a
    // Saturday use 6 + 31 = 37 of the 42 buttons.
    for (Control c = firstButton_; c <= LastDayButton && rt::CivilOf(d).month == month_; ++c, ++d) {
      w.SetText(c, std::to_string(rt::CivilOf(d).day));
      w.Set(c, rt::Prop::Tip, rt::Format(rt::Value(d), "@d17"));
      w.Enable(c);
    }
    // Shows the whole grid again, because the month shown before may have hidden buttons that this
    // one uses. The days form one unbroken run, so hiding inwards from both ends up to the first
    // text reaches each unused button.
    w.Unhide(FirstDayButton, LastDayButton);
    for (Control c = FirstDayButton; c <= LastDayButton && w.Text(c).empty(); ++c) w.Hide(c);
    for (Control c = LastDayButton; c >= FirstDayButton && w.Text(c).empty(); --c) w.Hide(c);
    // "February 1, 2026" gives "February " and the year.
    const std::string longDate = rt::Format(rt::Value(first), "@d4");
    const std::size_t blank = longDate.find(' ');
    w.SetText(MonthHeader, longDate.substr(0, blank == std::string::npos ? longDate.size() : blank + 1) +
                               std::to_string(year_));
    w.Display();
  }

  const int start_;
  const std::string caption_;
  int result_ = 0;
  int shownDay_ = 0;
  int month_ = 1;
  int year_ = FirstYear;
  // The button of day 1, which links button numbers to days; FillMonth sets it anew for each
  // month.
  Control firstButton_ = FirstDayButton;
};

}  // namespace

// The answer is read after Run has returned, when the window's handlers have finished with it.
int Calendar(int startDate, std::string_view caption) {
  CalendarWindow calendar(startDate, caption);
  calendar.Run();
  return calendar.Result();
}
