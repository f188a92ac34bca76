// Window events from the system's messages: moved and sized, iconize and restore, close, losing
// and gaining the focus to another program's window; the status-bar texts of menu items and
// controls, tooltips of several lines, and the mouse wheel reaching the window first.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::Control;
using rt::test::NativeDriver;

// Menu parts have negative numbers and controls positive ones, so one Control value can name
// either. OkButton follows NameEntry and is 2.
enum : Control { FileMenu = -1, OpenItem = -2, NameEntry = 1, OkButton };

// Shared by EventsWindow, StartsInTheTray and BusyWindow. The OK button has no msg() on purpose:
// the status-bar test needs a control that falls back to the window's own text.
const rt::WindowDecl Layout = rt::window("Events", {20, 20, 160, 60})
                                  .resizable()
                                  .status({-1, 40})
                                  .add(rt::menu(FileMenu, "&File").add(rt::item(OpenItem, "&Open").key(rt::CtrlKey | rt::KeyOf('O')).msg("Open a file")))
                                  .add(rt::entry(NameEntry, "@s20", {4, 4, 100, 10}).msg("Your name").tip("First line\r\nSecond line"))
                                  .add(rt::button(OkButton, "&OK", {110, 30, 45, 14}));

// The window's thread appends to the log while the test's thread reads it, so both go through this
// mutex.
std::mutex logMutex;
std::vector<int> log;

// Returns a copy, so that the caller can walk it without holding the lock while the window goes on
// logging.
std::vector<int> Events() {
  std::lock_guard lock(logMutex);
  return log;
}

// Takes a fresh copy of the log at each call, which lets WaitFor poll it until an event turns up.
int Count(int event) {
  int n = 0;
  for (int e : Events()) n += e == event;
  return n;
}

// Runs on a thread of its own. Each event is logged before it is acted on, so the closing event is
// in the log by the time the thread ends. Other events get no handling here: what the tests see of
// them is the library's own doing.
void EventsWindow() {
  auto w = rt::Window::Open(Layout);
  // Zones count from 1 here but from 0 in the native status bar, so StatusText(h, 0) reads this
  // text.
  w->SetStatus(1, "Ready");
  while (w->Accept()) {
    {
      // The lock ends with this block, before Close runs.
      std::lock_guard lock(logMutex);
      log.push_back(w->Event());
    }
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

// Reads one zone of the native status bar, counted from 0. The message carries no buffer size, so
// a zone's text must stay below 256 characters. Passing a pointer works because the window lives
// in the test's own process.
std::string StatusText(HWND window, int zone) {
  HWND status = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
  wchar_t text[256] = {};
  SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(zone), reinterpret_cast<LPARAM>(text));
  return rt::win32::Utf8(text);
}

class WindowEvents : public ::testing::Test {
 protected:
  // The log is global and outlives each fixture, so it is emptied before the window's thread
  // starts; later, it could lose that window's first events. The final Settle lets the opening
  // events pass before a test counts.
  void SetUp() override {
    {
      std::lock_guard lock(logMutex);
      log.clear();
    }
    thread_ = ui_.Start(EventsWindow);
    w_ = ui_.ActiveWindow(thread_);
    ASSERT_TRUE(w_);
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(w_.Handle()) != 0; }));
    ui_.Settle();
  }

  NativeDriver ui_;
  int thread_ = 0;
  rt::test::NativeProbe w_;
};

