/*
 * Takes one dialog from opening to its response: a runtime thread runs a window through a
 * controller while the test types into the entry and presses OK from outside. The entry is bound
 * to a local string, so typed text is seen there directly.
 */
#include <gtest/gtest.h>

#include "platform/classlib/WindowController.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Run.h"
#include "tests/support/UiDriver.h"

namespace {

enum : rt::Control { NamePrompt = 1, NameEntry, OkButton, CancelButton };

TEST(Smoke, TypeAndPressOk) {
  rt::test::UiDriver ui;
  std::string name = "old";
  int response = 0;
  int t = ui.Start([&] {
    rt::WindowDecl decl = rt::window("Name", {0, 0, 100, 50})
                              .add(rt::prompt(NamePrompt, "&Name:", {4, 4}))
                              .add(rt::entry(NameEntry, "@s20", {40, 4, 50, 10}).use(rt::Use(name)))
                              .add(rt::button(OkButton, "&OK", {4, 30, 40, 14}).isDefault())
                              .add(rt::button(CancelButton, "Cancel", {50, 30, 40, 14}));
    rt::WindowController c(decl);
    c.SetOkControl(OkButton);
    c.SetCancelControl(CancelButton);
    c.OpenWindow();
    response = c.Run();
  });
  ASSERT_NE(t, 0);
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Name");
  EXPECT_EQ(w.Text(NameEntry), "old");
  EXPECT_TRUE(w.Type(NameEntry, "new"));
  EXPECT_EQ(name, "new");
  EXPECT_TRUE(w.Press(OkButton));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  // The window's thread writes the response when Run returns, so it is read only after that thread
  // has ended.
  EXPECT_EQ(response, rt::RequestCompleted);
}

}  // namespace
