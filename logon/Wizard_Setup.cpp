// Wizard:Setup: the settings of the program, made at the first start and changed afterwards.
#include "logon/Wizard_Setup.h"

#include <mutex>
#include <string>

#include "data/Names.h"
#include "data/SecretHash.h"
#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/WizardClass.h"
#include "session/Globals.h"
#include "logon/MasterPassword.h"
#include "logon/MasterRecordForm.h"
#include "logon/SelectOVGSD.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"

namespace {

using namespace setup_wizard;

constexpr const char* Procedure = procedure::Wizard_Setup;

constexpr const char* NewPasswordTip =
    "You may now enter a \"master\" password that you will use to gain access to all functions each time you "
    "start Qel Orvalis.  You can leave it blank if you do not want to use a master password to protect your "
    "password lists.";
constexpr const char* ChangedImageTip = "Because you have selected a different image, you should enter a new password.";
constexpr const char* CompletedTip =
    "You have completed the basic set up wizard.  Close this tip, and press the log-on button (green checkmark) "
    "to start using the Qel Orvalis.";
constexpr const char* EntryCancelledNote =
    "Master password cancelled.  Change your preferences or enter a master password.";

// The thread of the running wizard (0 when none runs): one setup at a time.
std::mutex runningTurn;
int runningThread = 0;

rt::Use MasField(const char* name) {
  return rt::UseField(MasterLayout(), [] { return OVMAS.Buffer(); }, name);
}

rt::ControlDecl Line(rt::Control c, const char* text, int y) { return rt::string(c, text, {92, y, 284, 10}); }

rt::ControlDecl Label(rt::Control c, const char* field, const char* tip, int y) {
  return rt::entry(c, "@s20", {204, y, 100, 11}).use(MasField(field)).tip(tip).msg(tip).required();
}

rt::WindowDecl Layout(rt::String<40>& description) {
  return rt::window("Setup Wizard", {0, 0, 384, 192})
      .centered()
      .icon("0Orvalis.ico")
      .help(procedure::UpdateOVMAS)
      .add(rt::sheet(Sheet, {82, 4, 298, 160})
               .wizard()
               .add(rt::tab(WelcomeTab, "Welcome")
                        .add(Line(WelcomeLine1, "Welcome to the Qel Orvalis.", 16).font("", 10, rt::FontBold))
                        .add(Line(WelcomeLine2, "We're sure you'll find it to be a handy, easy-to-use program to help", 34))
                        .add(Line(WelcomeLine3, "you manage the many passwords and confidential pieces of", 44))
                        .add(Line(WelcomeLine4, "information you need in your everyday computing.", 54))
                        .add(Line(WelcomeLine5, "To use the Qel Orvalis, a few preferences must be selected.", 72))
                        .add(Line(WelcomeLine6, "If you wish to use the defaults, simply press Next on each preference", 82))
                        .add(Line(WelcomeLine7, "set.", 92))
                        .add(Line(WelcomeLine8, "You can always select \"Change Settings\" from the Actions menu if", 110))
                        .add(Line(WelcomeLine9, "you want to change settings in the future.", 120)))
               .add(rt::tab(BasicTab, "Basic")
                        .add(Line(RevealLine1, "Qel Orvalis allows you to keep your passwords", 16))
                        .add(Line(RevealLine2, "hidden at all times, or to reveal them on the list of passwords.", 26))
                        .add(rt::group(PasswordsGroup, "Passwords", {92, 40, 278, 28}))
                        .add(rt::check(RevealCheck, "&Show passwords wherever they are displayed", {100, 52, 260, 10})
                                 .use(MasField("RevealPasswords"))
                                 .values("1", "0"))
                        .add(Line(ImageLine1, "Qel Orvalis allows you store and enter your master", 80))
                        .add(Line(ImageLine2, "password as encrypted text or as a sequence of mouse-clicks", 90))
                        .add(Line(ImageLine3, "on an image.", 100))
                        .add(rt::check(ImageCheck, "&Use an image theme for master password entry", {92, 114, 270, 10})
                                 .use(MasField("UseMasterPasswordImage"))
                                 .values("1", "0"))
                        .add(rt::button(SelectThemeButton, "&Select theme to use", {92, 130, 84, 14}))
                        .add(rt::string(ThemeDescription, "@s40", {182, 133, 188, 10})
                                 .use(rt::Use(description, "LOC:ThemeDescription")))
                        .add(rt::entry(ThemeLinkEntry, "@n-14", {182, 146, 60, 11})
                                 .use(MasField("GSD_ID"))
                                 .tip("Link to theme")
                                 .msg("Link to theme")
                                 .hide()))
               .add(rt::tab(InactivityTab, "Inactivity")
                        .add(Line(InactivityLine1, "Qel Orvalis can automatically log you", 16))
                        .add(Line(InactivityLine2, "off if you leave it idle for a period of time.", 26))
                        .add(rt::group(InactivityGroup, "Inactivity", {92, 42, 278, 46}))
                        .add(rt::check(MonitorCheck, "&Monitor for inactivity", {100, 54, 160, 10})
                                 .use(MasField("MonitorInactivity"))
                                 .values("1", "0"))
                        .add(rt::string(IdlePrompt, "Log off if left idle for", {100, 71, 80, 10}))
                        .add(rt::spin(TimeoutSpin, "@n4", {182, 69, 36, 12})
                                 .range(1, 1440)
                                 .use(MasField("InactivityTimeout"))
                                 .tip("Number of minutes of inactivity before automatic logoff")
                                 .msg("Number of minutes of inactivity before automatic logoff"))
                        .add(rt::string(MinutesText, "minutes", {222, 71, 40, 10})))
               .add(rt::tab(CustomTab, "Custom Fields")
                        .add(Line(CustomLine1, "You can use any field for any purpose you wish.", 16))
                        .add(Line(CustomLine2, "You can also label three of those fields however you wish.", 26))
                        .add(rt::prompt(Custom1Prompt, "Label for custom field #&1:", {100, 47, 100, 10}))
                        .add(Label(Custom1Entry, "Custom1", "Label for custom field #1", 46))
                        .add(rt::prompt(Custom2Prompt, "Label for custom field #&2:", {100, 65, 100, 10}))
                        .add(Label(Custom2Entry, "Custom2", "Label for custom field #2", 64))
                        .add(rt::prompt(Custom3Prompt, "Label for custom field #&3:", {100, 83, 100, 10}))
                        .add(Label(Custom3Entry, "Custom3", "Label for custom field #3", 82))
                        .add(Line(CustomLine3, "Labels are optional, and you can always add or change", 106))
                        .add(Line(CustomLine4, "the labels later.", 116))))
      .add(rt::image(Picture, "setup.gif", {6, 6, 70, 154}))
      .add(rt::button(BackButton, "&Back", {124, 172, 48, 14}))
      .add(rt::button(NextButton, "&Next", {176, 172, 48, 14}).isDefault())
      .add(rt::button(OkButton, "&OK", {228, 172, 48, 14}))
      .add(rt::button(CancelButton, "Cancel", {280, 172, 48, 14}))
      .add(rt::button(HelpButton, "Help", {332, 172, 48, 14}).action(rt::StdAction::Help));
}

// The settings of the last OK through the wizard, for the history key; one for the process.
MasterRecord& History() {
  static MasterRecord history;
  return history;
}

// Steps through the pages: every page may be left, and the buttons follow the page shown.
class SetupWizardSteps : public WizardClass {
 public:
  void Reset() override { SetButtonStates(); }
  void OnBack() override {}
  void OnNext() override {}
  int ValidateTab() override { return 0; }
};

class SetupWizard : public MasterRecordForm {
 public:
  SetupWizard() : MasterRecordForm(Layout(description_), Procedure) {
    SetTitles("Setup Wizard (New)", "Setup Wizard (Change)");
    SetButtons(OkButton, CancelButton, HelpButton);
    SetTables(*OVMASAccess, *OVMASRelations, *OVMASRelations);
    SetHistory(MasterLayout(), [] { return OVMAS.Buffer(); }, &History());
    const std::pair<rt::Control, int> pairs[] = {{ThemeLinkEntry, 2}, {RevealCheck, 6},  {MonitorCheck, 7},
                                                 {TimeoutSpin, 8},    {ImageCheck, 9},   {Custom1Entry, 14},
                                                 {Custom2Entry, 15},  {Custom3Entry, 16}};
    for (const auto& [control, field] : pairs) AddHistoryField(control, field);
    SetViewModeControls({RevealCheck, ImageCheck, SelectThemeButton, MonitorCheck, TimeoutSpin, Custom1Entry,
                         Custom2Entry, Custom3Entry});
    // The wizard opens in the middle of the screen each time.
    SetKeepsPosition(false);
  }

