// The report wizard's lists and the custom reports list worked with the real mouse under Wine: the
// X server's pointer is moved and pressed by xdotool, as a person's hand would, and Wine hands the
// windows what it sees. Fields dragged from the available fields become columns where they are
// dropped; the custom reports list jumps to where its scroll thumb is dragged. Screenshots go to
// build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/core/Date.h"
#include "platform/os/win32/Utf16.h"
#include "platform/store/Table.h"
#include "reportwiz/ReportControls.h"
#include "tests/gui/reportwiz/CallerWindows.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/RealWindows.h"
#include "tests/support/TempDir.h"
#include "tests/unit/reportwiz/ReportFixture.h"
#include "tools/reportcaller/ReportCaller.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

constexpr int Patience = 30000;

using rt::test::Xdotool;
using rt::test::XMovePointer;
constexpr auto At = &rt::test::XdotoolAt;
// The middle of a list view's row (from 1) on the screen; below its last row when `row` is past it.
POINT RowPoint(HWND list, int row) {
  RECT r{};
  r.left = LVIR_BOUNDS;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  POINT p{};
  if (row <= count) {
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
    p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  } else {
    RECT client{};
    GetClientRect(list, &client);
    p = POINT{client.right / 2, client.bottom - 6};
  }
  ClientToScreen(list, &p);
  return p;
}

// The window that holds the mouse on a thread (the window a drag runs in), nullptr when none.
HWND CaptureOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

// The scroll bar the backend shows beside a list of rows read a page at a time.
HWND ScrollBarBeside(HWND window) {
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    if (lstrcmpiW(cls, L"ScrollBar") == 0 && IsWindowVisible(c)) return c;
  }
  return nullptr;
}

class MouseGui : public rwtest::CallerWindows {
 protected:
  MouseGui() : CallerWindows("reportwizmouse") {}
  void TearDown() override {
    if (HasFailure()) Xdotool("mouseup 1");  // a button a failed step left pressed
    CallerWindows::TearDown();
  }

  NativeProbe Shown(int thread, const std::string& title) {
    NativeProbe w = CallerWindows::Shown(thread, title);
    if (w) SetForegroundWindow(w.Handle());
    return w;
  }

  // Definitions of the caller's class, as another program of the class would have stored them.
  void Store(const std::vector<std::string>& names) {
    rt::Table t(rwtest::StoredDecl(dir_.File("RWReport")));
    rwtest::StoredRecord r{};
    t.SetBuffer(&r);
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(t.Open(rt::ReadWriteDenyNone), 0);
    int id = 0;
    for (const std::string& name : names) {
      rwtest::StoredLayout().Clear(&r);
      r.SYSID = ++id;
      r.VIEWCLASS = "Ledger";
      r.SetDescription(name);
      r.FORMATSTR = "~Amount~";
      ASSERT_EQ(t.Add(), 0);
    }
  }

  static std::vector<std::string> Rows(NativeProbe& w, rt::Control list) {
    std::vector<std::string> out;
    const int n = static_cast<int>(w.Get(list, rt::Prop::Items).ToInteger());
    for (int r = 1; r <= n; ++r) out.push_back(w.Cell(list, r, 1));
    return out;
  }

  // Presses the mouse on a row of one list, drags it over a row of another (or below its last
  // row) and lets go, waiting at each step for what the window does with it: the row chosen, the
  // drag begun (the window holds the mouse), the pointer over the target in the model's eyes.
  // `shot` names a screenshot taken just before the button is let go.
  void DragRow(NativeProbe& w, rt::Control from, int row, rt::Control to, int dropRow, const char* shot = nullptr) {
    DragRowTo(w, from, row, RowPoint(w.ControlWindow(to), dropRow), to, shot);
  }

