// The setup wizard and the change of master password, driven through the frame as a user would:
// what each page offers, what OK checks, when a new master password is asked for, what is stored
// and what the settings in force (GM:RECORD) and the file stamp follow.
#include <gtest/gtest.h>

#include "data/DataFileKey.h"
#include "logon/SelectOVGSD.h"
#include "platform/store/KeySlot.h"
#include "tests/unit/logon/MasterWizardFixture.h"

namespace frametest {
namespace {

using namespace setup_wizard;

constexpr const char* NewPasswordTip =
    "Tip: You may now enter a \"master\" password that you will use to gain access to all functions each time you "
    "start Qel Orvalis.  You can leave it blank if you do not want to use a master password to protect your "
    "password lists.";
constexpr const char* ChangedImageTip =
    "Tip: Because you have selected a different image, you should enter a new password.";
constexpr const char* CompletedTip =
    "Tip: You have completed the basic set up wizard.  Close this tip, and press the log-on button (green "
    "checkmark) to start using the Qel Orvalis.";
constexpr const char* CancelledNote =
    "Note: Master password cancelled.  Change your preferences or enter a master password.";
constexpr const char* ChangeCancelled = "Information: The change was cancelled.";
// The Cancel button of the picture dialogs.
constexpr rt::Control PictureCancelButton = 2;
constexpr const char* NoMatch = "Error: The two passwords do not match.";

std::size_t KeySlots() {
  std::vector<std::string> slots;
  rt::ReadKeySlots("Orvalis.TPS", slots);
  return slots.size();
}

class SetupWizardTest : public MasterWizardTest {
 protected:
  // OK on the wizard, the new-password tip taken, the password typed twice.
  void OkWithPassword(int t, const std::string& tip, const std::string& first, const std::string& second) {
    ASSERT_TRUE(ui_.ActiveWindow(t).Press(OkButton));
    EXPECT_EQ(TakeMessage(t), tip);
    ASSERT_TRUE(Enter(t, "Enter new master password", first));
    ASSERT_TRUE(Enter(t, "Re-enter new password to confirm", second));
  }
};

TEST_F(SetupWizardTest, AFirstSetupStoresTheRecordAndTheUserLogsOnWithItsPassword) {
  const int t = StartFirstSetup();
  ASSERT_NE(t, 0);
  EXPECT_FALSE(LoggedOn.load());
  EXPECT_EQ(KeySlots(), 0u);
  auto w = ui_.ActiveWindow(t);
  // The Welcome page first, Back disabled; Next steps through the pages to the last, where Next is
  // disabled and OK takes the default.
  EXPECT_EQ(w.Choice(Sheet), WelcomePage);
  EXPECT_EQ(w.Text(WelcomeLine1), "Welcome to the Qel Orvalis.");
  EXPECT_FALSE(w.Enabled(BackButton));
  for (int page : {BasicPage, InactivityPage, CustomPage}) {
    ASSERT_TRUE(w.Press(NextButton));
    EXPECT_EQ(w.Choice(Sheet), page);
    EXPECT_TRUE(w.Enabled(BackButton));
  }
  EXPECT_FALSE(w.Enabled(NextButton));
  EXPECT_TRUE(w.Get(OkButton, rt::Prop::Default).IsTrue());
  EXPECT_EQ(w.Text(Custom1Entry), "&Custom:");
  EXPECT_EQ(w.Text(Custom2Entry), "C&redit Card:");
  EXPECT_EQ(w.Text(Custom3Entry), "O&ther:");
  ASSERT_TRUE(w.Press(BackButton));
  EXPECT_EQ(w.Choice(Sheet), InactivityPage);
  // The minutes follow the monitoring switch: on in a new record.
  EXPECT_TRUE(w.Enabled(TimeoutSpin));
  ASSERT_TRUE(w.Press(MonitorCheck));
  EXPECT_FALSE(w.Enabled(TimeoutSpin));
  ASSERT_TRUE(w.Press(MonitorCheck));
  EXPECT_TRUE(w.Enabled(TimeoutSpin));
  ASSERT_TRUE(w.Press(BackButton));
  // The theme button follows the image switch: off in a new record.
  EXPECT_FALSE(w.Enabled(SelectThemeButton));
  EXPECT_EQ(w.Get(SelectThemeButton, rt::Prop::Tip).ToText(), "Select Link to theme");

  OkWithPassword(t, NewPasswordTip, "s3cret", "s3cret");
  EXPECT_EQ(TakeMessage(t), CompletedTip);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(ActionResponse.load(), 1);

  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  const MasterRecord& m = stored[0];
  EXPECT_EQ(m.MAS_ID.Get(), 1);
  EXPECT_TRUE(KeepsVerifierOf(m.Password, "s3cret"));
  EXPECT_EQ(m.InactivityTimeout.Get(), 10);
  EXPECT_EQ(m.MonitorInactivity.Get(), 1);
  EXPECT_EQ(m.UseMasterPasswordImage.Get(), 0);
  EXPECT_EQ(m.Custom2.Clip(), "C&redit Card:");
  // The file stamp is drawn at random, never a copy of the master password.
  EXPECT_EQ(m.EncPassword.Clip().size(), 32u);
  EXPECT_NE(m.EncPassword.Clip(), "s3cret");
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "s3cret"));
  EXPECT_EQ(FileEncryptionPassword.Get().Clip(), m.EncPassword.Clip());
  // The data file keeps its key wrapped under the new master password.
  EXPECT_EQ(KeySlots(), 1u);

