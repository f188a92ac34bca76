// The manual Send: finding the target, its four failures, bringing the target to the front, the
// delay, and the token expansion with values typed as they stand.
#include <gtest/gtest.h>

#include "accounts/Send.h"
#include "platform/core/Picture.h"
#include "tests/support/HeapWatch.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

using rt::os::WindowHandle;

// Works on the record buffer of the calling thread, so it has to run on the thread that then
// sends: SendToTargetWindow takes no argument and finds its account in PAS. The record is blanked
// first, so a field not set here, such as the URL, holds nothing from before.
void FillAccount(const AccountSpec& a) {
  *PAS = PasswordRecord{};
  PAS->Category = "Web";
  PAS->Description = a.description;
  PAS->Name = a.name;
  PAS->Password = a.password;
  PAS->TargetWindow = a.pattern;
  PAS->TargetWindowText = a.requiredText;
  PAS->Action = a.action;
  // The record keeps the delay, in seconds, in one byte, so a test can ask for 255 at most; a
  // larger number would wrap round.
  PAS->Wait = static_cast<std::uint8_t>(a.wait);
  PAS->Notes = a.notes;
}

// Calls the Send directly, without starting the frame: SetUp puts in place by hand the global
// state the Send reads, and each test drives the simulated clock itself. StartSend only begins the
// work; a test then needs RunUntilDone or WaitThreadEnded before it can judge the outcome.
class SendTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The program's frame stands on the desktop as the frame sets it.
    FrameWindowHandle = link_.frame;
    DesktopWindowHandle = desktop_.DesktopWindow();
    // Needed because the Send gives up when the user is logged off; without it the typing tests
    // would see nothing typed.
    LoggedOn = true;
  }

  // Runs the Send of an account on a thread of its own, as the account list does.
  int StartSend(const AccountSpec& a) {
    // The account is captured by value: callers pass a temporary that may be gone while the thread
    // is still in its delay.
    return ui_.Start([a] {
      FillAccount(a);
      SendToTargetWindow();
    });
  }

  // Lets the activation rounds and waits run until a message shows or the thread ends.
  std::optional<rt::MessageRequest> RunUntilDone(int thread) {
    // Each round moves the clock by one activation pause. The limit of 200 makes a Send that never
    // finishes fail the test instead of hanging it.
    for (int i = 0; i < 200 && rt::ThreadRunning(thread); ++i) {
      // Looked for before the clock moves, since a box may already be open when StartSend returns.
      // The box is left unanswered, so its thread waits until the test answers it.
      if (auto m = ui_.PendingMessage(thread)) return m;
      ui_.Advance(ActivationPauseMs);
    }
    // Catches a box opened by the last advance; empty when the thread ended without one.
    return ui_.PendingMessage(thread);
  }
};