  // The same onto a point of the screen over the control `over`.
  void DragRowTo(NativeProbe& w, rt::Control from, int row, POINT end, rt::Control to, const char* shot = nullptr) {
    const POINT start = RowPoint(w.ControlWindow(from), row);
    ASSERT_TRUE(XMovePointer(start));
    // Pressed, then a few steps away as a hand moves (one run of xdotool keeps them in order): the
    // list sees a drag begin.
    ASSERT_TRUE(Xdotool("mousedown 1" + At({start.x + 3, start.y + 2}) + At({start.x + 8, start.y + 5}) +
                        At({start.x + 16, start.y + 8})));
    ASSERT_TRUE(NativeDriver::WaitFor([&] { return CaptureOf(w.Handle()) == w.Handle(); }, Patience)) << "no drag began";
    EXPECT_EQ(w.Choice(from), row) << "the press chose the row";
    ASSERT_TRUE(Xdotool(At({(start.x + end.x) / 2, (start.y + end.y) / 2}) + At(end)));
    // The window has taken the last move: the model's mouse stands over the target.
    const rt::Rect over = w.Raw()->UnitsRect(to);
    ASSERT_TRUE(NativeDriver::WaitFor([&] {
      const auto x = w.Get(0, rt::Prop::MouseX).ToInteger(), y = w.Get(0, rt::Prop::MouseY).ToInteger();
      return x > over.x && x < over.x + over.width && y > over.y && y < over.y + over.height;
    }, Patience)) << "the pointer did not reach the target";
    if (shot) {
      EXPECT_TRUE(rt::test::SaveScreenshot(w.Handle(), rt::test::ScreenshotFolder() + "\\" + shot, false));
    }
    ASSERT_TRUE(Xdotool("mouseup 1"));
    ASSERT_TRUE(NativeDriver::WaitFor([&] { return CaptureOf(w.Handle()) == nullptr; }, Patience)) << "the drag did not end";
  }

};

TEST_F(MouseGui, FieldsDraggedWithTheMouseBecomeColumnsWhereTheyAreDropped) {
  using namespace reportwizard;
  int t = ui_.Start([this] { result_ = caller_->Wizard(RWOmitted(), RWOmitted()); });
  NativeProbe w = Shown(t, "Modify Report Format ()");
  ASSERT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Amount", "Category", "Description", "Logins", "User Name"}));
  auto columnsAre = [&](std::vector<std::string> expected) {
    return NativeDriver::WaitFor([&] { return Rows(w, ColumnList) == expected; }, Patience);
  };

  // Onto the empty column list; onto the first column; onto the second; below the last.
  ASSERT_NO_FATAL_FAILURE(DragRow(w, AvailableList, 4, ColumnList, 1));
  ASSERT_TRUE(columnsAre({"Logins"}));
  ASSERT_NO_FATAL_FAILURE(DragRow(w, AvailableList, 1, ColumnList, 1, "report-wizard-dragging.png"));
  ASSERT_TRUE(columnsAre({"Amount", "Logins"}));
  ASSERT_NO_FATAL_FAILURE(DragRow(w, AvailableList, 3, ColumnList, 2));  // "User Name"
  ASSERT_TRUE(columnsAre({"Amount", "User Name", "Logins"}));
  ASSERT_NO_FATAL_FAILURE(DragRow(w, AvailableList, 1, ColumnList, 9));  // "Category"
  ASSERT_TRUE(columnsAre({"Amount", "User Name", "Logins", "Category"}));
  EXPECT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Description"}));
  EXPECT_EQ(w.Choice(ColumnList), 4) << "the new column is the chosen one";

  // A column dragged back onto the fields goes back among them, in order.
  ASSERT_NO_FATAL_FAILURE(DragRow(w, ColumnList, 1, AvailableList, 1));
  ASSERT_TRUE(columnsAre({"User Name", "Logins", "Category"}));
  EXPECT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Amount", "Description"}));
  // Dropped where no list takes it (on the picture), nothing moves. (Another row than the last
  // press's: two presses on one place in a moment are a double click, which removes the column.)
  RECT picture{};
  GetWindowRect(w.ControlWindow(WizardPicture), &picture);
  ASSERT_NO_FATAL_FAILURE(DragRowTo(w, ColumnList, 2, {(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2},
                                    WizardPicture));
  EXPECT_EQ(Rows(w, ColumnList), (std::vector<std::string>{"User Name", "Logins", "Category"}));
  EXPECT_TRUE(rt::test::SaveScreenshot(w.Handle(), rt::test::ScreenshotFolder() + "\\report-wizard-dragged.png"));

  ASSERT_TRUE(w.Press(OkButton));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(result_, -1);
  std::vector<std::string> columns;
  for (int i = 1; i <= caller_->columns.Records(); ++i) {
    caller_->columns.Get(i);
    columns.push_back(std::string(caller_->columns->DESC.View()));
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"User Name", "Logins", "Category"}));
}