  // Still logged off; the log-on asks for the new password.
  EXPECT_FALSE(LoggedOn.load());
  EXPECT_TRUE(rt::ThreadRunning(1));
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", "s3cret"));
  EXPECT_TRUE(LoggedOn.load());
}

TEST_F(SetupWizardTest, TwoBlankEntriesGiveNoMasterPasswordAndTheLogOnAsksNothing) {
  const int t = StartFirstSetup();
  ASSERT_NE(t, 0);
  OkWithPassword(t, NewPasswordTip, "", "");
  EXPECT_EQ(TakeMessage(t), CompletedTip);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].Password.IsBlank());
  EXPECT_FALSE(stored[0].EncPassword.IsBlank());
  ASSERT_TRUE(Frame().Press(LogonItem));
  EXPECT_TRUE(LoggedOn.load());
}

TEST_F(SetupWizardTest, LeavingAFirstSetupEndsTheProgramWithNothingStored) {
  struct Case {
    const char* name;
    int page;
    bool closeBox;
  };
  const Case cases[] = {{"Cancel on Welcome", WelcomePage, false},
                        {"close box on Custom Fields", CustomPage, true},
                        {"Cancel on Basic", BasicPage, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("Orvalis.TPS");
    const int t = StartFirstSetup();
    ASSERT_NE(t, 0);
    auto w = ui_.ActiveWindow(t);
    while (w.Choice(Sheet) < c.page) ASSERT_TRUE(w.Press(NextButton));
    ASSERT_TRUE(c.closeBox ? w.Close() : w.Press(CancelButton));
    ASSERT_TRUE(ui_.WaitThreadEnded(t));
    ASSERT_TRUE(ui_.WaitThreadEnded(1));
    EXPECT_TRUE(StoredMasters().empty());
    EXPECT_TRUE(Messages().empty());
    EndThreads();
    ResetGlobals();
  }
}

TEST_F(SetupWizardTest, AnEntryCancelledOrMismatchedKeepsTheWizardOpenUntilAGoodOne) {
  const int t = StartFirstSetup();
  ASSERT_NE(t, 0);
  auto w = ui_.ActiveWindow(t);
  // The first entry cancelled.
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(TakeMessage(t), NewPasswordTip);
  ASSERT_TRUE(Enter(t, "Enter new master password", std::nullopt));
  EXPECT_EQ(TakeMessage(t), ChangeCancelled);
  EXPECT_EQ(TakeMessage(t), CancelledNote);
  EXPECT_EQ(w.FocusControl(), CancelButton);
  // The confirmation cancelled.
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(TakeMessage(t), NewPasswordTip);
  ASSERT_TRUE(Enter(t, "Enter new master password", "one"));
  ASSERT_TRUE(Enter(t, "Re-enter new password to confirm", std::nullopt));
  EXPECT_EQ(TakeMessage(t), ChangeCancelled);
  EXPECT_EQ(TakeMessage(t), CancelledNote);
  // The two differ.
  OkWithPassword(t, NewPasswordTip, "one", "One");
  EXPECT_EQ(TakeMessage(t), NoMatch);
  EXPECT_EQ(TakeMessage(t), CancelledNote);
  EXPECT_TRUE(StoredMasters().empty());
  EXPECT_TRUE(GM_RECORD.Get().Password.IsBlank());
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Setup Wizard (New)");
  // Trailing blanks do not count; the next OK starts the entry over and succeeds.
  OkWithPassword(t, NewPasswordTip, "two", "two  ");
  EXPECT_EQ(TakeMessage(t), CompletedTip);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(KeepsVerifierOf(stored[0].Password, "two"));
  EXPECT_TRUE(rt::ThreadRunning(1));
}

TEST_F(SetupWizardTest, EveryLabelIsRequiredOnOkWhicheverPageIsShown) {
  const int t = StartFirstSetup();
  ASSERT_NE(t, 0);
  auto w = ui_.ActiveWindow(t);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Type(Custom2Entry, ""));
  ASSERT_TRUE(w.Press(BackButton));
  ASSERT_TRUE(w.Press(BackButton));
  EXPECT_EQ(w.Choice(Sheet), BasicPage);
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(TakeMessage(t), "Missing Information: \"Label for custom field #2\" must be entered.");
  // The page with the empty label comes forward, its entry selected, and the stepper follows.
  EXPECT_EQ(w.Choice(Sheet), CustomPage);
  EXPECT_EQ(w.FocusControl(), Custom2Entry);
  EXPECT_FALSE(w.Enabled(NextButton));
  EXPECT_TRUE(StoredMasters().empty());
}