TEST_F(WindowEvents, MovingAndSizingTheWindowTellTheModelInDialogUnits) {
  HWND h = w_.Handle();
  RECT r;
  GetWindowRect(h, &r);
  // One native call has to give exactly one moved event. The zero sizes are ignored because of
  // SWP_NOSIZE.
  SetWindowPos(h, nullptr, r.left + 30, r.top + 26, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ui_.Settle();
  EXPECT_EQ(Count(rt::EventMoved), 1);
  // A horizontal dialog unit is a quarter of the base width that UnitsOf gives. With a base width
  // of 8, a left edge at 80 pixels is 80 * 4 / 8 = 40 units. The tolerance of 1 allows for
  // rounding to whole units.
  EXPECT_NEAR(static_cast<double>(w_.Get(0, rt::Prop::Xpos).ToInteger()),
              (r.left + 30) * 4.0 / rt::CurrentBackend().UnitsOf(*w_.Raw()).x, 1.0);
  RECT c;
  GetClientRect(h, &c);
  // The rectangle was read before the move, but the move kept the size, so its width and height
  // still hold.
  SetWindowPos(h, nullptr, 0, 0, r.right - r.left + 60, r.bottom - r.top + 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ui_.Settle();
  EXPECT_EQ(Count(rt::EventSized), 1);
  // 160 is the width declared in Layout.
  EXPECT_GT(w_.Get(0, rt::Prop::Width).ToInteger(), 160);
}

TEST_F(WindowEvents, IconizeRestoreAndCloseComeFromTheSystemMenu) {
  EXPECT_TRUE(w_.Iconize());
  EXPECT_TRUE(NativeDriver::WaitFor([this] { return IsIconic(w_.Handle()) != 0; }));
  ui_.Settle();
  // Iconizing gives two events, one for the request and one for the finished state; restoring is
  // checked by a single event.
  EXPECT_EQ(Count(rt::EventIconize), 1);
  EXPECT_EQ(Count(rt::EventIconized), 1);
  EXPECT_TRUE(w_.Get(0, rt::Prop::Iconize).IsTrue());
  EXPECT_TRUE(w_.Restore());
  EXPECT_TRUE(NativeDriver::WaitFor([this] { return !IsIconic(w_.Handle()); }));
  ui_.Settle();
  EXPECT_EQ(Count(rt::EventRestore), 1);
  EXPECT_FALSE(w_.Get(0, rt::Prop::Iconize).IsTrue());
  EXPECT_TRUE(w_.Close());
  // Once the thread has ended nothing more can be logged, so the count below is final. It also
  // shows that the loop's own Close adds no second close event.
  EXPECT_TRUE(ui_.WaitThreadEnded(thread_));
  EXPECT_EQ(Count(rt::EventCloseWindow), 1);
}

TEST_F(WindowEvents, AnotherProgramsWindowInFrontIsALossOfTheFocus) {
  // Made directly on the test's thread, outside the library, so to the window under test it is a
  // foreign window.
  HWND other = CreateWindowExW(0, L"STATIC", L"Other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(NativeDriver::WaitFor([] { return Count(rt::EventLoseFocus) >= 1; }));
  // Opening the window may already have logged a gain, so only an increase over this number
  // counts.
  const int gained = Count(rt::EventGainFocus);
  SetForegroundWindow(w_.Handle());
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return Count(rt::EventGainFocus) > gained; }));
  DestroyWindow(other);
}

TEST_F(WindowEvents, MenuItemsAndControlsShowTheirTextsInTheStatusBar) {
  HWND h = w_.Handle();
  EXPECT_EQ(StatusText(h, 0), "Your name");  // the entry has the focus
  HMENU file = GetSubMenu(GetMenu(h), 0);
  // The native identifier is read from the menu, since it need not equal OpenItem.
  UINT open = GetMenuItemID(file, 0);
  wchar_t item[64] = {};
  GetMenuStringW(file, 0, item, 64, MF_BYPOSITION);
  EXPECT_EQ(rt::win32::Utf8(item), "&Open\tCtrl+O");
  // Imitates highlighting the item without opening the menu: the low word is the identifier, the
  // high word the flags.
  SendMessageW(h, WM_MENUSELECT, MAKEWPARAM(open, MF_STRING), reinterpret_cast<LPARAM>(file));
  EXPECT_EQ(StatusText(h, 0), "Open a file");
  // Flags of 0xFFFF with no menu handle are the system's sign for a closed menu.
  SendMessageW(h, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);  // the menu closed
  EXPECT_EQ(StatusText(h, 0), "Your name");
  EXPECT_TRUE(w_.Focus(OkButton));
  EXPECT_EQ(StatusText(h, 0), "Ready");  // a control without a message: the window's own text
}

TEST_F(WindowEvents, TooltipsHaveSeveralLines) {
  HWND tips = nullptr;
  DWORD thread = GetWindowThreadProcessId(w_.Handle(), nullptr);
  // A tooltip is a top-level popup, not a child of the window, so it is looked for among the
  // thread's windows.
  EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(hwnd, cls, 32);
        // lstrcmpW gives 0 for equal names, so any other class continues the enumeration and the
        // first tooltip window ends it.
        if (lstrcmpW(cls, TOOLTIPS_CLASSW)) return TRUE;
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tips));
  ASSERT_NE(tips, nullptr);
  wchar_t text[128] = {};
  TTTOOLINFOW ti{};
  // This size leaves out the structure's last field, which older common controls do not accept.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = w_.Handle();
  // The tool is found by its owner window together with this identifier, here the control's own
  // handle.
  ti.uId = reinterpret_cast<UINT_PTR>(w_.ControlWindow(NameEntry));
  ti.lpszText = text;
  SendMessageW(tips, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(rt::win32::Utf8(text), "First line\r\nSecond line");
  // Without a maximum width a tooltip ignores line breaks and draws a single line; the width is
  // then -1.
  EXPECT_GT(SendMessageW(tips, TTM_GETMAXTIPWIDTH, 0, 0), 0);
}