  int Init() override {
    {
      std::lock_guard lock(runningTurn);
      if (runningThread != 0) {
        // A second start brings the running wizard to the front and ends.
        rt::Post(rt::EventGainFocus, 0, runningThread);
        return rt::LevelNotify;
      }
      runningThread = rt::ThisThread();
      registered_ = true;
    }
    return MasterRecordForm::Init();
  }

  int Kill() override {
    if (registered_ && TablesOpened()) FollowStoredRecord();
    const bool abandoned = registered_ && TablesOpened() && openedRequest_ == rt::RequestInsert && !completed_;
    const int level = MasterRecordForm::Kill();
    if (registered_) {
      // A first setup that was left before its record was stored ends the program: without a
      // master record nobody may log on.
      if (abandoned) rt::Post(rt::EventCloseDown, 0, 1);
      std::lock_guard lock(runningTurn);
      runningThread = 0;
      registered_ = false;
    }
    return level;
  }

 protected:
  // The request comes from the table: a change of the master record, or a new one.
  void BeforePrepare() override {
    rt::Table& masters = OVMAS.Handle();
    const bool found = masters.SetFileOrder() == 0 && masters.Next() == 0;
    SetRequest(found ? rt::RequestChange : rt::RequestInsert);
    openedRequest_ = Request();
    // The focus starts on the first page shown: Next on the welcome page, else the first choice.
    SetFirstControl(found ? RevealCheck : NextButton);
  }