TEST_F(SetupWizardTest, TheImageEntryNeedsAThemeThatThePickerGives) {
  const int grid = AddTheme("Harbour at dusk");
  const int t = StartFirstSetup();
  ASSERT_NE(t, 0);
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(ImageCheck));
  EXPECT_TRUE(w.Enabled(SelectThemeButton));
  EXPECT_EQ(w.Text(ThemeDescription), "");
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(TakeMessage(t), "Error: You must select an image Theme.");
  EXPECT_EQ(w.FocusControl(), SelectThemeButton);
  EXPECT_TRUE(StoredMasters().empty());

  // The picker cancelled leaves the choice as it was.
  ASSERT_TRUE(w.Press(SelectThemeButton));
  auto picker = ui_.ActiveWindow(t);
  ASSERT_EQ(picker.Title(), "Select Theme");
  ASSERT_TRUE(picker.Press(themepicker::CancelButton));
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Setup Wizard (New)");
  EXPECT_EQ(w.Text(ThemeDescription), "");
  // A theme picked: its description beside the button, its identifier in the record.
  ASSERT_TRUE(w.Press(SelectThemeButton));
  picker = ui_.ActiveWindow(t);
  ASSERT_EQ(picker.Title(), "Select Theme");
  ASSERT_TRUE(picker.ChooseText(themepicker::List, "Harbour at dusk"));
  ASSERT_TRUE(picker.Press(themepicker::SelectButton));
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Setup Wizard (New)");
  EXPECT_EQ(w.Text(ThemeDescription), "Harbour at dusk");
  // The password dialog is the grid on the chosen theme; cancelled here.
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(TakeMessage(t), NewPasswordTip);
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Enter new master password");
  ASSERT_TRUE(ui_.ActiveWindow(t).Press(PictureCancelButton));
  EXPECT_EQ(TakeMessage(t), ChangeCancelled);
  EXPECT_EQ(TakeMessage(t), CancelledNote);
  EXPECT_TRUE(StoredMasters().empty());
  (void)grid;
}

