// The typed log-on through the frame (menu, hot key, tray), the master-password check, and the
// inactivity log-off on the frame's timer.
#include <gtest/gtest.h>

#include "logon/Logon_Normal.h"
#include "logon/MasterPassword.h"
#include "platform/ui/Dialogs.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

enum : rt::Control { LogonItem = -26, LogoffItem = -27 };
// The controls of Logon:Normal.
enum : rt::Control { EntryPrompt = 1, PasswordEntry, OkButton, CancelButton };

class LogonTest : public FrameTest {
 protected:
  // The frame logged off with the master password "abc", its log-on dialog open.
  rt::test::WindowProbe OpenLogonDialog() {
    // The record must be stored before the frame starts, because a frame started without one opens
    // the setup wizard. The password must not be blank either, or the frame would log on at once
    // and no dialog would appear.
    AddMaster("abc");
    StartFrame();
    // EXPECT rather than ASSERT in this helper: gtest's fatal assertions work only in functions
    // returning void, so after a failure the test still gets a probe and goes on.
    EXPECT_FALSE(LoggedOn.load());
    EXPECT_TRUE(Frame().Press(LogonItem));
    auto dialog = ui_.ActiveWindow(1);
    EXPECT_EQ(dialog.Title(), "Enter Master Password");
    return dialog;
  }
};

TEST_F(LogonTest, TheTypedEntryIsComparedWithTheMasterPassword) {
  struct Case {
    const char* typed;
    bool loggedOn;
  };
  // Trailing blanks do not count; letter case does.
  const Case cases[] = {{"abc", true}, {"abc   ", true}, {"ABC", false}, {"abcd", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // One fixture serves every pass of the loop, so the file of the pass before has to go before a
    // new master record is added.
    std::filesystem::remove("Orvalis.TPS");
    auto dialog = OpenLogonDialog();
    EXPECT_EQ(dialog.Text(EntryPrompt), "Enter your master password:");
    EXPECT_TRUE(dialog.Get(PasswordEntry, rt::Prop::Password).IsTrue());
    ASSERT_TRUE(dialog.Type(PasswordEntry, c.typed));
    ASSERT_TRUE(dialog.Press(OkButton));
    // A wrong entry leaves a message box waiting, which has to be answered before the thread can
    // go on. The empty entry belongs here too: OK on nothing typed is a wrong password, not a
    // cancel.
    if (!c.loggedOn) {
      auto message = ui_.PendingMessage(1);
      ASSERT_TRUE(message.has_value());
      EXPECT_EQ(message->caption, "Access Denied");
      EXPECT_EQ(message->text, "The password you have entered is incorrect.");
      ui_.Answer(rt::ButtonOk, 1);
    }
    EXPECT_FALSE(ui_.PendingMessage(1).has_value());
    EXPECT_EQ(LoggedOn.load(), c.loggedOn);
    EXPECT_EQ(Frame().Title(), "Qel Orvalis");
    EXPECT_EQ(Frame().Enabled(LogoffItem), c.loggedOn);
    // Threads end before the globals they use are reset. Without the reset, LoggedOn would still
    // be true after an accepted entry and the next OpenLogonDialog would fail.
    EndThreads();
    ResetGlobals();
  }
}

TEST_F(LogonTest, CancellingOrClosingTheDialogRefusesSilently) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "closed");
    std::filesystem::remove("Orvalis.TPS");
    auto dialog = OpenLogonDialog();
    // The right password is typed first, so the refusal can come only from the way the dialog is
    // left.
    ASSERT_TRUE(dialog.Type(PasswordEntry, "abc"));
    ASSERT_TRUE(cancel ? dialog.Press(CancelButton) : dialog.Close());
    EXPECT_EQ(Frame().Title(), "Qel Orvalis");
    EXPECT_FALSE(LoggedOn.load());
    EXPECT_TRUE(Messages().empty());
    EndThreads();
    ResetGlobals();
  }
}