  void PrimeDefaults() override { PrimeNewMasterRecord(); }

  void SetupWindow() override {
    rt::Window& w = W();
    if (openedRequest_ == rt::RequestChange) w.Hide(WelcomeTab);
    storedTheme_ = MAS->GSD_ID;
    storedImage_ = MAS->UseMasterPasswordImage;
    StartDesktopClasses();
    steps_.Init(w, Sheet, BackButton, NextButton, OkButton, CancelButton, 1, 0, 1, 1);
    const char* labels[][2] = {{"MAS:Custom1", "Label for custom field #1"},
                               {"MAS:Custom2", "Label for custom field #2"},
                               {"MAS:Custom3", "Label for custom field #3"}};
    const rt::Control entries[] = {Custom1Entry, Custom2Entry, Custom3Entry};
    for (int i = 0; i < 3; ++i) {
      const char* text = labels[i][1];
      RequiredFields.SetField(entries[i], 1, labels[i][0], text, text, text);
    }
    for (rt::Prop p : {rt::Prop::Tip, rt::Prop::Msg}) {
      std::string text = "Select ";
      text += w.Get(ThemeLinkEntry, p).ToText();
      w.Set(SelectThemeButton, p, text);
    }
    ShowThemeDescription();
    FollowChecks();
  }

  int OnAccepted() override {
    RecordActivity();
    if (!Opened()) return rt::LevelBenign;
    const rt::Control c = Field();
    if (c == BackButton || c == NextButton) {
      W().Update();
      steps_.OnAccepted(c);
      // The button pressed may be disabled now (the first or last page): the way on keeps the focus.
      if (W().Get(c, rt::Prop::Disable).IsTrue()) W().Select(c == BackButton ? NextButton : OkButton);
      return rt::LevelBenign;
    }
    const int level = MasterRecordForm::OnAccepted();
    if (!Opened() || W().Closing()) return level;
    switch (c) {
      case ImageCheck:
      case MonitorCheck: FollowChecks(); break;
      case SelectThemeButton: SelectTheme(); break;
      default: break;
    }
    return level;
  }

  // OK (and Yes to "Save Record"): every entry is in the record. The settings are checked, a new
  // master password is asked for where the way of entering it changed, then the record is stored.
  int OnCompleted() override {
    if (ViewMode()) return MasterRecordForm::OnCompleted();
    rt::Window& w = W();
    // Every page's labels, not only the page shown.
    if (RequiredFields.ValidateAll(1) != 0) {
      FollowPageShown();
      return rt::LevelBenign;
    }
    if (MAS->UseMasterPasswordImage != 0 && MAS->GSD_ID == 0) {
      rt::Message("You must select an image Theme.", "Error");
      w.Select(SelectThemeButton);
      FollowPageShown();
      return rt::LevelBenign;
    }
    if (Request() != openedRequest_) {
      rt::Message("Internal Error - Request Lost (1)", "Error");
      SetRequest(openedRequest_);  // stored as the wizard opened, never as whatever took its place
    }
    const bool newPassword = openedRequest_ == rt::RequestInsert || MAS->GSD_ID != storedTheme_ ||
                             MAS->UseMasterPasswordImage != storedImage_;
    if (newPassword) {
      rt::Message(openedRequest_ == rt::RequestInsert ? NewPasswordTip : ChangedImageTip, "Tip");
      if (!EnterNewMasterPassword()) {
        rt::Message(EntryCancelledNote, "Note");
        return rt::LevelBenign;
      }
    }
    // The stamp of encrypted file stores is made once for the installation, never from the
    // master password.
    if (MAS->EncPassword.IsBlank()) MAS->EncPassword = NewFileEncryptionStamp();
    return MasterRecordForm::OnCompleted();
  }

  // The master password may have been changed (Actions > Change Master Password) while this
  // window was open: unless this window asked for a new one, the one stored stays, for as long
  // as it belongs to the same way of entering it.
  void KeepStoredFields(const MasterRecord& stored) override {
    if (NewMasterPasswordEntered()) return;
    if (stored.UseMasterPasswordImage != MAS->UseMasterPasswordImage || stored.GSD_ID != MAS->GSD_ID) return;
    MAS->Password = stored.Password;
  }