TEST_F(SetupWizardTest, AChangeOfSettingsAsksNoPasswordWhileTheWayOfEntryStays) {
  AddMasterRecord("pw", 0, 0, "kept-stamp");
  const int t = OpenSettings("pw");
  ASSERT_NE(t, 0);
  auto w = ui_.ActiveWindow(t);
  // Welcome is hidden: the first page is Basic, and Back is disabled there.
  EXPECT_EQ(w.Choice(Sheet), BasicPage);
  EXPECT_FALSE(w.Enabled(BackButton));
  ASSERT_TRUE(w.Press(RevealCheck));
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Type(TimeoutSpin, "25"));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_FALSE(ui_.PendingMessage(t).has_value());
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(KeepsVerifierOf(stored[0].Password, "pw"));
  EXPECT_EQ(stored[0].RevealPasswords.Get(), 1);
  EXPECT_EQ(stored[0].InactivityTimeout.Get(), 25);
  EXPECT_EQ(stored[0].EncPassword.Clip(), "kept-stamp");
  EXPECT_EQ(GM_RECORD.Get().RevealPasswords.Get(), 1);
  EXPECT_EQ(GM_RECORD.Get().InactivityTimeout.Get(), 25);
  EXPECT_EQ(FileEncryptionPassword.Get().Clip(), "kept-stamp");
  EXPECT_TRUE(LoggedOn.load());
}

TEST_F(SetupWizardTest, TurningTheImageEntryOffAsksForANewTypedPassword) {
  const int grid = AddTheme("Harbour at dusk");
  // A blank master password logs on without a dialog, whatever the image setting.
  AddMasterRecord("", 1, grid);
  const int t = OpenSettings("");
  ASSERT_NE(t, 0);
  auto w = ui_.ActiveWindow(t);
  EXPECT_EQ(w.Text(ThemeDescription), "Harbour at dusk");
  ASSERT_TRUE(w.Press(ImageCheck));
  EXPECT_FALSE(w.Enabled(SelectThemeButton));
  OkWithPassword(t, ChangedImageTip, "typed", "typed");
  EXPECT_FALSE(ui_.PendingMessage(t).has_value());  // no completion tip on a change
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(KeepsVerifierOf(stored[0].Password, "typed"));
  EXPECT_EQ(stored[0].UseMasterPasswordImage.Get(), 0);
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "typed"));
}

TEST_F(SetupWizardTest, WhileANewPasswordIsEnteredTheSettingsInForceStayTheStoredOnes) {
  AddMasterRecord("", 0, 0);
  const int t = OpenSettings("");
  ASSERT_NE(t, 0);
  auto w = ui_.ActiveWindow(t);
  const int grid = AddTheme("Harbour at dusk");
  ASSERT_TRUE(w.Press(ImageCheck));
  ASSERT_TRUE(w.Press(SelectThemeButton));
  ASSERT_TRUE(ui_.ActiveWindow(t).ChooseText(themepicker::List, "Harbour at dusk"));
  ASSERT_TRUE(ui_.ActiveWindow(t).Press(themepicker::SelectButton));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(TakeMessage(t), ChangedImageTip);
  // The grid dialog is open for the new password: the settings in force are still the stored.
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Enter new master password");
  EXPECT_EQ(GM_RECORD.Get().UseMasterPasswordImage.Get(), 0);
  EXPECT_EQ(GM_RECORD.Get().GSD_ID.Get(), 0);
  ASSERT_TRUE(ui_.ActiveWindow(t).Press(PictureCancelButton));
  EXPECT_EQ(TakeMessage(t), ChangeCancelled);
  EXPECT_EQ(TakeMessage(t), CancelledNote);
  // Cancel with the changes not saved: the stored record and the settings in force stay.
  ASSERT_TRUE(w.Press(CancelButton));
  auto question = ui_.PendingMessage(t);
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->caption, "Save Record");
  ui_.Answer(rt::ButtonNo, t);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(StoredMasters()[0].UseMasterPasswordImage.Get(), 0);
  EXPECT_EQ(GM_RECORD.Get().UseMasterPasswordImage.Get(), 0);
  EXPECT_TRUE(rt::ThreadRunning(1));  // a change cancelled does not end the program
  (void)grid;
}

