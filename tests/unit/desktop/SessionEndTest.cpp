/*
 * Checks how a listener on the program's frame window handles the end of a session: it answers
 * both messages with 1, posts an event for each and keeps them from the window's own procedure.
 * The second test stacks it on the tray and hot key procedures, which share that window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/DesktopEvents.h"
#include "desktop/HotKeys.h"
#include "desktop/SessionEnd.h"
#include "desktop/TrayWindowProc.h"
#include "platform/os/fake/FakeDesktop.h"
#include "tests/unit/desktop/RecordingRuntime.h"

namespace {

using rt::os::FakeDesktop;
using Posted = RecordingRuntime::Posted;
namespace msg = rt::os::msg;

class SessionEnd : public ::testing::Test {
 protected:
  SessionEnd() { runtime.window = frame; }

  std::vector<unsigned> MessagesSeenByTheWindow() {
    std::vector<unsigned> seen;
    for (const auto& m : fake.Received(frame)) seen.push_back(m.message);
    return seen;
  }

  FakeDesktop fake;
  rt::os::ScopedDesktop scope{fake};
  RecordingRuntime runtime;
  rt::os::WindowHandle frame = fake.AddWindow({.caption = "Frame", .own = true});
};

TEST_F(SessionEnd, BothMessagesAreAnsweredWithConsentAndGoNoFurther) {
  // With the window set to answer 0, a 1 can come from the listener alone. After Kill the same
  // message gets the 0 again.
  fake.SetAnswer(frame, msg::QueryEndSession, 0);   // the window itself would refuse
  SessionEndClass listener;
  listener.Init(1, 1);
  EXPECT_TRUE(runtime.Immediate(frame));

  EXPECT_EQ(fake.Deliver(frame, msg::QueryEndSession, 0, 0), 1);
  EXPECT_EQ(fake.Deliver(frame, msg::EndSession, 1, 0), 1);
  fake.Deliver(frame, 0x1234, 0, 0);
  EXPECT_EQ(runtime.TakePosted(), (std::vector<Posted>{{QueryEndSessionEvent, 0}, {EndSessionEvent, 0}}));
  EXPECT_EQ(MessagesSeenByTheWindow(), std::vector<unsigned>{0x1234});

  listener.Kill();
  EXPECT_EQ(fake.Deliver(frame, msg::QueryEndSession, 0, 0), 0);
}

TEST_F(SessionEnd, TheFramesThreeProceduresChainAndComeOffInReverseOrder) {
  const rt::os::ProcHandle own = fake.WindowProcOf(frame);
  InstallTrayWindowProc(frame, 1);
  HotKeyClass keys;
  keys.Init();
  keys.AddKey("WinS");
  keys.Enable();
  SessionEndClass listener;
  listener.Init(1, 1);

  fake.PressHotKey(rt::os::hotkeymod::Win, 'S');
  EXPECT_EQ(fake.Deliver(frame, msg::QueryEndSession, 0, 0), 1);
  EXPECT_EQ(runtime.TakePosted(), (std::vector<Posted>{{HotKeyEvent, 0}, {QueryEndSessionEvent, 0}}));
  // The hot key message is passed on to the window, the session query is not.
  EXPECT_EQ(MessagesSeenByTheWindow(), std::vector<unsigned>{msg::HotKey});

  // Removal runs against the order of installation: each procedure comes off while it is the
  // outermost, and the window ends with the one it started with.
  listener.Kill();
  keys.Kill();
  RemoveTrayWindowProc(frame);
  EXPECT_EQ(fake.WindowProcOf(frame), own);
}

}  // namespace
