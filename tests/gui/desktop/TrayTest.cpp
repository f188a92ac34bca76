// The notification-area icon on Wine's own notification area: added, its callback message
// turned into the program events, added again after "TaskbarCreated", removed.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/DesktopEvents.h"
#include "desktop/TrayIcon.h"
#include "desktop/TrayWindowProc.h"
#include "tests/support/win32/RealWindows.h"
#include "tests/unit/desktop/RecordingRuntime.h"

#include <shellapi.h>

namespace {

using Posted = RecordingRuntime::Posted;

using rt::test::TrayIconShown;

// Checks the tray icon and its window procedure against a real notification area, with a recording
// runtime collecting the events they post. The first test follows one icon from being added,
// through mouse callbacks and a lost taskbar, to its removal; the second fires the iconize and
// restore events at the owner and looks at the real window's state. The runtime must have its
// window set before the icon is initialised.
TEST(Tray, TheIconComesGoesAndTurnsCallbacksIntoEvents) {
  HWND frame = rt::test::MakeWindow(L"Tray owner");
  ASSERT_NE(frame, nullptr);
  RecordingRuntime runtime;
  runtime.window = reinterpret_cast<rt::os::WindowHandle>(frame);

  TrayIconClass icon;
  icon.Init(101, false, false, "0Orvalis_ico", "Orvalis");
  EXPECT_TRUE(TrayIconShown(frame, 101));
  InstallTrayWindowProc(reinterpret_cast<rt::os::WindowHandle>(frame), 1);

  // Five callbacks but four events: the mouse move must produce none. The 1 given to
  // InstallTrayWindowProc comes back as the thread of each event.
  for (UINT mouse : {WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MOUSEMOVE}) {
    PostMessageW(frame, TrayCallbackMessage, 101, mouse);
  }
  std::vector<Posted> posted;
  EXPECT_TRUE(rt::test::PumpUntil([&] {
    // Events may arrive over several rounds of pumping, so each round's batch is appended before
    // counting.
    for (const Posted& p : runtime.TakePosted()) posted.push_back(p);
    return posted.size() >= 4;
  }));
  EXPECT_EQ(posted, (std::vector<Posted>{{TrayClickEvent, 1},
                                         {TrayRightClickEvent, 1},
                                         {TrayDoubleClickEvent, 1},
                                         {TrayRightDoubleClickEvent, 1}}));

  // The taskbar comes back without our icon: "TaskbarCreated" tells the owner to add it again.
  NOTIFYICONDATAW gone{};
  // Window and id together name the icon. Deleting it directly leaves the icon object untouched,
  // so it still holds the icon and tip used below.
  gone.cbSize = sizeof gone;
  gone.hWnd = frame;
  gone.uID = 101;
  Shell_NotifyIconW(NIM_DELETE, &gone);
  ASSERT_FALSE(TrayIconShown(frame, 101));
  // A message number of 0 would be WM_NULL, and the post below would prove nothing.
  ASSERT_NE(TaskbarCreatedMessage(), 0u);
  PostMessageW(frame, TaskbarCreatedMessage(), 0, 0);
  posted.clear();
  ASSERT_TRUE(rt::test::PumpUntil([&] {
    for (const Posted& p : runtime.TakePosted()) posted.push_back(p);
    return !posted.empty();
  }));
  EXPECT_EQ(posted, (std::vector<Posted>{{TaskbarCreatedEvent, 1}}));
  // The window procedure just reports the event; the test plays the owner and adds the icon again.
  EXPECT_TRUE(icon.AddIcon(icon.GetIcon(), icon.GetTip()));
  EXPECT_TRUE(TrayIconShown(frame, 101));

  RemoveTrayWindowProc(reinterpret_cast<rt::os::WindowHandle>(frame));
  icon.Kill();
  EXPECT_FALSE(TrayIconShown(frame, 101));
  DestroyWindow(frame);
}

TEST(Tray, AnIconizedOwnerIsHiddenAndRestoredToTheFront) {
  HWND frame = rt::test::MakeWindow(L"Tray owner");
  HWND other = rt::test::MakeWindow(L"Another window", nullptr, 500, 100);
  RecordingRuntime runtime;
  runtime.window = reinterpret_cast<rt::os::WindowHandle>(frame);
  TrayIconClass icon;
  icon.Init(102, false, false, "0Orvalis_ico", "Orvalis");
  const auto handle = reinterpret_cast<rt::os::WindowHandle>(frame);

  ShowWindow(frame, SW_MINIMIZE);
  EXPECT_EQ(runtime.Fire(handle, 0x224), WindowRuntimeLink::ConsumeEvent);   // iconize
  EXPECT_FALSE(IsWindowVisible(frame));
  // Hidden and no longer minimised.
  EXPECT_FALSE(IsIconic(frame));

  // With another window in front first, finding the frame in front afterwards must come from the
  // restore.
  ASSERT_TRUE(rt::test::ToFront(other));
  EXPECT_EQ(runtime.Fire(handle, 0x222), WindowRuntimeLink::ConsumeEvent);   // restore
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_TRUE(rt::test::PumpUntil([&] { return GetForegroundWindow() == frame; }));

  icon.Kill();
  DestroyWindow(other);
  DestroyWindow(frame);
}

}  // namespace