TEST_F(SetupWizardTest, AChangeTakenBackAfterACancelledEntryKeepsTheStoredPassword) {
  const int grid = AddTheme("Harbour at dusk");
  AddMasterRecord("pw", 0, grid);
  const int t = OpenSettings("pw");
  ASSERT_NE(t, 0);
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(ImageCheck));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(TakeMessage(t), ChangedImageTip);
  ASSERT_TRUE(ui_.ActiveWindow(t).Press(PictureCancelButton));
  EXPECT_EQ(TakeMessage(t), ChangeCancelled);
  EXPECT_EQ(TakeMessage(t), CancelledNote);
  // Back to the typed entry: nothing asks for a password, and the one stored stays (a blank one
  // would let anybody log on).
  ASSERT_TRUE(w.Press(ImageCheck));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_FALSE(ui_.PendingMessage(t).has_value());
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_TRUE(KeepsVerifierOf(StoredMasters()[0].Password, "pw"));
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "pw"));
}

// The settings wizard runs on a thread of its own, the change of master password on the frame's:
// either may store the master record while the other is open, and neither may undo the other.
TEST_F(SetupWizardTest, SettingsStoredAfterAChangeOfMasterPasswordKeepTheNewPassword) {
  AddMasterRecord("old", 0, 0, "kept-stamp");
  const int t = OpenSettings("old");
  ASSERT_NE(t, 0);
  ASSERT_TRUE(Frame().Press(ChangeMasterPasswordItem));
  ASSERT_TRUE(ui_.ActiveWindow(1).Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(1, "Enter new master password", "new"));
  ASSERT_TRUE(Enter(1, "Re-enter new password to confirm", "new"));
  ASSERT_TRUE(KeepsVerifierOf(StoredMasters()[0].Password, "new"));
  // The settings opened before the change are stored after it.
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(RevealCheck));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_FALSE(ui_.PendingMessage(t).has_value());
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(KeepsVerifierOf(stored[0].Password, "new"));
  EXPECT_EQ(stored[0].RevealPasswords.Get(), 1);
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "new"));
  ASSERT_TRUE(Frame().Press(LogoffItem));
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", "new"));
  EXPECT_TRUE(LoggedOn.load());
}

TEST_F(SetupWizardTest, AChangeOfMasterPasswordStoredAfterTheSettingsKeepsThem) {
  AddMasterRecord("old", 0, 0);
  const int t = OpenSettings("old");
  ASSERT_NE(t, 0);
  ASSERT_TRUE(Frame().Press(ChangeMasterPasswordItem));
  ASSERT_EQ(ui_.ActiveWindow(1).Title(), "Change Master Password");
  // The settings are stored while the change of password is open.
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(RevealCheck));
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Type(TimeoutSpin, "25"));
  ASSERT_TRUE(w.Press(OkButton));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  ASSERT_TRUE(ui_.ActiveWindow(1).Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(1, "Enter new master password", "new"));
  ASSERT_TRUE(Enter(1, "Re-enter new password to confirm", "new"));
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(KeepsVerifierOf(stored[0].Password, "new"));
  EXPECT_EQ(stored[0].RevealPasswords.Get(), 1);
  EXPECT_EQ(stored[0].InactivityTimeout.Get(), 25);
  EXPECT_EQ(GM_RECORD.Get().InactivityTimeout.Get(), 25);
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "new"));
}

TEST_F(SetupWizardTest, AFailedWriteLeavesTheSettingsInForceAsTheyWere) {
  const int t = StartFirstSetup();
  ASSERT_NE(t, 0);
  // Another master record is stored under the same identifier while the wizard is open.
  AddMasterRecord("other", 0, 0);
  OkWithPassword(t, NewPasswordTip, "mine", "mine");
  const std::string failure = TakeMessage(t);
  EXPECT_NE(failure.find("Duplicate"), std::string::npos) << failure;
  EXPECT_TRUE(GM_RECORD.Get().Password.IsBlank());
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Setup Wizard (New)");
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Password.Clip(), "other");
}