TEST_F(LogonTest, TheDialogKeepsItsPositionAndTakesAPrompt) {
  auto dialog = OpenLogonDialog();
  ASSERT_TRUE(dialog.Move(40, 50));
  ASSERT_TRUE(dialog.Press(CancelButton));
  EXPECT_EQ(GlobalIniStore.Fetch("Logon:Normal", "XPos"), "40");

  std::string entry;
  // The call returns only when its dialog closes, so it runs on a thread of its own. It writes
  // entry by reference, which is why entry is read only after WaitThreadEnded.
  const int t = ui_.Start([&] { entry = Logon_Normal("Enter the current password"); });
  auto prompted = ui_.ActiveWindow(t);
  EXPECT_EQ(prompted.Title(), "Enter the current password");
  // Control 0 stands for the window itself; 40 is the position kept by the cancelled dialog above.
  EXPECT_EQ(prompted.Get(0, rt::Prop::Xpos).ToInteger(), 40);
  ASSERT_TRUE(prompted.Type(PasswordEntry, "x[y]"));
  ASSERT_TRUE(prompted.Press(OkButton));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(rt::Clip(entry), "x[y]");
}

TEST_F(LogonTest, WinSShowsTheFrameAndStartsTheLogOnWhileLoggedOff) {
  AddMaster("abc");
  StartFrame();
  ASSERT_FALSE(FrameShown());
  ASSERT_TRUE(desktop_.PressHotKey(rt::os::hotkeymod::Win, 'S'));
  ui_.Settle();
  EXPECT_TRUE(FrameShown());
  auto dialog = ui_.ActiveWindow(1);
  ASSERT_EQ(dialog.Title(), "Enter Master Password");
  ASSERT_TRUE(dialog.Type(PasswordEntry, "abc"));
  ASSERT_TRUE(dialog.Press(OkButton));
  EXPECT_TRUE(LoggedOn.load());

  // Logged on, it only shows the frame.
  ASSERT_TRUE(Frame().Close());
  // Closing the frame only hides it: the program runs on and still answers the hot key.
  ASSERT_FALSE(FrameShown());
  ASSERT_TRUE(desktop_.PressHotKey(rt::os::hotkeymod::Win, 'S'));
  ui_.Settle();
  EXPECT_TRUE(FrameShown());
  EXPECT_EQ(ui_.ActiveWindow(1).Title(), "Qel Orvalis");
}

TEST_F(LogonTest, TrayDoubleClickShowsTheFrameAndStartsTheLogOn) {
  AddMaster("abc");
  StartFrame();
  // The tray reports a click by sending the icon's callback message with the mouse message as last
  // parameter, so that is delivered straight to the frame's window.
  desktop_.Deliver(link_.frame, TrayCallbackMessage, 0, rt::os::msg::LButtonDblClk);
  ui_.Settle();
  EXPECT_TRUE(FrameShown());
  EXPECT_EQ(ui_.ActiveWindow(1).Title(), "Enter Master Password");
}

TEST_F(LogonTest, ABlankMasterPasswordNeedsNoDialogWhateverTheImageSetting) {
  MasterRecord m{};
  // Image entry is on but no theme is set, so the blank password has to be decided before any
  // theme is looked up; otherwise this would end in the theme error of the next test.
  m.UseMasterPasswordImage = 1;
  GM_RECORD.Set(m);
  int result = -1;
  const int t = ui_.Start([&] { result = CheckMasterPassword(); });
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(result, LogonAllowed);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LogonTest, AMissingImageThemeRefusesWithoutADialog) {
  MasterRecord m{};
  m.Password = "abc";
  m.UseMasterPasswordImage = 1;
  m.GSD_ID = 42;
  GM_RECORD.Set(m);
  int result = -1;
  const int t = ui_.Start([&] { result = CheckMasterPassword(); });
  auto message = ui_.PendingMessage(t);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->caption, "Error");
  EXPECT_EQ(message->text, "Invalid theme selected.  Contact Qel for support.");
  ui_.Answer(rt::ButtonOk, t);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(result, LogonRefused);
  // The answered error is the only message: no "Access Denied" follows the refusal.
  EXPECT_EQ(Messages().size(), 1u);
}

