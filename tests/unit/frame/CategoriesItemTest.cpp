// The frame's Lists menu: Categories opens the category list on a thread of its own, once.
#include <gtest/gtest.h>

#include "desktop/ListInstance.h"
#include "tests/unit/frame/FrameFixture.h"

namespace frametest {
namespace {

constexpr rt::Control CategoriesItem = -23;

TEST_F(FrameTest, TheCategoriesItemOpensTheCategoryListOnce) {
  AddMaster("");
  AddAccount({});  // and its category, "Web"
  StartFrame();
  ASSERT_TRUE(LoggedOn.load());
  ASSERT_TRUE(Frame().Press(CategoriesItem));
  const int thread = ListInstanceQueue.ThreadOf("BrowseOVCAT");
  ASSERT_NE(thread, 0);
  EXPECT_NE(thread, 1);
  auto list = ui_.ActiveWindow(thread);
  EXPECT_EQ(list.Title(), "Categories");
  EXPECT_EQ(list.Cell(1, 1, 1), "Web");
  // A second choice of the item shows the running list.
  ASSERT_TRUE(Frame().Press(CategoriesItem));
  EXPECT_EQ(ListInstanceQueue.ThreadOf("BrowseOVCAT"), thread);
  EXPECT_EQ(ListInstanceQueue.Records(), 2) << "the account list and the category list";
  EndThreads();
}

}  // namespace
}  // namespace frametest
