// The watch pass on the frame's timer: a watched account is typed into each matching window once
// per appearance of the window, again after AccountsChangedEvent, never while logged off.
#include <gtest/gtest.h>

#include "accounts/Send.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

using rt::os::WindowHandle;

// Each test follows one path: accounts and master record are written first, the frame is started,
// windows are put on the simulated desktop, and each Tick moves the clock on one second so that
// the timer runs a watch pass. QW holds the watched accounts and QD the windows already served.
// Desktop and lists keep their state from tick to tick, so the order of steps within a test
// matters.
class WatchTest : public FrameTest {
 protected:
  // With these defaults one serving leaves exactly "pw\n" in a window, so the number of copies in
  // Typed() is the number of servings.
  static AccountSpec Watched(std::string pattern, std::string action = "[PASSWORD][ENTER]") {
    return {.password = "pw", .pattern = std::move(pattern), .action = std::move(action), .watch = 1};
  }
  // The frame logged on at once (blank master password).
  void StartLoggedOn() {
    // The master record has to exist before StartFrame, which picks the log-on state from it.
    // Accounts are added earlier still, because the watch list is already filled when the frame
    // has started.
    AddMaster("");
    StartFrame();
    ASSERT_TRUE(LoggedOn.load());
  }
};

TEST_F(WatchTest, ServesAWindowOnceWhileItKeepsItsTitle) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  // This pass runs before a matching window exists, so the window below appears to a frame already
  // watching.
  Tick();
  const WindowHandle login = AddProgramWindow("Bank Login");
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
  Tick();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");

  // Another title that still matches: served again.
  desktop_.SetCaption(login, "Bank Login - second step");
  // The first tick serves the new title; the second shows that the new title, too, is served just
  // once.
  Tick();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\npw\n");

  // Closed and opened again: a new appearance.
  desktop_.RemoveWindow(login);
  // A pass has to run while the window is gone. Without it, closing and reopening would fall
  // between two passes.
  Tick();
  const WindowHandle again = AddProgramWindow("Bank Login");
  Tick();
  EXPECT_EQ(desktop_.Typed(again), "pw\n");
}

TEST_F(WatchTest, AccountsChangedServesEveryOpenWindowAgain) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  const WindowHandle login = AddProgramWindow("Bank Login");
  Tick();
  Tick();
  ASSERT_EQ(desktop_.Typed(login), "pw\n");
  // Posted to thread 1, the frame's own. The window has stayed open under the same title and the
  // two ticks before typed only once, so the second "pw\n" comes from the event.
  rt::Post(AccountsChangedEvent, 0, 1);
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\npw\n");
}

// The required text is looked for in the windows added under the login window: "Welcome" does not
// fit "Password*", "Password:" does.
TEST_F(WatchTest, PassesOverAWindowUntilItShowsTheRequiredText) {
  AccountSpec account = Watched("*Login*");
  account.requiredText = "Password*";
  AddAccount(account);
  StartLoggedOn();
  const WindowHandle login = AddProgramWindow("Bank Login");
  AddProgramWindow("Welcome", login);
  Tick();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "");
  // A window passed over for missing text must stay out of QD, or it would count as served and get
  // nothing when the text appears.
  EXPECT_TRUE(QD.empty());
  AddProgramWindow("Password:", login);
  Tick();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
}

TEST_F(WatchTest, NothingIsTypedWhileLoggedOff) {
  AddAccount(Watched("*Login*"));
  AddMaster("abc");
  StartFrame();
  const WindowHandle login = AddProgramWindow("Bank Login");
  Tick();
  // The account is in the table, but the watch list stays empty while logged off, and the event
  // below must not fill it either.
  EXPECT_EQ(QW.Records(), 0);
  rt::Post(AccountsChangedEvent, 0, 1);
  Tick();
  EXPECT_EQ(QW.Records(), 0);
  EXPECT_TRUE(desktop_.Inputs().empty());
  EXPECT_EQ(desktop_.Typed(login), "");
}

