/*
 * Tests the notification area icon of a frame window in two halves. TrayIconClass adds and removes
 * the icon and takes over the runtime events that hide and restore the window. The window
 * procedure put in by InstallTrayWindowProc turns mouse messages from the icon into posted events.
 * The two meet when the taskbar is created again: the procedure reports it, and the owner adds the
 * icon once more from the name and tip the class has kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/DesktopEvents.h"
#include "desktop/TrayIcon.h"
#include "desktop/TrayWindowProc.h"
#include "platform/os/fake/FakeDesktop.h"
#include "tests/unit/desktop/RecordingRuntime.h"

namespace {

using rt::os::FakeDesktop;
using Posted = RecordingRuntime::Posted;

class TrayIcon : public ::testing::Test {
 protected:
  TrayIcon() { runtime.window = frame; }

  FakeDesktop fake;
  rt::os::ScopedDesktop scope{fake};
  RecordingRuntime runtime;
  rt::os::WindowHandle frame = fake.AddWindow({.caption = "Frame", .own = true});
};

TEST_F(TrayIcon, InitAddsTheIconWithItsResourceTipAndCallbackMessage) {
  TrayIconClass icon;
  icon.Init(101, false, false, "0Orvalis_ico", "Orvalis");
  const auto added = fake.TrayIcon(frame, 101);
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(added->callbackMessage, 0x440u);
  EXPECT_EQ(added->icon, fake.LoadProgramIcon("0Orvalis_ico"));
  EXPECT_EQ(added->tip, "Orvalis");
  EXPECT_EQ(icon.HWND, frame);
  EXPECT_EQ(icon.HWNDPROC, fake.WindowProcOf(frame));   // kept, not replaced
  EXPECT_NE(TaskbarCreatedMessage(), 0u);

  icon.Kill();
  EXPECT_FALSE(fake.TrayIcon(frame, 101).has_value());
  EXPECT_EQ(runtime.HandlerCount(), 0u);
}

TEST_F(TrayIcon, IconNamesAndTips) {
  struct NameCase {
    const char* given;
    const char* stored;
  };
  // Trailing blanks go first, then a final ".ico" becomes "_ico", so "tray.ico" with blanks is
  // stored as "tray_ico". A bare ".ico" has no name before it and stays, and ".icon" is a
  // different ending.
  const NameCase names[] = {{"0Orvalis.ico", "0Orvalis_ico"}, {"0Orvalis_ico", "0Orvalis_ico"},
                            {"a.ico", "a_ico"},               {".ico", ".ico"},
                            {"x.icon", "x.icon"},             {"tray.ico   ", "tray_ico"}};
  TrayIconClass icon;
  icon.Init(1, false, false, "first.ico", "tip");
  for (const NameCase& n : names) {
    // Each round adds the icon under the same number 1, so the previous one is taken away first.
    fake.DeleteTrayIcon(frame, 1);
    EXPECT_TRUE(icon.AddIcon(n.given, "tip"));
    EXPECT_EQ(icon.GetIcon(), n.stored) << n.given;
  }

  // 62 + 1 + 3 = 66 characters once the two blanks are clipped. The icon shows the first 63,
  // counted in characters and not bytes, as "é" takes two bytes in UTF-8.
  const std::string longTip = std::string(62, 't') + "éxyz  ";
  fake.DeleteTrayIcon(frame, 1);
  icon.AddIcon("a.ico", longTip);
  EXPECT_EQ(fake.TrayIcon(frame, 1)->tip, std::string(62, 't') + "é");   // 63 characters shown
  EXPECT_EQ(icon.GetTip(), std::string(62, 't') + "éxyz");                // the whole clipped tip kept

  fake.DeleteTrayIcon(frame, 1);
  fake.FailTrayAdd(true);
  EXPECT_FALSE(icon.AddIcon("a.ico", "tip"));
}

TEST_F(TrayIcon, IconizingHidesTheWindowAndRestoringBringsItBack) {
  TrayIconClass icon;
  icon.Init(101, false, false, "0Orvalis_ico", "Orvalis");
  // The window starts out minimised, so the IsIconic check below proves that the handler has
  // undone that state as well as hidden the window.
  fake.ShowWindow(frame, rt::os::ShowCommand::Minimize);
  EXPECT_EQ(runtime.Fire(frame, 0x224), WindowRuntimeLink::ConsumeEvent);
  EXPECT_FALSE(fake.IsVisible(frame));
  EXPECT_FALSE(fake.IsIconic(frame));
  EXPECT_EQ(runtime.Fire(frame, 0x234), WindowRuntimeLink::ConsumeEvent);
  EXPECT_FALSE(fake.IsVisible(frame));

  // Bringing the window back also puts it in front, and the icon stays where it is.
  EXPECT_EQ(runtime.Fire(frame, 0x222), WindowRuntimeLink::ConsumeEvent);
  EXPECT_TRUE(fake.IsVisible(frame));
  EXPECT_EQ(fake.Foreground(), frame);
  EXPECT_TRUE(fake.TrayIcon(frame, 101).has_value());
}

TEST_F(TrayIcon, MinimiseToTaskbarOrNoSubclassingLeavesIconizingToTheRuntime) {
  // Either setting alone is enough to keep the handlers off, while the icon is added in both
  // cases.
  for (auto [toTaskbar, noSubclassing] : {std::pair{true, false}, std::pair{false, true}}) {
    TrayIconClass icon;
    icon.Init(7, toTaskbar, noSubclassing, "a.ico", "tip");
    EXPECT_EQ(runtime.HandlerCount(), 0u);
    EXPECT_TRUE(fake.TrayIcon(frame, 7).has_value());
  }
  // Kill was not called: the object takes its icon away when it goes out of scope at the end of a
  // round.
  EXPECT_FALSE(fake.TrayIcon(frame, 7).has_value());
}

TEST_F(TrayIcon, TheOwnersProcedureTurnsCallbacksIntoEventsAndReAddsAfterTaskbarCreated) {
  TrayIconClass icon;
  icon.Init(101, false, false, "0Orvalis_ico", "Orvalis");
  const rt::os::ProcHandle own = fake.WindowProcOf(frame);
  InstallTrayWindowProc(frame, 1);

  namespace msg = rt::os::msg;
  // Five mouse messages go in but four events come out: a button press alone is answered with 0
  // and posts nothing.
  for (unsigned mouse : {msg::LButtonUp, msg::RButtonUp, msg::LButtonDblClk, msg::RButtonDblClk, msg::LButtonDown}) {
    EXPECT_EQ(fake.Deliver(frame, TrayCallbackMessage, 101, mouse), 0);
  }
  EXPECT_EQ(runtime.TakePosted(), (std::vector<Posted>{{TrayClickEvent, 1},
                                                        {TrayRightClickEvent, 1},
                                                        {TrayDoubleClickEvent, 1},
                                                        {TrayRightDoubleClickEvent, 1}}));
  EXPECT_TRUE(fake.Received(frame).empty());   // callbacks go no further

  // A new taskbar has lost the icon, and the class does not add it again by itself. The owner has
  // to do so when the event arrives.
  fake.RecreateTaskbar();
  EXPECT_FALSE(fake.TrayIcon(frame, 101).has_value());
  EXPECT_EQ(runtime.TakePosted(), (std::vector<Posted>{{TaskbarCreatedEvent, 1}}));
  ASSERT_EQ(fake.Received(frame).size(), 1u);   // the broadcast goes on
  // What the owner does on TaskbarCreatedEvent:
  EXPECT_TRUE(icon.AddIcon(icon.GetIcon(), icon.GetTip()));
  EXPECT_EQ(fake.TrayIcon(frame, 101)->tip, "Orvalis");

  RemoveTrayWindowProc(frame);
  EXPECT_EQ(fake.WindowProcOf(frame), own);
}

}  // namespace
