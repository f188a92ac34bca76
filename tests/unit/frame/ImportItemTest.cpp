// The File menu's Import of passwords while the account list is open: the list, which the user
// does not touch, shows the accounts that came in.
#include <gtest/gtest.h>

#include <fstream>

#include "accounts/BrowseOVPAS.h"
#include "desktop/ListInstance.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

constexpr rt::Control ImportPasswordsItem = -8;

TEST_F(FrameTest, AnOpenAccountListShowsTheAccountsAnImportAdds) {
  AddMaster("");
  AddAccount({});  // "Bank", in the category "Web"
  {
    std::ofstream file("ExPas.BAS", std::ios::binary);
    for (const char* description : {"Mail", "Shop"})
      file << "7,\"Web\",\"" << description
           << "\",\"jsmith\",\"pw\",\"\",\"\",\"\",\"\",80000,0,0,\"\",\"\",\"[name]\",0,2,\"\"\r\n";
  }
  StartFrame();
  ASSERT_TRUE(LoggedOn.load());
  const int listThread = ListInstanceQueue.ThreadOf("BrowseOVPAS");
  ASSERT_NE(listThread, 0);
  ui_.Settle();
  auto list = ui_.ActiveWindow(listThread);
  ASSERT_EQ(list.Title(), "Passwords");
  ASSERT_EQ(list.Cell(AccountList, 1, 3), "Bank");

  ASSERT_TRUE(Frame().Press(ImportPasswordsItem));
  int import = 0;
  for (int t = 2; t <= rt::MaxThreads && import == 0; ++t)
    if (auto w = ui_.ActiveWindow(t); w && w.Title() == "Processing Records") import = t;
  ASSERT_NE(import, 0);
  for (int i = 0; i < 100 && rt::ThreadRunning(import); ++i) ui_.Advance(10);
  ASSERT_TRUE(ui_.WaitThreadEnded(import));
  ui_.Settle();
  EXPECT_TRUE(ui_.Messages().empty());
  // The list shows all three without being touched, the newest selected.
  EXPECT_EQ(list.Cell(AccountList, 1, 3), "Bank");
  EXPECT_EQ(list.Cell(AccountList, 2, 3), "Mail");
  EXPECT_EQ(list.Cell(AccountList, 3, 3), "Shop");
  EXPECT_EQ(list.Choice(AccountList), 3);
  EndThreads();
}

}  // namespace
}  // namespace frametest