TEST_F(SetupWizardTest, OneWizardAtATime) {
  AddMasterRecord("", 0, 0);
  const int t = OpenSettings("");
  ASSERT_NE(t, 0);
  ASSERT_TRUE(Frame().Press(ChangeSettingsItem));
  ASSERT_TRUE(Frame().Press(PreferencesItem));
  ui_.Settle();
  EXPECT_EQ(CountOf("Setup Wizard (Change)"), 1);
}

TEST_F(SetupWizardTest, ADataFileWithAccountsButNoMasterRecordLogsNobodyOn) {
  AddAccount({});
  const int t = StartFirstSetup();
  ASSERT_NE(t, 0);
  ASSERT_TRUE(Frame().Press(LogonItem));
  EXPECT_FALSE(LoggedOn.load());
  EXPECT_EQ(CountOf("Setup Wizard (New)"), 1);
}

// ---- the change of master password

class ChangeMasterPasswordTest : public MasterWizardTest {};

TEST_F(ChangeMasterPasswordTest, LoggedOnTheNewPasswordIsAskedTwiceAndStored) {
  AddMasterRecord("old", 0, 0, "kept-stamp");
  StartFrame();
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", "old"));
  ASSERT_TRUE(LoggedOn.load());
  std::vector<std::string> slotsBefore;
  rt::ReadKeySlots("Orvalis.TPS", slotsBefore);
  ASSERT_TRUE(Frame().Press(ChangeMasterPasswordItem));
  auto w = ui_.ActiveWindow(1);
  ASSERT_EQ(w.Title(), "Change Master Password");
  // Logged on: the current password is not asked for, and the window says so.
  EXPECT_FALSE(w.Visible(change_master::Line2));
  EXPECT_FALSE(w.Visible(change_master::Line3));
  EXPECT_EQ(w.Text(change_master::Line4), "You will be asked to enter your new master password twice.");
  EXPECT_TRUE(w.Visible(change_master::TextLine));
  EXPECT_FALSE(w.Visible(change_master::ImageLine));
  ASSERT_TRUE(w.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(1, "Enter new master password", "new"));
  ASSERT_TRUE(Enter(1, "Re-enter new password to confirm", "new"));
  EXPECT_EQ(Frame().Title(), "Qel Orvalis");
  EXPECT_EQ(ActionResponse.load(), 1);
  const auto stored = StoredMasters();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(KeepsVerifierOf(stored[0].Password, "new"));
  EXPECT_EQ(stored[0].EncPassword.Clip(), "kept-stamp");
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "new"));
  // The data file's key is wrapped anew, under the new password.
  std::vector<std::string> slotsAfter;
  rt::ReadKeySlots("Orvalis.TPS", slotsAfter);
  ASSERT_FALSE(slotsAfter.empty());
  EXPECT_TRUE(slotsBefore.empty() || slotsAfter[0] != slotsBefore[0]);
  // The next log-on wants the new password.
  ASSERT_TRUE(Frame().Press(LogoffItem));
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", "new"));
  EXPECT_TRUE(LoggedOn.load());
}

