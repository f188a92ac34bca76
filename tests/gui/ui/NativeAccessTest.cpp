// What the desktop classes do with a window's native side, on a frameless window cut to an
// ellipse (as the program's About window is): the window's handle, a window procedure put in front
// of the runtime's (subclassing) that sees the mouse buttons, dragging the window by
// WM_SYSCOMMAND, and procedures that can still be put back after the model closed the window.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/Gallery.h"

namespace {

using rt::Control;
using rt::test::NativeDriver;

enum : Control { Picture = 1, Version, CloseButton };
// Counted up from rt::EventUser, so they pass through the same Accept loop as the runtime's own
// events; MouseButtonProc uses 0 for "nothing to post".
enum : int { LeftDown = rt::EventUser, LeftUp, RightDown, RightUp };

const rt::WindowDecl Layout = rt::window("", {0, 0, 230, 215})
                                  .noFrame()
                                  .add(rt::image(Picture, "about.bmp", {0, 0, 230, 215}))
                                  .add(rt::string(Version, "Version 1.0", {73, 120, 129, 10}))
                                  .add(rt::button(CloseButton, "", {117, 159, 30, 27}).tip("Click here to close\r\nthis window."));

// The window's thread writes the flags and the test's thread reads them, hence the atomics.
// shownBeforeRegion starts true and the two AfterClose flags false, the values the tests reject,
// so a flag still untouched fails its test.
std::atomic<WNDPROC> previous{nullptr};
std::atomic<int> aboutThread{0};
std::atomic<bool> moving{false};
std::atomic<bool> shownBeforeRegion{true};
std::atomic<bool> aliveAfterClose{false};
std::atomic<bool> oursAfterClose{false};
std::mutex eventsMutex;
std::vector<int> events;

// Runs the former procedure first and hands back its result, so the runtime still gets each
// message; the button event is only posted, for About's Accept loop to take up later. The moving
// flag follows the messages Windows sends as its modal move loop starts and ends.
LRESULT CALLBACK MouseButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = CallWindowProcW(previous.load(), h, msg, wp, lp);
  int event = msg == WM_LBUTTONDOWN ? LeftDown : msg == WM_LBUTTONUP ? LeftUp : msg == WM_RBUTTONDOWN ? RightDown
              : msg == WM_RBUTTONUP ? RightUp : 0;
  if (event) rt::Post(event, 0, aboutThread);
  if (msg == WM_ENTERSIZEMOVE) moving = true;
  if (msg == WM_EXITSIZEMOVE) moving = false;
  return r;
}

void About() {
  aboutThread = rt::ThisThread();
  auto w = rt::Window::Open(Layout);
  // Control 0 is the window itself. Hidden before the first Accept, it stays out of sight until
  // the ellipse is set and Unhide runs.
  w->Hide(0);
  HWND hwnd = static_cast<HWND>(w->NativeHandle());
  while (w->Accept()) {
    switch (w->Event()) {
      case rt::EventOpenWindow: {
        // Stays on while the size is read and the picture and ellipse are set from it, so these
        // numbers share one unit.
        w->Set(0, rt::Prop::Pixels, 1);
        int width = static_cast<int>(w->Get(0, rt::Prop::Width).ToInteger());
        int height = static_cast<int>(w->Get(0, rt::Prop::Height).ToInteger());
        previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MouseButtonProc)));
        w->SetRect(Picture, {0, 0, width, height});
        shownBeforeRegion = IsWindowVisible(hwnd) != 0;
        w->SetEllipticRegion({1, 1, width - 1, height - 1});
        SetWindowTextW(hwnd, L"About");
        w->Set(0, rt::Prop::Pixels, 0);
        w->Unhide(0);
        break;
      }
      // Posted, not sent: the drag runs its own message loop until the button is released, and a
      // send would hold up the recording of the press below until then.
      case LeftDown: PostMessageW(hwnd, WM_SYSCOMMAND, 0xF012, 0); [[fallthrough]];
      case LeftUp:
      case RightDown:
      case RightUp: {
        std::lock_guard lock(eventsMutex);
        events.push_back(w->Event());
        break;
      }
      case rt::EventAccepted:
        if (w->Field() == CloseButton) w->Post(rt::EventCloseWindow);
        break;
      case rt::EventCloseWindow:
      case rt::EventCloseDown: w->Close(); break;
      default: break;
    }
  }
  w.reset();
  // The model has closed the window; the objects of the procedure still take back their
  // procedures from the native window, which lives until the thread waits or ends.
  aliveAfterClose = IsWindow(hwnd) != 0;
  // Has to be read before the next line puts the old procedure back.
  oursAfterClose = GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(MouseButtonProc);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous.load()));
}

std::vector<int> Events() {
  std::lock_guard lock(eventsMutex);
  return events;
}

using rt::test::ClickWith;

// Acts where the pointer is: dx and dy are zero, and MOUSEEVENTF_MOVE without MOUSEEVENTF_ABSOLUTE
// is relative, so it makes a move input without shifting the pointer.
void Mouse(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof in);
}

class NativeAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::test::WriteTestBitmap("about.bmp", 120, 120);
    {
      std::lock_guard lock(eventsMutex);
      // The list is shared by the tests of this process, so it is emptied before a new About can
      // record.
      events.clear();
    }
    thread_ = ui_.Start(About);
    window_ = ui_.ActiveWindow(thread_);
    ASSERT_TRUE(window_);
    hwnd_ = window_.Handle();
    // Unhide is the last step of EventOpenWindow, so a visible window already has its procedure,
    // ellipse and title.
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(hwnd_) != 0; }));
    SetForegroundWindow(hwnd_);
  }

  NativeDriver ui_;
  int thread_ = 0;
  rt::test::NativeProbe window_;
  HWND hwnd_ = nullptr;
};

TEST_F(NativeAccess, AFramelessWindowCutToAnEllipseShowsOnlyOnceItHasItsShape) {
  EXPECT_FALSE(shownBeforeRegion);
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(rt::win32::WindowText(hwnd_), "About");
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into a region that must already exist and returns ERROR for a window
  // without one, so this also proves that a shape was set.
  ASSERT_NE(GetWindowRgn(hwnd_, region), ERROR);
  RECT r;
  GetWindowRect(hwnd_, &r);
  // Region coordinates count from the window's top left corner, not the screen's, so half the size
  // is the middle.
  EXPECT_TRUE(PtInRegion(region, (r.right - r.left) / 2, (r.bottom - r.top) / 2));
  EXPECT_FALSE(PtInRegion(region, 3, 3));  // the corners neither show nor take clicks
  DeleteObject(region);
  // The picture fills the window.
  RECT picture;
  GetWindowRect(window_.ControlWindow(Picture), &picture);
  EXPECT_EQ(picture.right - picture.left, r.right - r.left);
  rt::test::Shot("ellipse.png");
}

TEST_F(NativeAccess, APressOnThePictureReachesTheWindowsProcedureAndDragsTheWindow) {
  RECT before;
  GetWindowRect(hwnd_, &before);
  POINT on{before.left + 60, before.top + (before.bottom - before.top) / 2};
  ASSERT_TRUE(rt::test::MovePointer(on));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  // The pointer may move only after the move loop has begun, or the first step would not drag the
  // window.
  ASSERT_TRUE(NativeDriver::WaitFor([] { return moving.load(); }));
  // Each step of the mouse once the window has followed the one before.
  for (int step = 1; step <= 5; ++step) {
    ASSERT_TRUE(rt::test::MovePointer({on.x + 10 * step, on.y + 6 * step}));
    Mouse(MOUSEEVENTF_MOVE);
    // Step 3, for example, must find the window 30 pixels right and 18 down; five steps add up to
    // the 50 and 30 checked below.
    EXPECT_TRUE(NativeDriver::WaitFor([&] {
      const RECT now = rt::test::ScreenRect(hwnd_);
      return now.left - before.left == 10 * step && now.top - before.top == 6 * step;
    })) << "step " << step;
  }
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(NativeDriver::WaitFor([] { return !moving.load(); }));
  RECT after;
  GetWindowRect(hwnd_, &after);
  EXPECT_EQ(after.left - before.left, 50);
  EXPECT_EQ(after.top - before.top, 30);
  ui_.Settle();
  ASSERT_FALSE(Events().empty());
  // Only the first event is checked, so the test does not depend on whether the release that ends
  // the drag is recorded too.
  EXPECT_EQ(Events().front(), LeftDown);
}

TEST_F(NativeAccess, RightButtonsAndReleasesMoveNothingAndAButtonIsTheButtons) {
  RECT before;
  GetWindowRect(hwnd_, &before);
  ClickWith(POINT{before.left + 60, before.top + 100}, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(NativeDriver::WaitFor([] { return Events().size() >= 2; }));
  // Gives a surplus event time to arrive before the exact comparison.
  ui_.Settle();
  EXPECT_EQ(Events(), (std::vector<int>{RightDown, RightUp}));
  RECT after;
  GetWindowRect(hwnd_, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);

  // The close button takes its own click: no press of the picture, the window closes.
  RECT button;
  GetWindowRect(window_.ControlWindow(CloseButton), &button);
  ClickWith(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2}, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(ui_.WaitThreadEnded(thread_));
  // Still the two right-button events: the thread has ended, so nothing more can be recorded.
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(NativeAccess, ProceduresPutInFrontStayValidUntilTheWindowProceduresObjectsAreDone) {
  EXPECT_TRUE(window_.Close());
  EXPECT_TRUE(ui_.WaitThreadEnded(thread_));
  EXPECT_TRUE(aliveAfterClose);
  EXPECT_TRUE(oursAfterClose);
  // Windows destroys a thread's remaining windows when the thread ends.
  EXPECT_FALSE(IsWindow(hwnd_));
}

}  // namespace
