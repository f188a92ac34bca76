/*
 * Checks how HotKeyClass turns key names into registrations, reports presses and lets go of the
 * window it hooked. The fake desktop holds the registrations and the messages that reach the
 * window, while the recording runtime names the current window and collects posted events. A test
 * calls Init, which replaces the window's procedure, then AddKey and Enable, and presses keys
 * through the fake. A press travels through that procedure to the object and on to the window, so
 * both ends can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/DesktopEvents.h"
#include "desktop/HotKeys.h"
#include "platform/os/fake/FakeDesktop.h"
#include "tests/unit/desktop/RecordingRuntime.h"

namespace {

using rt::os::FakeDesktop;
namespace mod = rt::os::hotkeymod;

class HotKeys : public ::testing::Test {
 protected:
  // The body runs after all the member initialisers, so frame already has its handle here although
  // it is declared last.
  HotKeys() { runtime.window = frame; }

  std::vector<unsigned> MessagesSeenByTheWindow() {
    std::vector<unsigned> seen;
    for (const auto& m : fake.Received(frame)) seen.push_back(m.message);
    return seen;
  }

  FakeDesktop fake;
  // Declared after the fake it refers to, so it is destroyed before it; frame below also needs the
  // fake to exist first.
  rt::os::ScopedDesktop scope{fake};
  RecordingRuntime runtime;
  rt::os::WindowHandle frame = fake.AddWindow({.caption = "Frame", .own = true});
};

class RecordingHotKeys : public HotKeyClass {
 public:
  std::vector<std::string> bad, pressed;
  void OnBadKey(std::string_view s) override { bad.emplace_back(s); }
  void OnHotKey(std::string_view s, int id) override { pressed.push_back(std::string(s) + "#" + std::to_string(id)); }
};

TEST_F(HotKeys, KeysAreRegisteredOnlyWhileEnabledWithIdsInCodeOrder) {
  HotKeyClass keys;
  keys.Init();
  keys.AddKey("WinS");
  keys.AddKey("WinP");
  keys.AddKey("WinS");
  EXPECT_TRUE(fake.HotKeys().empty());
  // The second "WinS" adds no row.
  ASSERT_EQ(keys.KEYQ.Records(), 2);

  keys.Enable();
  using R = FakeDesktop::HotKeyRegistration;
  // Ids follow the key codes, not the order of adding: WinP is 850h and WinS 853h, so P gets id 1.
  EXPECT_EQ(fake.HotKeys(), (std::vector<R>{{frame, 1, mod::Win, 'P'}, {frame, 2, mod::Win, 'S'}}));
  // A flag, not a count: two keys are registered here.
  EXPECT_EQ(keys.KEYSREGISTERED, 1);

  keys.AddKey("^%F1");   // code 370h: first in code order, so every id moves up
  EXPECT_EQ(fake.HotKeys(), (std::vector<R>{{frame, 1, mod::Alt | mod::Control, 0x70},
                                            {frame, 2, mod::Win, 'P'},
                                            {frame, 3, mod::Win, 'S'}}));

  keys.Disable();
  EXPECT_TRUE(fake.HotKeys().empty());
  // Disabling gives up the registrations but keeps the rows.
  EXPECT_EQ(keys.KEYQ.Records(), 3);
  EXPECT_EQ(keys.KEYSREGISTERED, 0);
}

TEST_F(HotKeys, UnknownAndTakenKeys) {
  RecordingHotKeys keys;
  keys.Init();
  fake.HoldHotKey(mod::Win, 'S');   // another program has Win+S
  keys.AddKey("LShift");            // not among the first 92 names
  keys.AddKey("WinS");
  keys.AddKey("WinP");
  keys.Enable();
  EXPECT_EQ(keys.bad, std::vector<std::string>{"LShift"});
  // Only the taken key lands here; the unknown name was reported through OnBadKey instead.
  ASSERT_EQ(keys.FAILEDKEYQ.Records(), 1);
  keys.FAILEDKEYQ.Get(1);
  EXPECT_EQ(keys.FAILEDKEYQ->KEY.Clip(), "WinS");
  // One key that fails to register does not keep the others from working.
  EXPECT_TRUE(fake.PressHotKey(mod::Win, 'P'));
}

TEST_F(HotKeys, APressQueuesTheKeyPostsTheEventAndStillReachesTheWindow) {
  RecordingHotKeys keys;
  keys.Init();
  keys.AddKey("WinS");
  keys.AddKey("WinP");
  keys.Enable();

  ASSERT_TRUE(fake.PressHotKey(mod::Win, 'P'));
  ASSERT_TRUE(fake.PressHotKey(mod::Win, 'S'));
  fake.Deliver(frame, rt::os::msg::HotKey, 7, 12345);   // an id nobody registered

  // Each message posts one event, the unknown id included.
  EXPECT_EQ(runtime.TakePosted(), (std::vector<RecordingRuntime::Posted>{
                                      {HotKeyEvent, 0}, {HotKeyEvent, 0}, {HotKeyEvent, 0}}));
  EXPECT_EQ(keys.pressed, (std::vector<std::string>{"WinP#1", "WinS#2", "12345#7"}));
  HotKeyClass::KeyRow row;
  ASSERT_TRUE(keys.TakePressedKey(row));
  // Presses come out in the order they went in. The one with the unknown id has code 0 and the
  // message's last parameter as its text.
  EXPECT_EQ(row.ID, keys.ParseKey("WinP"));
  ASSERT_TRUE(keys.TakePressedKey(row));
  EXPECT_EQ(row.ID, 0x853);
  ASSERT_TRUE(keys.TakePressedKey(row));
  EXPECT_EQ(row.ID, 0);
  EXPECT_EQ(row.KEY.Clip(), "12345");
  EXPECT_FALSE(keys.TakePressedKey(row));

  using rt::os::msg::HotKey;
  EXPECT_EQ(MessagesSeenByTheWindow(), (std::vector<unsigned>{HotKey, HotKey, HotKey}));
}

// A procedure that someone installs after ours and that chains to the one it replaced.
rt::os::ProcHandle laterNext = 0;
// Kept outside the fixture because a window procedure is a plain function and cannot capture
// anything.
int laterCalls = 0;
rt::os::MessageResult RT_WINDOWPROC LaterProc(rt::os::WindowHandle w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  ++laterCalls;
  return rt::os::CurrentDesktop().CallProc(laterNext, w, m, wp, lp);
}

TEST_F(HotKeys, KillPutsBackTheWindowProcedureOnlyWhileItIsStillCurrent) {
  const rt::os::ProcHandle own = fake.WindowProcOf(frame);
  {
    HotKeyClass keys;
    keys.Init();
    EXPECT_EQ(keys.HWNDPROC, own);
    EXPECT_NE(fake.WindowProcOf(frame), own);
    keys.Kill();
    EXPECT_EQ(fake.WindowProcOf(frame), own);
  }
  {
    HotKeyClass keys;
    keys.Init();
    keys.AddKey("WinP");
    keys.Enable();
    // The handle returned is the procedure that Init installed, so LaterProc passes its messages
    // on to ours.
    laterNext = fake.SetWindowProc(frame, rt::os::ProcOf(&LaterProc));
  }   // released while the later procedure is current: it stays, and ours stays behind it
  EXPECT_TRUE(fake.HotKeys().empty());
  EXPECT_EQ(fake.WindowProcOf(frame), rt::os::ProcOf(&LaterProc));

  // Ours, left in the chain without its object, passes every message on untouched.
  fake.Deliver(frame, rt::os::msg::HotKey, 1, 0);
  fake.Deliver(frame, 0x1234, 0, 0);
  EXPECT_EQ(laterCalls, 2);
  EXPECT_EQ(MessagesSeenByTheWindow(), (std::vector<unsigned>{rt::os::msg::HotKey, 0x1234}));
  EXPECT_TRUE(runtime.TakePosted().empty());
}

}  // namespace
