// The account list on the headless backend: one running copy, its buttons, masking, status
// icons, the clipboard, Send, the globals the frame reads, and what a change tells the frame.
#include "tests/unit/list/ListFixture.h"

namespace listtest {
namespace {

using rt::test::WindowProbe;

TEST_F(ListTest, OpensWithItsAccountsInCategoryOrder) {
  AddAccounts({{"Personal", "Mail"}, {"Banking", "Savings"}, {"Banking", "Current"}});
  WindowProbe w = StartList();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Passwords");
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Current", "Savings", "Mail"}));
  EXPECT_EQ(ColumnTexts(w, 2), (std::vector<std::string>{"Banking", "Banking", "Personal"}));
}

}  // namespace
}  // namespace listtest
