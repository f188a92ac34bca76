// The frame's "Add New Password Account" (menu item and toolbar button): the new-account wizard on
// a thread of its own; an open account list shows the account it adds, and an account it adds is
// watched from the next tick on, with no account list taking part.
#include <gtest/gtest.h>

#include "accounts/BrowseOVPAS.h"
#include "accounts/Wizard_AddPassword.h"
#include "desktop/ListInstance.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

using namespace add_password;
constexpr rt::Control AddPasswordItem = -28;

// The thread whose active window has this title (0 when none).
int ThreadShowing(rt::test::UiDriver& ui, const std::string& title) {
  for (int t = 2; t <= rt::MaxThreads; ++t)
    if (auto w = ui.ActiveWindow(t); w && w.Title() == title) return t;
  return 0;
}

TEST_F(FrameTest, AnOpenAccountListShowsTheAccountTheFramesWizardAdds) {
  AddMaster("");
  AddAccount({});  // "Bank", in the category "Web"
  StartFrame();
  ASSERT_TRUE(LoggedOn.load());
  const int listThread = ListInstanceQueue.ThreadOf("BrowseOVPAS");
  ASSERT_NE(listThread, 0);
  ui_.Settle();
  auto list = ui_.ActiveWindow(listThread);
  ASSERT_EQ(list.Title(), "Passwords");
  ASSERT_EQ(list.Cell(AccountList, 1, 3), "Bank");

  ASSERT_TRUE(Frame().Press(rt::ToolbarInsert));
  const int thread = ThreadShowing(ui_, "New Password Account");
  ASSERT_NE(thread, 0);
  ASSERT_NE(thread, listThread);
  auto w = ui_.ActiveWindow(thread);
  EXPECT_TRUE(w.Choose(TypeOption, 3));
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Type(DescriptionEntry, "Mail"));
  for (int page : {Password, Url, Other}) {
    EXPECT_TRUE(w.Press(NextButton));
    EXPECT_EQ(w.Choice(Sheet), page);
  }
  EXPECT_TRUE(w.Press(FinishButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(thread));
  ui_.Settle();
  // The list, which the user did not touch, shows both, the new one selected.
  EXPECT_EQ(list.Cell(AccountList, 1, 3), "Bank");
  EXPECT_EQ(list.Cell(AccountList, 2, 3), "Mail");
  EXPECT_EQ(list.Choice(AccountList), 2);
  EndThreads();
}

TEST_F(FrameTest, TheToolbarsNewAccountIsWatchedOnceTheWizardHasAddedIt) {
  AddMaster("");
  AddAccount({});  // and its category, "Web"
  StartFrame();
  ASSERT_TRUE(LoggedOn.load());
  // The account list is closed: the frame alone hears of the new account.
  const int listThread = ListInstanceQueue.ThreadOf("BrowseOVPAS");
  if (listThread != 0) {
    rt::Post(rt::EventCloseWindow, 0, listThread);
    ASSERT_TRUE(ui_.WaitThreadEnded(listThread));
  }

  ASSERT_TRUE(Frame().Press(rt::ToolbarInsert));
  const int thread = ThreadShowing(ui_, "New Password Account");
  ASSERT_NE(thread, 0);
  EXPECT_NE(thread, 1) << "a thread of its own";
  auto w = ui_.ActiveWindow(thread);
  // Sent automatically, to the bank's login window.
  EXPECT_TRUE(w.Choose(TypeOption, 2));
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Type(DescriptionEntry, "Bank login"));
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Type(PasswordEntry, "pw"));
  for (int page = Password; page < Interaction; ++page) EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Type(TargetCombo, "*Login*"));
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Press(FinishButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(thread));

  const auto login = AddProgramWindow("Bank Login");
  // It waits its three seconds after the window appears, then types once.
  for (int tick = 0; tick < 6; ++tick) Tick();
  EXPECT_EQ(desktop_.Typed(login), "pw\n");

  // The menu item starts another one; cancelled, it adds nothing.
  ASSERT_TRUE(Frame().Press(AddPasswordItem));
  const int again = ThreadShowing(ui_, "New Password Account");
  ASSERT_NE(again, 0);
  EXPECT_TRUE(ui_.ActiveWindow(again).Press(CancelButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(again));
  EndThreads();
}

}  // namespace
}  // namespace frametest