TEST_F(SendTest, EachFailureIsShownAndNothingIsTyped) {
  using World = rt::os::FakeDesktop;
  struct Case {
    const char* name;
    // Runs after the frame's window has been added to the case's desktop, so a case can refer to
    // FrameWindowHandle.
    std::function<void(World&)> build;
    AccountSpec account;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no window matches the pattern",
       [](World& w) { w.AddWindow({.caption = "Untitled - Notepad"}); },
       {.pattern = "*Login*"},
       "Target window (*Login*) does not exist."},
      {"only the program's own windows and a hidden one match",
       [](World& w) {
         // Both titles do match the pattern, as case is ignored; the windows are passed over for
         // being the program's own and for being hidden.
         w.AddWindow({.caption = "Orvalis Form", .own = true});
         w.AddWindow({.caption = "Orvalis Hidden", .visible = false});
       },
       {.pattern = "*orvalis*"},
       "Target window (*orvalis*) does not exist."},
      {"the first matching window lacks the required text, the second has it",
       [](World& w) {
         // The parent is added while the child's description is being built, so each login window
         // exists before its text. The second login window would satisfy the required text, which
         // shows that the search stops at the first title that matches.
         w.AddWindow({.caption = "Welcome", .parent = w.AddWindow({.caption = "Bank Login"})});
         w.AddWindow({.caption = "Password:", .parent = w.AddWindow({.caption = "Bank Login"})});
       },
       {.pattern = "Bank Login", .requiredText = "Password*"},
       "Target window (Bank Login) does not contain \"Password*\"."},
      {"no pattern and no window in front since the start",
       [](World& w) { w.AddWindow({.caption = "Untitled - Notepad"}); },
       {},
       "Target window not set, and no window has received focus since Qel Orvalis has started."},
      {"the target will not come to the front",
       [](World& w) {
         // The window is found but refuses the front at every asking, so the message comes only
         // after the Send has used up its rounds.
         w.AddWindow({.caption = "Bank Login"});
         w.RefuseForeground(true);
       },
       {.pattern = "*login"},
       "Unable to set focus on target window."},
      {"only a window the system reports as the frame's topmost child matches",
       [](World& w) {
         // Not marked as the program's own, so only its place as the frame's topmost child rules
         // it out.
         const WindowHandle top = w.AddWindow({.caption = "Orvalis Toolbar"});
         w.SetTopChild(FrameWindowHandle.load(), top);
       },
       {.pattern = "Orvalis*"},
       "Target window (Orvalis*) does not exist."},
      {"the only matching window takes no input",
       [](World& w) { w.AddWindow({.caption = "Bank Login", .enabled = false}); },
       {.pattern = "Bank*"},
       "Target window (Bank*) does not exist."},
      {"only the shell's windows match",
       [](World& w) {
         // The pattern fits any title, including that of the frame, so the message proves that
         // every window on this desktop was excluded.
         w.AddWindow({.caption = "Wine System Tray", .className = "Shell_TrayWnd", .shell = true});
         w.AddWindow({.caption = "Program Manager", .className = "Progman", .shell = true});
       },
       {.pattern = "*"},
       "Target window (*) does not exist."},
      {"the window last in front has closed since",
       [](World& w) {
         // The remembered handle is still set although its window is gone, which gives the focus
         // message and not the one for a target never set.
         const WindowHandle notepad = w.AddWindow({.caption = "Untitled - Notepad"});
         LastForegroundWindow = notepad;
         w.RemoveWindow(notepad);
       },
       {},
       "Unable to set focus on target window."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A desktop for each case, so that windows of an earlier case can't match. Handles belong to
    // their desktop, hence the frame and desktop handles are set anew before the case is built.
    World world;
    rt::os::UseDesktop(&world);
    FrameWindowHandle = world.AddWindow({.caption = "Qel Orvalis", .own = true});
    DesktopWindowHandle = world.DesktopWindow();
    c.build(world);
    const int t = StartSend(c.account);
    auto message = RunUntilDone(t);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->caption, "Cannot Send");
    EXPECT_EQ(message->text, c.message);
    EXPECT_EQ(message->icon, rt::MessageIcon::None);
    EXPECT_EQ(message->buttons, rt::ButtonOk);
    // The thread stays in its message box until answered; only then can it end.
    ui_.Answer(rt::ButtonOk, t);
    EXPECT_TRUE(ui_.WaitThreadEnded(t));
    EXPECT_TRUE(world.Inputs().empty());
    // Must come before the end of the loop body, where the case's desktop is destroyed while the
    // pointer to it would still be in use.
    rt::os::UseDesktop(&desktop_);
    // A global that outlives the case's desktop.
    LastForegroundWindow = 0;
  }
}

TEST_F(SendTest, TypesTheActionIntoTheFirstMatchingWindow) {
  const WindowHandle other = AddProgramWindow("Calculator");
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  const WindowHandle second = AddProgramWindow("Second - Notepad");
  desktop_.BringToFront(other);
  const int t = StartSend({.pattern = "*Notepad*"});
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  // The default action types name, Tab, password, Enter; the desktop records the two keys as \t
  // and \n.
  EXPECT_EQ(desktop_.Typed(notepad), "jsmith\ts3cret\n");
  EXPECT_EQ(desktop_.Typed(second), "");
  EXPECT_EQ(desktop_.Foreground(), notepad);
  EXPECT_TRUE(Messages().empty());
}