  int SaveRecord() override {
    if (const int failed = MasterRecordForm::SaveRecord(); failed != 0) return failed;
    completed_ = true;
    if (openedRequest_ == rt::RequestInsert) rt::Message(CompletedTip, "Tip");
    return 0;
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventGainFocus && Opened() && !W().Closing()) {
      // A second start asks this wizard to the front.
      if (W().Get(0, rt::Prop::Iconize).IsTrue()) W().Set(0, rt::Prop::Iconize, 0);
      rt::os::CurrentDesktop().BringToTop(reinterpret_cast<rt::os::WindowHandle>(W().NativeHandle()));
    }
    return MasterRecordForm::OnWindowEvent();
  }

 private:
  // The new master password, entered twice in the dialog that the edited settings call for, on
  // the theme they name. GM:RECORD keeps the settings in force meanwhile: a log-on in between is
  // asked for the master password that is stored. False when cancelled or the two differ.
  bool EnterNewMasterPassword() {
    const int useImage = MAS->UseMasterPasswordImage;
    const std::int32_t theme = MAS->GSD_ID;
    const std::string basis = ReadTheme(theme);
    const rt::SecretString first = GetMasterPassword(useImage, "", basis, "Enter new master password", theme);
    rt::SecretString second;
    bool accepted = false;
    if (first == CancelledEntry) {
      rt::Message("The change was cancelled.", "Information");
    } else if ((second = GetMasterPassword(useImage, first, basis, "Re-enter new password to confirm", theme)) ==
               CancelledEntry) {
      rt::Message("The change was cancelled.", "Information");
    } else if (!SameSecretText(first, second)) {
      rt::Message("The two passwords do not match.", "Error");
    } else {
      accepted = StoresWhole(first) && KeepNewMasterPassword(first, useImage != 0 && ClickPositionBasis(basis));
    }
    if (!accepted && Opened()) W().Select(CancelButton);
    return accepted;
  }

  // At the end the settings in force are the stored ones again (after a cancel as after a save),
  // and so is the stamp of encrypted file stores.
  void FollowStoredRecord() {
    rt::Table& masters = OVMAS.Handle();
    if (masters.SetKeyOrder(MAS_K_MAS_ID) != 0 || masters.Next() != 0) return;
    const MasterRecord stored = *MAS;
    GM_RECORD.Set(stored);
    rt::String<128> stamp;
    stamp = FileEncryptionPasswordOf(stored);
    FileEncryptionPassword.Set(stamp);
  }

  // "&Select theme to use": the theme picker, starting at the theme chosen (or the next one).
  void SelectTheme() {
    rt::Window& w = W();
    w.Update();
    GSD->GSD_ID = MAS->GSD_ID;
    rt::Table& themes = OVGSD.Handle();
    if (themes.SetKeyOrderFrom(GSD_K_GSD_ID) != 0 || themes.Next() != 0) *GSD = ThemeRecord{};
    if (!PickTheme()) {
      w.Select(SelectThemeButton);
      return;
    }
    MAS->GSD_ID = GSD->GSD_ID;
    description_ = GSD->Description;
    SetRequest(openedRequest_);
    w.Display(ThemeLinkEntry);
    w.Display(ThemeDescription);
  }

  // True when a theme was picked; it is then in this thread's OVGSD buffer.
  bool PickTheme() {
    RequestedAction = rt::RequestSelect;
    SelectOVGSD();
    return ActionResponse == rt::RequestCompleted;
  }

  void ShowThemeDescription() {
    ReadTheme(MAS->GSD_ID);
    description_ = GSD->Description;
    if (Opened()) W().Display(ThemeDescription);
  }

  // The theme button follows the image switch, the minutes the inactivity switch.
  void FollowChecks() {
    if (!Opened() || ViewMode()) return;
    rt::Window& w = W();
    w.Set(SelectThemeButton, rt::Prop::Disable, MAS->UseMasterPasswordImage == 0 ? 1 : 0);
    w.Set(TimeoutSpin, rt::Prop::Disable, MAS->MonitorInactivity == 0 ? 1 : 0);
  }

  // A control given the focus on another page brought that page forward: the stepper follows.
  void FollowPageShown() {
    if (!Opened()) return;
    const int page = W().Choice(Sheet);
    if (page >= 1 && page != steps_.CURTABNUM) {
      steps_.CURTABNUM = page;
      steps_.Reset();
    }
  }

  rt::String<40> description_;
  SetupWizardSteps steps_;
  int openedRequest_ = 0;
  std::int32_t storedTheme_ = 0;
  int storedImage_ = 0;
  bool completed_ = false;
  bool registered_ = false;
};

}  // namespace

void Wizard_Setup() {
  SetupWizard wizard;
  ActionResponse = wizard.Run();
}