TEST_F(ChangeMasterPasswordTest, CancelledOrMismatchedEntriesChangeNothing) {
  AddMasterRecord("old", 0, 0);
  StartFrame();
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", "old"));
  ASSERT_TRUE(Frame().Press(ChangeMasterPasswordItem));
  auto w = ui_.ActiveWindow(1);
  ASSERT_EQ(w.Title(), "Change Master Password");
  ASSERT_TRUE(w.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(1, "Enter new master password", std::nullopt));
  EXPECT_EQ(TakeMessage(1), ChangeCancelled);
  EXPECT_EQ(w.FocusControl(), change_master::CancelButton);
  ASSERT_TRUE(w.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(1, "Enter new master password", "new"));
  ASSERT_TRUE(Enter(1, "Re-enter new password to confirm", std::nullopt));
  EXPECT_EQ(TakeMessage(1), ChangeCancelled);
  ASSERT_TRUE(w.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(1, "Enter new master password", "new"));
  ASSERT_TRUE(Enter(1, "Re-enter new password to confirm", "neW"));
  EXPECT_EQ(TakeMessage(1), NoMatch);
  EXPECT_EQ(ui_.ActiveWindow(1).Title(), "Change Master Password");
  ASSERT_TRUE(w.Press(change_master::CancelButton));
  EXPECT_EQ(Frame().Title(), "Qel Orvalis");
  EXPECT_EQ(ActionResponse.load(), 2);
  EXPECT_TRUE(KeepsVerifierOf(StoredMasters()[0].Password, "old"));
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "old"));
}

TEST_F(ChangeMasterPasswordTest, APasswordAsLongAsTheRecordKeepsIsTakenWhole) {
  AddMasterRecord("old", 0, 0);
  StartFrame();
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", "old"));
  ASSERT_TRUE(Frame().Press(ChangeMasterPasswordItem));
  ASSERT_TRUE(ui_.ActiveWindow(1).Press(change_master::ContinueButton));
  std::string longest;
  for (int i = 0; i < 128; ++i) longest += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(Enter(1, "Enter new master password", longest));
  ASSERT_TRUE(Enter(1, "Re-enter new password to confirm", longest));
  EXPECT_EQ(TakeMessage(1), "");
  EXPECT_EQ(Frame().Title(), "Qel Orvalis");
  // The verifier is of every character: the password without its last one does not match it.
  EXPECT_TRUE(KeepsVerifierOf(StoredMasters()[0].Password, longest));
  EXPECT_FALSE(KeepsVerifierOf(StoredMasters()[0].Password, longest.substr(0, 127)));
  ASSERT_TRUE(Frame().Press(LogoffItem));
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", longest));
  EXPECT_TRUE(LoggedOn.load());
}

TEST_F(ChangeMasterPasswordTest, LoggedOffTheCurrentPasswordIsAskedFirst) {
  AddMasterRecord("old", 0, 0);
  // The window by itself, logged off (the frame offers it only while logged on).
  StartFrame();
  ASSERT_FALSE(LoggedOn.load());
  const int t = ui_.Start([] { Wizard_ChangeMasterPassword(); });
  auto w = ui_.ActiveWindow(t);
  ASSERT_EQ(w.Title(), "Change Master Password");
  EXPECT_TRUE(w.Visible(change_master::Line2));
  EXPECT_EQ(w.Text(change_master::Line4), "You will then be asked to enter your new master password twice.");
  ASSERT_TRUE(w.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(t, "Enter current master password", "wrong"));
  EXPECT_EQ(TakeMessage(t), "Information: The password did not match.");
  EXPECT_EQ(w.FocusControl(), change_master::CancelButton);
  ASSERT_TRUE(w.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(t, "Enter current master password", std::nullopt));
  EXPECT_EQ(TakeMessage(t), ChangeCancelled);
  ASSERT_TRUE(w.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(t, "Enter current master password", "old"));
  ASSERT_TRUE(Enter(t, "Enter new master password", "new"));
  ASSERT_TRUE(Enter(t, "Re-enter new password to confirm", "new"));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_TRUE(KeepsVerifierOf(StoredMasters()[0].Password, "new"));

  // Against the verifier now: the old password no longer matches, the new one does.
  const int again = ui_.Start([] { Wizard_ChangeMasterPassword(); });
  auto w2 = ui_.ActiveWindow(again);
  ASSERT_TRUE(w2.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(again, "Enter current master password", "old"));
  EXPECT_EQ(TakeMessage(again), "Information: The password did not match.");
  ASSERT_TRUE(w2.Press(change_master::ContinueButton));
  ASSERT_TRUE(Enter(again, "Enter current master password", "new  "));
  ASSERT_TRUE(Enter(again, "Enter new master password", "newer"));
  ASSERT_TRUE(Enter(again, "Re-enter new password to confirm", "newer"));
  ASSERT_TRUE(ui_.WaitThreadEnded(again));
  EXPECT_TRUE(KeepsVerifierOf(StoredMasters()[0].Password, "newer"));
}