TEST_F(WatchTest, LogOffEmptiesTheListsAndALaterLogOnServesAgain) {
  AddAccount(Watched("*Login*"));
  AddMaster("abc");
  StartFrame();
  const WindowHandle login = AddProgramWindow("Bank Login");
  // Goes through the real log-on dialog: menu item -26 opens it on the frame's thread, control 2
  // takes the password and button 3 confirms.
  auto logOn = [&] {
    ASSERT_TRUE(Frame().Press(-26));
    auto dialog = ui_.ActiveWindow(1);
    ASSERT_TRUE(dialog.Type(2, "abc"));
    ASSERT_TRUE(dialog.Press(3));
    ASSERT_TRUE(LoggedOn.load());
  };
  logOn();
  Tick();
  ASSERT_EQ(desktop_.Typed(login), "pw\n");
  // Item -27 logs off. Emptying QD is what lets the window, still open under the same title, be
  // served again after the next log-on.
  ASSERT_TRUE(Frame().Press(-27));
  EXPECT_EQ(QW.Records(), 0);
  EXPECT_TRUE(QD.empty());
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
  logOn();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\npw\n");
}

// The action "[NAME]|" makes each account leave its own mark, so the typed text shows both who
// typed and in which order.
TEST_F(WatchTest, TwoAccountsOfOneWindowTypeOnTheSameTickLowerIdentifierFirst) {
  AddAccount(Watched("*Login*", "[NAME]|"));
  AccountSpec second = Watched("Bank*", "[NAME]|");
  second.name = "second";
  AddAccount(second);
  AccountSpec unwatched = Watched("*Login*", "[NAME]|");
  unwatched.watch = 0;
  unwatched.name = "unwatched";
  AddAccount(unwatched);
  AccountSpec noPattern = Watched("", "[NAME]|");
  noPattern.name = "nopattern";
  AddAccount(noPattern);
  StartLoggedOn();
  // Four accounts are stored but two are listed: the one with watch 0 and the one with a blank
  // pattern are left out.
  EXPECT_EQ(QW.Records(), 2);
  const WindowHandle login = AddProgramWindow("Bank Login");
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "jsmith|second|");
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "jsmith|second|");
}

// An account serves one window per pass, so the second window waits for the next tick. Two
// accounts matching one window, in contrast, both type on the same tick.
TEST_F(WatchTest, TwoWindowsOfOnePatternAreServedOnSuccessiveTicks) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  const WindowHandle first = AddProgramWindow("Bank Login");
  const WindowHandle second = AddProgramWindow("Mail Login");
  Tick();
  EXPECT_EQ(desktop_.Typed(first), "pw\n");
  EXPECT_EQ(desktop_.Typed(second), "");
  Tick();
  EXPECT_EQ(desktop_.Typed(second), "pw\n");
  Tick();
  EXPECT_EQ(desktop_.Typed(first) + desktop_.Typed(second), "pw\npw\n");
}

// The title has 306 characters, more than QD keeps. The check for a served window has to allow for
// the cut, or the full title would never equal the stored one and the password would be typed on
// every tick.
TEST_F(WatchTest, AWindowWithALongTitleIsServedOnce) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  const WindowHandle login = AddProgramWindow("Login " + std::string(300, 'x'));
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
  ASSERT_EQ(QD.size(), 1u);
  // The stored title is in upper case and ends after 254 characters: the 6 of "LOGIN " and 248 of
  // the 300 x's.
  EXPECT_EQ(std::string(QD[0].WIN_TITLE.View()), "LOGIN " + std::string(248, 'X'));
}

TEST_F(WatchTest, NeverTypesIntoTheProgramsOwnOrHiddenWindows) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  desktop_.AddWindow({.caption = "Login form", .own = true});
  desktop_.AddWindow({.caption = "Hidden Login", .visible = false});
  Tick();
  Tick();
  // Inputs() covers the whole desktop, so this also rules out typing into some other window.
  EXPECT_TRUE(desktop_.Inputs().empty());
}

TEST_F(WatchTest, AWindowWhoseAccountIsGoneIsPassedOverWithoutTyping) {
  const int id = AddAccount(Watched("*Login*"));
  StartLoggedOn();
  ASSERT_EQ(QW.Records(), 1);
  // Deleted behind the frame's back (no AccountsChangedEvent).
  OVPASAccess->Open();
  // Only the table record goes; QW still lists the identifier, so the pass meets an account it can
  // no longer fetch.
  PAS->PAS_ID = id;
  ASSERT_EQ(OVPASAccess->TryFetch(PAS_K_PAS_ID), 0);
  ASSERT_EQ(OVPASAccess->DeleteRecord(), 0);
  OVPASAccess->Close();
  AddProgramWindow("Bank Login");
  Tick();
  EXPECT_TRUE(desktop_.Inputs().empty());
  // The window is entered as served although nothing was typed.
  EXPECT_EQ(QD.size(), 1u);
}