// ---- inactivity

class InactivityTest : public FrameTest {
 protected:
  // Logged on at once (blank master password) with the monitoring given; the account list's
  // "accepted" at log-on is the last action.
  void StartLoggedOn(int monitor, int timeout) {
    AddMaster("", monitor, timeout);
    StartFrame();
    // A fatal failure here leaves only this helper; the calling test still runs on.
    ASSERT_TRUE(LoggedOn.load());
  }
  // The test clock advances in milliseconds, so 10 minutes are 600000.
  void AdvanceMinutes(double minutes) { ui_.Advance(static_cast<int>(minutes * 60000)); }
};

TEST_F(InactivityTest, LogsOffOnceMoreThanTheTimeOutHasPassed) {
  StartLoggedOn(1, 10);
  AdvanceMinutes(10);
  EXPECT_TRUE(LoggedOn.load()) << "exactly the time-out is not more than it";
  ui_.Advance(1000);
  EXPECT_FALSE(LoggedOn.load());
  EXPECT_TRUE(Frame().Enabled(LogonItem));
}

TEST_F(InactivityTest, AnActionStartsTheCountAgain) {
  StartLoggedOn(1, 10);
  AdvanceMinutes(8);
  // Pressed at minute 8. The next check is 16 minutes after log-on but only 8 after this action; 3
  // more make 11, over the limit of 10.
  ASSERT_TRUE(Frame().Press(-45));   // Help, About
  AdvanceMinutes(8);
  EXPECT_TRUE(LoggedOn.load());
  AdvanceMinutes(3);
  EXPECT_FALSE(LoggedOn.load());
}

TEST_F(InactivityTest, CountsAcrossMidnight) {
  // The time of day is in hundredths of a second, 6000 to the minute, so this is 23:55. Nine
  // minutes later it is 00:04 the next day, and the time of day alone would give a negative span;
  // at 00:06 eleven minutes have passed. The clock is set before log-on so that the last action
  // falls before midnight.
  ui_.Clock().Set(rt::DayNumber(2026, 3, 14), (23 * 60 + 55) * 6000);
  StartLoggedOn(1, 10);
  AdvanceMinutes(9);
  EXPECT_TRUE(LoggedOn.load());
  AdvanceMinutes(2);
  EXPECT_EQ(rt::Today(), rt::DayNumber(2026, 3, 15));
  EXPECT_FALSE(LoggedOn.load());
}

TEST_F(InactivityTest, NeverWhileMonitoringIsOffOrTheTimeOutIsZero) {
  struct Case {
    const char* name;
    int monitor, timeout;
  };
  // A time-out of 0 means no limit, not a log-off at the first check.
  for (const Case& c : {Case{"monitoring off", 0, 10}, Case{"time-out 0", 1, 0}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("Orvalis.TPS");
    StartLoggedOn(c.monitor, c.timeout);
    AdvanceMinutes(120);
    EXPECT_TRUE(LoggedOn.load());
    EndThreads();
    ResetGlobals();
  }
}

TEST_F(InactivityTest, SwitchingMonitoringOnCountsFromThatMoment) {
  StartLoggedOn(0, 10);
  AdvanceMinutes(60);
  MasterRecord m = GM_RECORD.Get();
  m.MonitorInactivity = 1;
  // Set replaces the whole record, so the copy from Get carries the time-out of 10 along. Counted
  // from log-on, the next check would come at 69 minutes and find the user logged off; counted
  // from here it is 9, then 11.
  GM_RECORD.Set(m);
  AdvanceMinutes(9);
  EXPECT_TRUE(LoggedOn.load());
  AdvanceMinutes(2);
  EXPECT_FALSE(LoggedOn.load());
}

}  // namespace
}  // namespace frametest
