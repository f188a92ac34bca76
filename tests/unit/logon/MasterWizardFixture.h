#pragma once
// The setup wizard and the change of master password, driven headless through the frame as a user
// would: the frame's items, the wizards' buttons, the master-password dialogs and every message.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/MasterVerifier.h"
#include "logon/Wizard_ChangeMasterPassword.h"
#include "logon/Wizard_Setup.h"
#include "tests/unit/frame/FrameFixture.h"
#include "tests/unit/logon/PictureFixture.h"

namespace frametest {

// Whether a master password field keeps the verifier of `password`, never the password itself.
inline ::testing::AssertionResult KeepsVerifierOf(const rt::String<128>& kept, std::string_view password) {
  if (!IsMasterPasswordVerifier(kept.Raw())) return ::testing::AssertionFailure() << "no verifier: " << kept.Clip();
  if (!MasterPasswordMatches(kept.Raw(), password))
    return ::testing::AssertionFailure() << "not the verifier of \"" << password << "\"";
  return ::testing::AssertionSuccess();
}

// The frame's items.
enum : rt::Control {
  PreferencesItem = -2, LogonItem = -26, LogoffItem = -27, ChangeMasterPasswordItem = -33,
  ChangeSettingsItem = -34,
};
// The controls of Logon:Normal.
enum : rt::Control { EntryPrompt = 1, PasswordEntry, EntryOkButton, EntryCancelButton };

class MasterWizardTest : public FrameTest {
 protected:
  // The thread whose active window has this title (0 when none).
  int ThreadOf(std::string_view title) {
    for (int t = 1; t <= rt::MaxThreads; ++t) {
      if (!rt::ThreadRunning(t)) continue;
      auto w = ui_.ActiveWindow(t);
      if (w && w.Title() == title) return t;
    }
    return 0;
  }
  // The number of runtime threads whose active window has this title.
  int CountOf(std::string_view title) {
    int n = 0;
    for (int t = 1; t <= rt::MaxThreads; ++t) {
      if (!rt::ThreadRunning(t)) continue;
      auto w = ui_.ActiveWindow(t);
      if (w && w.Title() == title) ++n;
    }
    return n;
  }

  // The message box waiting on the thread, as "caption: text", answered with OK ("" when none).
  std::string TakeMessage(int thread) {
    auto m = ui_.PendingMessage(thread);
    if (!m) return "";
    std::string shown = m->caption + ": " + m->text;
    ui_.Answer(rt::ButtonOk, thread);
    return shown;
  }

  // Types an entry into the typed master-password dialog open on the thread (titled by its
  // prompt) and presses OK; nullopt for Cancel.
  bool Enter(int thread, std::string_view prompt, std::optional<std::string> entry) {
    auto dialog = ui_.ActiveWindow(thread);
    EXPECT_EQ(dialog.Title(), prompt);
    if (dialog.Title() != prompt) return false;
    if (!entry) return dialog.Press(EntryCancelButton);
    return dialog.Type(PasswordEntry, *entry) && dialog.Press(EntryOkButton);
  }

  // The stored master records, lowest identifier first.
  std::vector<MasterRecord> StoredMasters() {
    std::vector<MasterRecord> out;
    EXPECT_EQ(OVMASAccess->Open(), 0);
    rt::Table& t = OVMAS.Handle();
    if (t.SetKeyOrder(MAS_K_MAS_ID) == 0)
      while (t.Next() == 0) out.push_back(*MAS);
    OVMASAccess->Close();
    return out;
  }

  // A theme over a grey picture; its identifier.
  int AddTheme(std::string_view description, std::string_view basis = "Grid") {
    picturetest::WriteBmp("theme.bmp", 120, 90);
    EXPECT_EQ(OVGSDAccess->Open(), 0);
    OVGSDAccess->PrimeRecord();
    GSD->Description = description;
    GSD->Basis = basis;
    GSD->Image = "theme.bmp";
    EXPECT_EQ(OVGSDAccess->Insert(), 0);
    const int id = GSD->GSD_ID;
    OVGSDAccess->Close();
    return id;
  }

  // A master record with the password and the image setting given.
  void AddMasterRecord(std::string_view password, int useImage, int theme, std::string_view encPassword = "stamp") {
    ASSERT_EQ(OVMASAccess->Open(), 0);
    OVMASAccess->PrimeRecord();
    MAS->MAS_ID = 1;
    MAS->Password = password;
    MAS->EncPassword = encPassword;
    MAS->UseMasterPasswordImage = static_cast<std::uint8_t>(useImage);
    MAS->GSD_ID = theme;
    MAS->InactivityTimeout = 10;
    MAS->Custom1 = "&Custom:";
    MAS->Custom2 = "C&redit Card:";
    MAS->Custom3 = "O&ther:";
    ASSERT_EQ(OVMASAccess->Insert(), 0);
    OVMASAccess->Close();
  }

  // The frame started with no master record: the setup wizard's thread.
  int StartFirstSetup() {
    StartFrame();
    const int t = ThreadOf("Setup Wizard (New)");
    EXPECT_NE(t, 0);
    return t;
  }

  // The frame started and logged on with the master password, the setup wizard opened by F10.
  int OpenSettings(std::string_view password) {
    StartFrame();
    if (!LoggedOn.load()) {
      EXPECT_TRUE(Frame().Press(LogonItem));
      if (!password.empty()) {
        EXPECT_TRUE(Enter(1, "Enter Master Password", std::string(password)));
      }
    }
    EXPECT_TRUE(LoggedOn.load());
    EXPECT_TRUE(Frame().Press(PreferencesItem));
    const int t = ThreadOf("Setup Wizard (Change)");
    EXPECT_NE(t, 0);
    return t;
  }
};

}  // namespace frametest