TEST_F(MouseGui, TheCustomReportsListJumpsWhereItsThumbIsDragged) {
  using namespace urbrowse;
  Store({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliett", "Kilo", "Lima",
         "Mike", "November", "Oscar", "Papa", "Quebec", "Romeo", "Sierra", "Tango", "Uniform", "Victor", "Whiskey",
         "Xray", "Yankee", "Zulu"});
  int t = ui_.Start([this] { result_ = caller_->Browse(); });
  NativeProbe list = Shown(t, "Custom Reports");
  auto selected = [&] { return list.Cell(ReportList, list.Choice(ReportList), 1); };
  ASSERT_EQ(selected(), "Alpha");
  HWND bar = ScrollBarBeside(list.Handle());
  ASSERT_NE(bar, nullptr) << "a list read a page at a time shows the scroll bar of the whole class";
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
  // The page fits beside it: the rows show no scroll bar of their own.
  EXPECT_EQ(GetWindowLongW(list.ControlWindow(ReportList), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);

  // Where the thumb stands on the screen: between the arrows, in proportion to its place from 1 to
  // 100 (GetScrollBarInfo tells nothing of a scroll bar control under Wine).
  auto thumbAt = [&] {
    RECT r{};
    GetWindowRect(bar, &r);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL), thumb = GetSystemMetrics(SM_CYVTHUMB);
    const int track = r.bottom - r.top - 2 * arrow;
    const int place = GetScrollPos(bar, SB_CTL);
    return POINT{(r.left + r.right) / 2, r.top + arrow + (track - thumb) * (place - 1) / 99 + thumb / 2};
  };
  RECT barRect{};
  GetWindowRect(bar, &barRect);
  auto dragThumb = [&](int toY) {
    const POINT thumb = thumbAt();
    ASSERT_TRUE(XMovePointer(thumb));
    ASSERT_TRUE(Xdotool("mousedown 1" + At({thumb.x, (thumb.y + toY) / 2}) + At({thumb.x, toY}) + " mouseup 1"));
  };

  // To the bottom of the track: the last definition.
  ASSERT_NO_FATAL_FAILURE(dragThumb(barRect.bottom - 2));
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return selected() == "Zulu"; }, Patience)) << selected();
  EXPECT_EQ(Rows(list, ReportList).back(), "Zulu");
  EXPECT_EQ(list.Get(ReportList, rt::Prop::Thumb).ToInteger(), 100);
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return GetScrollPos(bar, SB_CTL) == 100; }, Patience)) << "the thumb stays";
  EXPECT_TRUE(rt::test::SaveScreenshot(list.Handle(), rt::test::ScreenshotFolder() + "\\custom-reports-thumb-bottom.png"));

  // To the middle: a definition in the middle of the alphabet, and the thumb beside it.
  ASSERT_NO_FATAL_FAILURE(dragThumb((barRect.top + barRect.bottom) / 2));
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return selected() != "Zulu"; }, Patience));
  const std::string middle = selected();
  EXPECT_GE(middle, std::string("Hotel"));
  EXPECT_LE(middle, std::string("Tango"));
  const int place = static_cast<int>(list.Get(ReportList, rt::Prop::Thumb).ToInteger());
  EXPECT_GT(place, 25);
  EXPECT_LT(place, 75);
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return GetScrollPos(bar, SB_CTL) == place; }, Patience));
  EXPECT_EQ(list.Text(ColumnsText), "Amount") << "the details follow the row";
  EXPECT_TRUE(rt::test::SaveScreenshot(list.Handle(), rt::test::ScreenshotFolder() + "\\custom-reports-thumb-middle.png"));

  // To the top: the first.
  ASSERT_NO_FATAL_FAILURE(dragThumb(barRect.top + 2));
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return selected() == "Alpha"; }, Patience)) << selected();
  EXPECT_EQ(Rows(list, ReportList).front(), "Alpha");

  ASSERT_TRUE(list.Press(CloseButton));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(result_, 0);
}

}  // namespace