// The text composed from the account and the key sender's working text and keystrokes hold the
// password; they go back to the heap overwritten, and so does the thread's record buffer when the
// thread ends.
TEST_F(SendTest, WhatTheSendComposedGoesBackToTheHeapOverwritten) {
  ORVALIS_NEEDS_HEAP_WATCH();
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  // Not copied into the thread's procedure, whose storage the thread frees as it ends.
  static const AccountSpec account{.name = "Nm5rTy2uJhWe", .password = "Pw7xQz3kLm9Yd", .pattern = "*Notepad*"};
  // Set up before the thread starts, so that it sees everything the Send frees.
  rt::test::FreedMemoryWatch freed({"Pw7xQz3kLm9Yd", "Nm5rTy2uJhWe"});
  const int t = ui_.Start([] {
    FillAccount(account);
    SendToTargetWindow();
  });
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  // Stopped only after the thread has ended, so the release of its record buffer is covered, while
  // the comparison of the typed text below is not.
  freed.Stop();
  EXPECT_EQ(freed.Found(), "");
  EXPECT_EQ(desktop_.Typed(notepad), "Nm5rTy2uJhWe\tPw7xQz3kLm9Yd\n");
}

TEST_F(SendTest, ABlankPatternTypesIntoTheWindowLastInFront) {
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  const WindowHandle other = AddProgramWindow("Calculator");
  desktop_.BringToFront(notepad);
  // The window in front is noted only when this is called, hence one call after each change.
  TrackForegroundWindow();
  // The program's own windows never become the target.
  desktop_.BringToFront(link_.frame);
  TrackForegroundWindow();
  desktop_.BringToFront(desktop_.AddWindow({.caption = "Orvalis Form", .own = true}));
  TrackForegroundWindow();
  ASSERT_EQ(LastForegroundWindow.load(), notepad);

  // No pattern is given, so the target is the remembered window, though a form of the program is
  // now in front.
  const int t = StartSend({.action = "[name]"});
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(desktop_.Typed(notepad), "jsmith");
  EXPECT_EQ(desktop_.Typed(other), "");
}

TEST_F(SendTest, TheTargetIsBroughtToTheFrontOverSeveralRounds) {
  const WindowHandle other = AddProgramWindow("Calculator");
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  desktop_.BringToFront(other);
  // The system lets the target come to the front only at the fourth asking.
  desktop_.RefuseForegroundFor(3);
  const int t = StartSend({.pattern = "*Notepad*", .action = "[NAME]"});
  // No message: three refusals are fewer than the rounds the Send allows itself.
  EXPECT_FALSE(RunUntilDone(t).has_value());
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(desktop_.Typed(notepad), "jsmith");
  EXPECT_EQ(desktop_.Typed(other), "");
}

TEST_F(SendTest, ATargetThatLosesTheFrontHalfWayStopsTheTypingAndTheUserIsTold) {
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  const WindowHandle other = AddProgramWindow("Calculator");
  // "jsmith", Tab and "a" have gone out (key down and up each) when the user clicks elsewhere.
  desktop_.SwitchForegroundAfter(16, other);
  const int t = StartSend({.password = "a{b}c", .pattern = "*Notepad*"});
  auto message = RunUntilDone(t);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->caption, "Cannot Send");
  EXPECT_EQ(message->text, "Unable to set focus on target window.");
  // Eight keys, down and up, make the 16 inputs let through; "{b}c" and the Enter are never sent.
  EXPECT_EQ(desktop_.Typed(notepad), "jsmith\ta");
  EXPECT_EQ(desktop_.Typed(other), "") << "nothing more is typed anywhere";
  ui_.Answer(rt::ButtonOk, t);
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
}

TEST_F(SendTest, ValuesAreTypedExactlyAsTheyStand) {
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  // Name and password hold text that looks like tokens. Were values expanded again, the name would
  // come out as "secret notes" and "[tab]" as a key.
  const int t = StartSend({.name = "[NOTES]", .password = "p[tab]w[[x]]", .pattern = "*Notepad*",
                           .notes = "secret notes"});
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(desktop_.Typed(notepad), "[NOTES]\tp[tab]w[[x]]\n");
}

