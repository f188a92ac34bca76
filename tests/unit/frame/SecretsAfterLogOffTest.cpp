// What the program keeps of an account once the user has logged off: a password typed into the
// account form, stored, placed on the clipboard and sent, the account then viewed with its
// password shown, and a log-off with the form still open. Afterwards no block of the heap holds
// any of the account's fields (record buffers, rows, decoded pages, the forms' texts and saved
// copies), the program's static records (the forms' history records, the type-ahead's text) hold
// none, and the clipboard is empty again. (Short-lived copies freed on the way are the business
// of the Windows runtime, which overwrites every block it frees; the tests of each part check
// that the buffers it frees itself go back overwritten.)
#include <gtest/gtest.h>

#include "accounts/BrowseOVPAS.h"
#include "accounts/Send.h"
#include "accounts/UpdateOVPAS.h"
#include "platform/core/Secret.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/HeapWatchOperators.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

// Texts that only the account holds; each fits inside a string's own room, so that the test's own
// copies live on its stack, never in the heap the test searches.
constexpr char StoredPassword[] = "Pw7xQz3kLm9Yd";
constexpr char TypedPassword[] = "Ty4pWq8sNe2Rx";
constexpr char UserName[] = "Nm5rTy2uJhWe";
constexpr char Notes[] = "Nt8bVc6xZaQsRp";

constexpr rt::Control LogoffItem = -27;
constexpr rt::Control ExitItem = -15;

class SecretsAfterLogOff : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    AddAccount({.name = UserName, .password = StoredPassword, .pattern = "Bank Login", .notes = Notes});
    AddMaster("");
    // Passwords are shown in the list and the form.
    ASSERT_EQ(OVMASAccess->Open(), 0);
    MAS->MAS_ID = 1;
    ASSERT_EQ(OVMASAccess->TryFetch(MAS_K_MAS_ID), 0);
    MAS->RevealPasswords = 1;
    ASSERT_EQ(OVMASAccess->Update(), 0);
    OVMASAccess->Close();
    // The test's own thread wrote the data: its record buffers go as a thread's go when it ends.
    rt::DiscardThreadData(rt::ThreadKey());
  }

  // The frame started, logged on (blank master password), its account list's row chosen.
  void StartOnTheAccount(int& list) {
    StartFrame();
    ASSERT_TRUE(LoggedOn.load());
    list = AccountListThread.load();
    ASSERT_NE(list, 0);
    ASSERT_TRUE(ui_.ActiveWindow(list).Choose(AccountList, 1));
  }
};

TEST_F(SecretsAfterLogOff, NothingOfTheAccountIsLeftInMemoryOrOnTheClipboard) {
  ORVALIS_NEEDS_HEAP_WATCH();
  const rt::os::WindowHandle target = AddProgramWindow("Bank Login");
  int list = 0;
  ASSERT_NO_FATAL_FAILURE(StartOnTheAccount(list));
  auto accounts = ui_.ActiveWindow(list);

  // A new password typed into the account form and stored.
  ASSERT_TRUE(accounts.Press(ChangeButton));
  auto form = ui_.ActiveWindow(list);
  ASSERT_EQ(form.Title(), "Change Password Account");
  ASSERT_TRUE(form.Type(accountform::PasswordEntry, TypedPassword));
  ASSERT_TRUE(form.Press(accountform::AccountOkButton));
  ASSERT_EQ(ui_.ActiveWindow(list).Title(), accounts.Title());

  // Placed on the clipboard, and sent into the login window.
  ASSERT_TRUE(accounts.ChooseText(ClipboardField, "Password"));
  ASSERT_TRUE(accounts.Press(PlaceOnClipboardButton));
  ASSERT_EQ(ui_.Backend().Clipboard(), TypedPassword);
  ASSERT_TRUE(accounts.Press(SendButton));
  rt::SecretString sent(UserName);
  sent += "\t";
  sent += TypedPassword;
  sent += "\n";
  for (int i = 0; i < 200 && desktop_.Typed(target) != sent.view(); ++i) ui_.Advance(ActivationPauseMs);
  ASSERT_TRUE(desktop_.Typed(target) == sent.view());
  sent.clear();
  desktop_.ClearInputs();

  // Viewed with the password shown; the log-off comes while the form is open.
  ASSERT_TRUE(accounts.Press(ViewButton));
  auto view = ui_.ActiveWindow(list);
  ASSERT_EQ(view.Title(), "View Password Account");
  ASSERT_EQ(view.Text(accountform::PasswordEntry), TypedPassword);

  ASSERT_TRUE(Frame().Press(LogoffItem));
  ASSERT_TRUE(ui_.WaitThreadEnded(list));
  Tick();  // the frame's timer: the wipe once the other threads have ended
  EXPECT_FALSE(LoggedOn.load());

  EXPECT_EQ(rt::test::LiveBlocksHolding({StoredPassword, TypedPassword, UserName, Notes}), "") << "kept on the heap";
  EXPECT_EQ(rt::test::ProgramDataHolding({StoredPassword, TypedPassword, UserName, Notes}), "")
      << "kept in static records";
  EXPECT_EQ(ui_.Backend().Clipboard(), "");
}

// Exit while logged on, a password on the clipboard: the same wipe as a log-off, once the tables
// are closed.
TEST_F(SecretsAfterLogOff, ExitWhileLoggedOnLeavesNothingInMemoryOrOnTheClipboard) {
  ORVALIS_NEEDS_HEAP_WATCH();
  int list = 0;
  ASSERT_NO_FATAL_FAILURE(StartOnTheAccount(list));
  auto accounts = ui_.ActiveWindow(list);
  ASSERT_TRUE(accounts.ChooseText(ClipboardField, "Password"));
  ASSERT_TRUE(accounts.Press(PlaceOnClipboardButton));
  ASSERT_EQ(ui_.Backend().Clipboard(), StoredPassword);

  ASSERT_TRUE(Frame().Press(ExitItem));
  ASSERT_TRUE(ui_.WaitThreadEnded(1));
  EXPECT_EQ(ui_.Backend().Clipboard(), "");
  EXPECT_EQ(rt::test::LiveBlocksHolding({StoredPassword, UserName, Notes}), "") << "kept on the heap";
  EXPECT_EQ(rt::test::ProgramDataHolding({StoredPassword, UserName, Notes}), "") << "kept in static records";
}

}  // namespace
}  // namespace frametest