// An earlier version's master record keeps its password in clear: the first log-on gives it the
// verifier, in the file and in the settings in force, and every log-on after compares with that.
TEST_F(ChangeMasterPasswordTest, AnEarlierVersionsRecordTakesTheVerifierAtItsFirstLogOn) {
  AddMasterRecord("pw", 0, 0);
  StartFrame();
  ASSERT_TRUE(Frame().Press(LogonItem));
  ASSERT_TRUE(Enter(1, "Enter Master Password", "pw"));
  ASSERT_TRUE(LoggedOn.load());
  EXPECT_TRUE(KeepsVerifierOf(StoredMasters()[0].Password, "pw"));
  EXPECT_TRUE(KeepsVerifierOf(GM_RECORD.Get().Password, "pw"));
  ASSERT_TRUE(Frame().Press(LogoffItem));
  struct Case {
    const char* entry;
    const char* message;
  };
  for (const Case& c : {Case{"PW", "Access Denied: The password you have entered is incorrect."}, Case{"pw", ""}}) {
    ASSERT_TRUE(Frame().Press(LogonItem));
    ASSERT_TRUE(Enter(1, "Enter Master Password", c.entry));
    EXPECT_EQ(TakeMessage(1), c.message);
    EXPECT_EQ(LoggedOn.load(), *c.message == '\0') << c.entry;
  }
}

// Click positions are compared within a tolerance: a new master password entered on a "Location"
// theme keeps its codes as they are, and the log-on snaps to them.
TEST_F(ChangeMasterPasswordTest, OnAClickPositionThemeTheCodesAreKeptAsTheyAre) {
  const int places = AddTheme("Places", "Location");
  AddMasterRecord("", 1, places);
  StartFrame();
  ASSERT_TRUE(LoggedOn.load());
  // Clicks at two places of the picture (120 by 90: a tolerance of 5), each a little off the
  // second time.
  auto clickTwice = [&](std::string_view prompt, int off) {
    auto dialog = ui_.ActiveWindow(1);
    EXPECT_EQ(dialog.Title(), prompt);
    const rt::Rect region = dialog.Raw()->GetRect(5);
    for (auto [x, y] : {std::pair{20, 30}, std::pair{90, 70}})
      EXPECT_TRUE(dialog.PressAt(5, region.x + 1 + x + off, region.y + 1 + y - off));
    return dialog.Press(1);
  };
  ASSERT_TRUE(Frame().Press(ChangeMasterPasswordItem));
  ASSERT_TRUE(ui_.ActiveWindow(1).Press(change_master::ContinueButton));
  ASSERT_TRUE(clickTwice("Enter new master password", 0));
  ASSERT_TRUE(clickTwice("Re-enter new password to confirm", 2));
  const std::string codes = StoredMasters()[0].Password.Clip();
  EXPECT_EQ(codes.size(), 4u) << codes;
  EXPECT_FALSE(IsMasterPasswordVerifier(codes));
  ASSERT_TRUE(Frame().Press(LogoffItem));
  ASSERT_TRUE(Frame().Press(LogonItem));
  auto dialog = ui_.ActiveWindow(1);
  ASSERT_EQ(dialog.Title(), "Enter Master Password");
  const rt::Rect region = dialog.Raw()->GetRect(5);
  ASSERT_TRUE(dialog.PressAt(5, region.x + 1 + 19, region.y + 1 + 31));
  ASSERT_TRUE(dialog.PressAt(5, region.x + 1 + 92, region.y + 1 + 68));
  ui_.Settle();
  EXPECT_TRUE(LoggedOn.load()) << "the second click closes the dialog and logs on";
  EXPECT_EQ(StoredMasters()[0].Password.Clip(), codes);
}

}  // namespace
}  // namespace frametest