TEST_F(WatchTest, TheDelayWaitsWithoutTheFrameServingAnythingElse) {
  AccountSpec account = Watched("*Login*");
  account.wait = 2;
  AddAccount(account);
  StartLoggedOn();
  const WindowHandle login = AddProgramWindow("Bank Login");
  // This tick finds the window and starts the two-second delay. The two advances of 1000 ms use it
  // up, and the password goes out at the end of the second.
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "");
  ui_.Advance(1000);
  EXPECT_EQ(desktop_.Typed(login), "");
  ui_.Advance(1000);
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
}

// A refused foreground is put off, not given up: no input, no entry in QD and no message, so that
// a later pass tries again.
TEST_F(WatchTest, AWindowKeptFromTheFrontIsTypedIntoOnceItComesToTheFront) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  const WindowHandle other = AddProgramWindow("Calculator");
  desktop_.BringToFront(other);
  desktop_.RefuseForeground(true);   // the calculator keeps the foreground
  const WindowHandle login = AddProgramWindow("Bank Login");
  Tick();
  Tick();
  EXPECT_TRUE(desktop_.Inputs().empty()) << "nothing is typed anywhere";
  EXPECT_TRUE(QD.empty()) << "a window nothing was typed into is not served";
  desktop_.RefuseForeground(false);
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
  Tick();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
  EXPECT_EQ(desktop_.Typed(other), "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WatchTest, TypingCutShortByAnotherWindowStopsIsSaidAndIsNotRepeated) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  const WindowHandle other = AddProgramWindow("Calculator");
  const WindowHandle login = AddProgramWindow("Bank Login");
  // The user brings the calculator to the front once "p" has gone out (key down and up).
  desktop_.SwitchForegroundAfter(2, other);
  Tick();
  // Two inputs, key down and key up, make the "p"; the focus is checked again before the "w",
  // which would otherwise land in the calculator.
  EXPECT_EQ(desktop_.Typed(login), "p");
  EXPECT_EQ(desktop_.Typed(other), "") << "nothing more is typed anywhere";
  const auto box = ui_.PendingMessage();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Cannot Send");
  EXPECT_EQ(box->text, "Unable to set focus on target window.");
  // The frame goes on meanwhile; the window counts as served and is not typed into again.
  desktop_.BringToFront(login);
  // The message box is still unanswered during these ticks. Typing again would put a whole
  // password after the "p" already there.
  Tick();
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "p");
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk));
}

// Log-off normally empties QW as well. Here the list stays full, so only the pass's own look at
// LoggedOn can hold the typing back.
TEST_F(WatchTest, APassWhileLoggedOffTypesNothingWhateverTheListHolds) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  ASSERT_EQ(QW.Records(), 1);
  // The state alone, as a pass on its way would see it; the watch list is still full.
  LoggedOn = false;
  AddProgramWindow("Bank Login");
  Tick();
  Tick();
  EXPECT_TRUE(desktop_.Inputs().empty());
}

TEST_F(WatchTest, WaitsForAManualSendThatIsRunning) {
  AddAccount(Watched("*Login*"));
  StartLoggedOn();
  const WindowHandle notepad = AddProgramWindow("Untitled - Notepad");
  // A manual Send with a delay of three seconds holds the turn.
  const int send = ui_.Start([] {
    // SendToTargetWindow takes its request from the PAS record buffer, so the fields are set here
    // without storing an account.
    PAS->TargetWindow = "*Notepad*";
    PAS->Name = "manual";
    PAS->Action = "[NAME]";
    PAS->Wait = 3;
    SendToTargetWindow();
  });
  const WindowHandle login = AddProgramWindow("Bank Login");
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "");
  // The waiting window must not be marked as served, or it would be skipped once the manual Send
  // is over.
  EXPECT_TRUE(QD.empty());
  Tick();
  Tick();
  ASSERT_TRUE(ui_.WaitThreadEnded(send));
  EXPECT_EQ(desktop_.Typed(notepad), "manual");
  Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");
  EXPECT_EQ(desktop_.Typed(notepad), "manual");
}

}  // namespace
}  // namespace frametest