// A frame that starts hidden in the notification area: its start sets it iconized and posts the
// iconized event, on which a desktop class hides the native window.
void StartsInTheTray() {
  auto w = rt::Window::Open(Layout);
  // Set before the first Accept, so that the window is already iconized when its loop begins.
  w->Set(0, rt::Prop::Iconize, 1);
  w->Post(rt::EventIconized);
  while (w->Accept()) {
    if (w->Event() == rt::EventIconized) ShowWindow(static_cast<HWND>(w->NativeHandle()), SW_HIDE);
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

TEST(StartUp, AWindowADesktopClassHidesAtItsStartStaysHidden) {
  NativeDriver ui;
  int t = ui.Start(StartsInTheTray);
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(w);
  // Leaves time for a late show to happen, which would bring the hidden window back.
  ui.Advance(100);
  EXPECT_FALSE(IsWindowVisible(w.Handle()));
  // Shown again from the notification area, it works as usual.
  ShowWindow(w.Handle(), SW_RESTORE);
  // Both conditions matter: the window was hidden and iconized, and has to leave both states.
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) && !IsIconic(w.Handle()); }));
  EXPECT_TRUE(w.Type(NameEntry, "Ann"));
  EXPECT_EQ(w.NativeText(NameEntry), "Ann");
}

// A centred dialog whose saved place is looked up before its first event, with nothing saved: the
// look-up sets the declared place (0, 0) again, which must not move the window to the corner.
void CentredWindow() {
  auto w = rt::Window::Open(rt::window("Centred", {0, 0, 120, 50}).centered().add(rt::button(OkButton, "&OK", {40, 20, 45, 14})));
  w->SetUnitsRect(0, w->UnitsRect(0));
  while (w->Accept()) {
    // The same write-back once the window is on the screen. If the model still held the declared
    // (0, 0), this would send it to the corner.
    if (w->Event() == rt::EventUser) w->SetUnitsRect(0, w->UnitsRect(0));
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

TEST(StartUp, ACentredWindowStaysCentredAndTheModelKnowsWhereItIs) {
  NativeDriver ui;
  int t = ui.Start(CentredWindow);
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  ui.Settle();
  RECT placed;
  GetWindowRect(w.Handle(), &placed);
  // A centred window is well away from the edges: one 240 pixels wide on a screen of 1024 starts
  // at (1024 - 240) / 2 = 392.
  EXPECT_GT(placed.left, 100);
  EXPECT_GT(placed.top, 100);
  EXPECT_GT(w.Get(0, rt::Prop::Xpos).ToInteger(), 0);
  EXPECT_GT(w.Get(0, rt::Prop::Ypos).ToInteger(), 0);
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  RECT after;
  GetWindowRect(w.Handle(), &after);
  // Compared exactly, so the way from pixels to units and back must not shift the window by even
  // one pixel.
  EXPECT_EQ(after.left, placed.left);
  EXPECT_EQ(after.top, placed.top);
  w.Close();
}

// The busy cursor shows over the thread's windows while it works.
std::atomic<bool> working{false};

void BusyWindow() {
  auto w = rt::Window::Open(Layout);
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && w->Field() == OkButton) {
      // Lives to the end of this block, so the flag is true only while the busy cursor exists.
      rt::BusyCursor busy;
      working = true;
      rt::WaitMilliseconds(60000);  // on the driver's clock: until the test moves it
      working = false;
    }
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

TEST(Busy, TheWaitCursorShowsWhileTheThreadWorks) {
  NativeDriver ui;
  int t = ui.Start(BusyWindow);
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  HWND h = w.Handle();
  // The form in which the system sends it: the hit-test code in the low word, the mouse message in
  // the high word.
  const LPARAM hover = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
  // FALSE leaves the cursor to the usual handling; TRUE says the window has set it itself.
  EXPECT_EQ(SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), hover), FALSE);
  EXPECT_TRUE(w.Press(OkButton));
  ASSERT_TRUE(working);
  EXPECT_EQ(SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), hover), TRUE);
  ui.Advance(60000);
  EXPECT_FALSE(working);
  EXPECT_EQ(SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), hover), FALSE);
}

// A window procedure put in front of the window's that takes the wheel (as a desktop class does).
std::atomic<int> wheels{0};
WNDPROC before = nullptr;
LRESULT CALLBACK Wheel(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEWHEEL) {
    ++wheels;
    // Returning here without calling the earlier procedure ends the message.
    return 1;
  }
  // A procedure obtained from SetWindowLongPtrW may be a special handle, so it is called through
  // CallWindowProcW and not directly.
  return CallWindowProcW(before, h, msg, wp, lp);
}

TEST_F(WindowEvents, TheWheelOverAControlReachesTheWindowFirst) {
  HWND h = w_.Handle();
  before = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Wheel)));
  // Posted to the control, not to the window, so Wheel sees it only if it is passed up. The high
  // word is the signed turn: -120 is stored as 0xFF88.
  PostMessageW(w_.ControlWindow(NameEntry), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_TRUE(NativeDriver::WaitFor([] { return wheels.load() == 1; }));
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(before));
  // Without it, the wheel goes on to the control and nothing loops.
  PostMessageW(w_.ControlWindow(NameEntry), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  ui_.Settle();
  // Still 1: the second turn did not pass through Wheel.
  EXPECT_EQ(wheels, 1);
  EXPECT_TRUE(w_.Exists());
}

}  // namespace
