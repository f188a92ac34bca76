// Wizard:ChangeMasterPassword: a new master password, entered twice and stored.
#include "logon/Wizard_ChangeMasterPassword.h"

#include <string>

#include "data/MasterVerifier.h"
#include "data/Names.h"
#include "data/SecretHash.h"
#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "logon/MasterPassword.h"
#include "logon/MasterRecordForm.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"

namespace {

using namespace change_master;

constexpr const char* Procedure = procedure::Wizard_ChangeMasterPassword;

rt::ControlDecl Line(rt::Control c, const char* text, int x, int y) { return rt::string(c, text, {x, y, 290 - x + 92, 10}); }

rt::WindowDecl Layout() {
  return rt::window("Master Password", {0, 0, 388, 172})
      .centered()
      .icon("0Orvalis.ico")
      .help(procedure::UpdateOVMAS)
      .add(rt::sheet(Sheet, {82, 4, 302, 142})
               .add(rt::tab(BasicTab, "Basic")
                        .add(Line(Line1, "This process allows you to set (or change) your master password.", 92, 24))
                        .add(Line(Line2, "You will be asked for your current master password, if it has already", 92, 40))
                        .add(Line(Line3, "been set.", 92, 50))
                        .add(Line(Line4, "You will then be asked to enter your new master password twice.", 92, 64))
                        .add(Line(Line5, "If you do not wish to use a master password, simply press the OK", 92, 78))
                        .add(Line(Line6, "button without entering a password.", 92, 88))
                        .add(Line(Line7, "You have chosen that the master password be stored as:", 92, 102))
                        .add(Line(ImageLine, "An encrypted recording of mouse-clicks on a selected image.", 104, 114))
                        .add(Line(TextLine, "Standard encrypted text.", 104, 114))
                        .add(Line(Line10, "Press CONTINUE to begin, or CANCEL to cancel.", 92, 130))))
      .add(rt::image(Picture, "chngmpss.gif", {6, 6, 70, 140}))
      .add(rt::button(ContinueButton, "C&ontinue", {232, 152, 48, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {284, 152, 48, 14}))
      .add(rt::button(HelpButton, "Help", {336, 152, 48, 14}).action(rt::StdAction::Help));
}

class ChangeMasterPasswordWizard : public MasterRecordForm {
 public:
  ChangeMasterPasswordWizard() : MasterRecordForm(Layout(), Procedure) {
    SetTitles("Change Master Password", "Change Master Password");
    SetButtons(ContinueButton, CancelButton, HelpButton);
    SetTables(*OVMASAccess, *OVMASRelations, *OVMASRelations);
  }

 protected:
  // The master record when there is one (a change), else a new one (an insert).
  void BeforePrepare() override {
    rt::Table& masters = OVMAS.Handle();
    const bool found = masters.SetFileOrder() == 0 && masters.Next() == 0;
    if (!ViewMode()) SetRequest(found ? rt::RequestChange : rt::RequestInsert);
    SetFirstControl(ViewMode() ? CancelButton : ContinueButton);
  }

  void PrimeDefaults() override { PrimeNewMasterRecord(); }

  void SetupWindow() override {
    rt::Window& w = W();
    // How the password is entered.
    w.Hide(MAS->UseMasterPasswordImage != 0 ? TextLine : ImageLine);
    if (LoggedOn.load()) {
      // The current password is not asked for: the user has just given it.
      w.Hide(Line2);
      w.Hide(Line3);
      w.SetText(Line4, "You will be asked to enter your new master password twice.");
      // The lines below move up into the place of the hidden ones: no gap where they stood.
      const auto gap = w.Get(Line4, rt::Prop::Ypos).ToInteger() - w.Get(Line2, rt::Prop::Ypos).ToInteger();
      for (rt::Control c : {Line4, Line5, Line6, Line7, ImageLine, TextLine, Line10}) {
        w.Set(c, rt::Prop::Ypos, w.Get(c, rt::Prop::Ypos).ToInteger() - gap);
      }
    }
    StartDesktopClasses();
  }

  // The theme of the master record, so that its basis picks the dialog.
  void Reset(bool force = false) override {
    if (!Opened() || !W().AcceptingAll()) basis_ = ReadTheme(MAS->GSD_ID);
    MasterRecordForm::Reset(force);
  }

  int OnAccepted() override {
    RecordActivity();
    if (Opened() && Field() == ContinueButton && !ViewMode() && !W().AcceptingAll()) {
      if (!EnterNewPassword()) {
        W().Select(CancelButton);
        return rt::LevelBenign;
      }
    }
    return MasterRecordForm::OnAccepted();
  }

  // The settings may have been stored by the setup wizard while this window was open: they stay
  // as stored. The new password goes with the way of entering it that it was entered in.
  void KeepStoredFields(const MasterRecord& stored) override {
    const MasterRecord mine = *MAS;
    *MAS = stored;
    MAS->Password = mine.Password;
    MAS->UseMasterPasswordImage = mine.UseMasterPasswordImage;
    MAS->GSD_ID = mine.GSD_ID;
  }

 private:
  // The current password (logged off, with one set), then the new one twice. True when the new
  // password is in the record; every other outcome has been said.
  bool EnterNewPassword() {
    const int useImage = MAS->UseMasterPasswordImage;
    const std::int32_t theme = MAS->GSD_ID;
    if (!LoggedOn.load() && !MAS->Password.IsBlank()) {
      const rt::SecretString current =
          GetMasterPassword(useImage, MAS->Password.Raw(), basis_, "Enter current master password", theme);
      if (current == CancelledEntry) return Say("The change was cancelled.", "Information");
      if (!MasterPasswordMatches(MAS->Password.Raw(), current)) return Say("The password did not match.", "Information");
    }
    const rt::SecretString first = GetMasterPassword(useImage, "", basis_, "Enter new master password", theme);
    if (first == CancelledEntry) return Say("The change was cancelled.", "Information");
    const rt::SecretString second = GetMasterPassword(useImage, first, basis_, "Re-enter new password to confirm", theme);
    if (second == CancelledEntry) return Say("The change was cancelled.", "Information");
    if (!SameSecretText(first, second)) return Say("The two passwords do not match.", "Error");
    return StoresWhole(first) && KeepNewMasterPassword(first, useImage != 0 && ClickPositionBasis(basis_));
  }

  static bool Say(const char* text, const char* caption) {
    rt::Message(text, caption);
    return false;
  }

  std::string basis_;
};

}  // namespace

void Wizard_ChangeMasterPassword() {
  ChangeMasterPasswordWizard wizard;
  ActionResponse = wizard.Run();
}