TEST_F(SendTest, ALogOffDuringTheDelayEndsTheSend) {
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  const int t = StartSend({.pattern = "*Notepad*", .wait = 2});
  ui_.Advance(1000);
  // Halfway through the two seconds; the clock then runs to the end of the delay, when the typing
  // would have begun.
  LoggedOn = false;
  ui_.Advance(1000);
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(desktop_.Typed(notepad), "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SendTest, TheDelayStartsTheTypingLaterWithTheTargetInFrontAgain) {
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  const WindowHandle other = AddProgramWindow("Calculator");
  const int t = StartSend({.pattern = "*Notepad*", .action = "[NAME]", .wait = 3});
  // The target comes to the front once before the delay starts, and again when it is over.
  ASSERT_EQ(desktop_.Foreground(), notepad);
  desktop_.BringToFront(other);   // the user looks elsewhere meanwhile
  ui_.Advance(2900);
  EXPECT_EQ(desktop_.Typed(notepad), "");
  // 2900 + 100 ms completes the three seconds.
  ui_.Advance(100);
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(desktop_.Typed(notepad), "jsmith");
  EXPECT_EQ(desktop_.Typed(other), "");
}

// The parts as one text: literal values in « ».
std::string Render(const std::vector<SendPart>& parts) {
  std::string out;
  // The marks tell a "[tab]" left in the action, which becomes a key, from one inside a value,
  // which is typed as text.
  for (const SendPart& p : parts) out += p.literal ? "«" + std::string(p.text.view()) + "»" : std::string(p.text.view());
  return out;
}

TEST(TokenExpansion, ReplacesEachTokenInAnyCaseByItsValueTypedLiterally) {
  PasswordRecord a{};
  a.Password = "pw";
  a.Description = "Bank";
  a.Name = "jsmith";
  a.URL = "https://bank.example";
  a.Custom1 = "one";
  a.Custom2 = "two";
  a.Custom3 = "three";
  a.Notes = "notes";
  a.Category = "Web";
  // A fixed day keeps the result independent of the clock; the expected date is formed with a
  // picture, not spelled out.
  const int today = rt::DayNumber(2026, 3, 14);
  const std::string date = rt::Format(rt::Value(today), "@d17");
  struct Case {
    const char* action;
    std::string expanded;
  };
  // Unknown or unclosed tokens stay as they are, and in "[NAM[NAME]E]" the text around a replaced
  // token isn't joined into a new one.
  const Case cases[] = {
      {"[PASSWORD]", "«pw»"},
      {"[description]", "«Bank»"},
      {"[Name][tab]", "«jsmith»[tab]"},
      {"[URL][ENTER]", "«https://bank.example»[ENTER]"},
      {"[CUSTOM1][custom2][Custom3]", "«one»«two»«three»"},
      {"[NOTES]", "«notes»"},
      {"[category]", "«Web»"},
      {"[TODAY]", "«" + date + "»"},
      {"user: [NAME], pass: [PASSWORD]!", "user: «jsmith», pass: «pw»!"},
      {"[name][name]", "«jsmith»«jsmith»"},
      {"[NAM[NAME]E]", "[NAM«jsmith»E]"},
      {"[PASSWORD [unknown] [", "[PASSWORD [unknown] ["},
      {"", ""},
  };
  for (const Case& c : cases) {
    a.Action = c.action;
    EXPECT_EQ(Render(ExpandActionTokens(a, today)), c.expanded) << c.action;
  }

  // A value is never expanded again, whatever it holds.
  a.Password = "[NOTES][tab]";
  a.Action = "[PASSWORD]";
  EXPECT_EQ(Render(ExpandActionTokens(a, today)), "«[NOTES][tab]»");
}

// "jsmith" and "-" take 7 bytes, which leaves 1017 of the 2000 for the notes. The second "-" and
// name no longer fit and produce no part at all, hence three parts.
TEST(TokenExpansion, TheExpandedTextIsCutAt1024Bytes) {
  PasswordRecord a{};
  a.Notes = std::string(2000, 'n');
  a.Name = "jsmith";
  a.Action = "[NAME]-[NOTES]-[NAME]";
  const auto parts = ExpandActionTokens(a, 0);
  std::size_t size = 0;
  for (const SendPart& p : parts) size += p.text.size();
  EXPECT_EQ(size, ActionTextSize);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].text.size(), 1024u - 7u);
}

// A pattern has to cover the whole title, so "Bank" alone does not match "Bank Login"; "*" stands
// for any run of characters and "?" for one.
TEST(TitleMatch, WildcardsIgnoringCaseAndTrailingBlanks) {
  EXPECT_TRUE(TitleMatches("Untitled - Notepad", "*notepad*"));
  EXPECT_TRUE(TitleMatches("Bank Login   ", "bank log?n"));
  EXPECT_FALSE(TitleMatches("Bank Login", "Bank"));
  EXPECT_FALSE(TitleMatches("", "*x*"));
}

}  // namespace
}  // namespace frametest
