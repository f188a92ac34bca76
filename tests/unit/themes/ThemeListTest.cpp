// The image-theme list as the frame starts it, and the theme picker as a window that needs a
// theme runs it: rows, buttons, select mode, the one-copy rule and the picker's exemption.
#include "tests/unit/themes/ThemesFixture.h"

namespace themestest {
namespace {

namespace list = themelist;
namespace picker = themepicker;
namespace form = themeform;

TEST_F(ThemesTest, TheListShowsTheThemesByDescriptionWithoutSelect) {
  // Town is stored before Garden, so finding Garden in row 1 below shows that the rows are sorted
  // by description and not by the order they were added.
  AddTheme(Theme{.description = "Town", .image = "town.jpg", .columns = 4, .rows = 2, .style = "Best Fit"});
  AddTheme(Theme{.description = "Garden", .image = "garden.gif", .basis = "Location"});
  WindowProbe w = StartList();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Image Themes");
  EXPECT_EQ(w.Raw()->Declaration().windowKind, rt::WindowKind::MdiChild);
  EXPECT_EQ(Column(w, list::List, 1), (std::vector<std::string>{"Garden", "Town"}));
  EXPECT_EQ(Column(w, list::List, 2), (std::vector<std::string>{"garden.gif", "town.jpg"}));
  EXPECT_EQ(Column(w, list::List, 3), (std::vector<std::string>{"Location", "Grid"}));
  EXPECT_EQ(Column(w, list::List, 4), (std::vector<std::string>{"Actual Size", "Best Fit"}));
  // Garden sets neither columns nor rows and shows the fixture's default of 3 for both; Town shows
  // its own 4 and 2.
  EXPECT_EQ(Column(w, list::List, 5), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(Column(w, list::List, 6), (std::vector<std::string>{"3", "2"}));
  EXPECT_FALSE(w.Visible(list::SelectButton));
  EXPECT_FALSE(w.Enabled(list::SelectButton));
  // Outside select mode Change is the default button, which fits the double click below opening
  // the change form.
  EXPECT_TRUE(w.Get(list::ChangeButton, rt::Prop::Default).IsTrue());
  // A double click changes the theme.
  EXPECT_TRUE(w.Choose(list::List, 2));
  // The double click acts on the chosen row 2, so the form must open on Town and not on Garden.
  EXPECT_TRUE(w.Key(rt::MouseLeft2));
  WindowProbe f = ui_->ActiveWindow(listThread_);
  EXPECT_EQ(f.Title(), "Change Image Theme");
  EXPECT_EQ(f.Text(form::DescriptionEntry), "Town");
  EXPECT_TRUE(f.Press(form::CancelButton));
  EXPECT_FALSE(f.Exists());
  // A second start brings this copy forward and ends.
  const int second = ui_->Start(BrowseOVGSD, 50000);
  // Nothing is pressed in the second copy, so its thread can end only by itself; the first copy's
  // window must still be there afterwards.
  EXPECT_TRUE(ui_->WaitThreadEnded(second));
  EXPECT_TRUE(ui_->ActiveWindow(listThread_));
}

TEST_F(ThemesTest, AnEmptyListOffersOnlyNew) {
  WindowProbe w = StartList();
  ASSERT_TRUE(w);
  EXPECT_TRUE(Column(w, list::List, 1).empty());
  EXPECT_TRUE(w.Enabled(list::NewButton));
  // These three buttons need a row to work on, and no theme was added.
  for (rt::Control c : {list::ViewButton, list::ChangeButton, list::DeleteButton}) EXPECT_FALSE(w.Enabled(c)) << c;
}

// Runs the picker on a thread of its own and keeps its answer in members. A test may read
// response_ and picked_ only after WaitThreadEnded, because they are filled once SelectOVGSD
// returns.
class Picker : public ThemesTest {
 protected:
  // The picker run as the setup wizard runs it: the buffer on the theme to start from.
  WindowProbe StartPicker(int startTheme) {
    // startTheme is captured by value because StartPicker returns while this thread is still
    // running the picker.
    pickThread_ = ui_->Start([this, startTheme] {
      OVGSDRelations->Open();
      GSD->GSD_ID = startTheme;
      // When no theme has the id, as with StartPicker(1) on an empty table, the picker starts from
      // a blank record instead of leftovers in the buffer.
      if (OVGSDAccess->TryFetch(GSD_K_GSD_ID) != 0) *GSD = ThemeRecord{};
      RequestedAction = rt::RequestSelect;
      SelectOVGSD();
      response_ = ActionResponse;
      // The pick is handed over in the GSD buffer, so the whole record is copied here before the
      // relations are closed.
      picked_ = *GSD;
      OVGSDRelations->Close();
    });
    return ui_->ActiveWindow(pickThread_);
  }

  int pickThread_ = 0;
  int response_ = 0;
  ThemeRecord picked_{};
};

TEST_F(Picker, StartsAtTheCallersThemeAndLeavesThePickInTheBuffer) {
  AddTheme(Theme{.description = "Alps"});
  const int garden = AddTheme(Theme{.description = "Garden", .image = "garden.gif", .columns = 5, .rows = 4});
  AddTheme(Theme{.description = "Town", .style = "Best Fit"});
  WindowProbe w = StartPicker(garden);
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Select Theme");
  EXPECT_NE(w.Raw()->Declaration().windowKind, rt::WindowKind::MdiChild);
  EXPECT_EQ(Column(w, picker::List, 1), (std::vector<std::string>{"Alps", "Garden", "Town"}));
  // Columns: description, image, columns, rows, style.
  EXPECT_EQ(w.Cell(picker::List, 2, 2), "garden.gif");
  // The picker has no basis column, so the number of columns stands in column 3; in the theme list
  // it is column 5.
  EXPECT_EQ(w.Cell(picker::List, 2, 3), "5");
  EXPECT_EQ(w.Cell(picker::List, 2, 4), "4");
  EXPECT_EQ(w.Cell(picker::List, 3, 5), "Best Fit");
  EXPECT_EQ(w.Choice(picker::List), 2) << "the caller's theme is selected";
  EXPECT_TRUE(w.Visible(picker::SelectButton));
  EXPECT_TRUE(w.Get(picker::SelectButton, rt::Prop::Default).IsTrue());
  // Thread 0 means that no picker is entered in the queue; a running theme list is found there
  // under its own thread.
  EXPECT_EQ(ListInstanceQueue.ThreadOf(procedure::SelectOVGSD), 0) << "a picker does not register";
  // Typing letters moves to the first matching description; Enter picks it.
  EXPECT_TRUE(w.Focus(picker::List));
  EXPECT_TRUE(w.Key('T', U't'));
  // The selection began on row 2, Garden; Town in row 3 is the only description starting with T,
  // so one letter is enough.
  EXPECT_EQ(w.Choice(picker::List), 3);
  EXPECT_TRUE(w.Key(rt::EnterKey));
  EXPECT_TRUE(ui_->WaitThreadEnded(pickThread_));
  EXPECT_EQ(response_, rt::RequestCompleted);
  EXPECT_EQ(picked_.Description.Clip(), "Town");
  // Best Fit differs from the default style, so this shows that the picked record's other fields
  // came along with its description.
  EXPECT_EQ(picked_.Style.Clip(), "Best Fit");
}

TEST_F(Picker, CancelOrTheCloseBoxPickNothing) {
  AddTheme(Theme{.description = "Alps"});
  // Each round starts a new picker, and both ways out must give the same cancelled response.
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    WindowProbe w = StartPicker(1);
    ASSERT_TRUE(w);
    EXPECT_TRUE(closeBox ? w.Close() : w.Press(picker::CancelButton));
    EXPECT_TRUE(ui_->WaitThreadEnded(pickThread_));
    EXPECT_EQ(response_, rt::RequestCancelled);
  }
}

TEST_F(Picker, AnEmptyTableLeavesOnlyCancel) {
  WindowProbe w = StartPicker(1);
  ASSERT_TRUE(w);
  EXPECT_TRUE(Column(w, picker::List, 1).empty());
  EXPECT_FALSE(w.Enabled(picker::SelectButton));
  EXPECT_TRUE(w.Press(picker::CancelButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(pickThread_));
  EXPECT_EQ(response_, rt::RequestCancelled);
}

TEST_F(Picker, OpensBesideARunningThemeListAndKeepsItsOwnPlace) {
  AddTheme(Theme{.description = "Alps"});
  WindowProbe themes = StartList();
  ASSERT_TRUE(themes);
  ASSERT_EQ(ListInstanceQueue.ThreadOf(procedure::BrowseOVGSD), listThread_);
  WindowProbe w = StartPicker(1);
  ASSERT_TRUE(w) << "the running list does not stop the picker";
  // The two windows are moved to different places, so that a position saved under the wrong name
  // would show up as 70 for 40 or the reverse.
  EXPECT_TRUE(w.Move(40, 30));
  EXPECT_TRUE(themes.Move(70, 60));
  EXPECT_TRUE(w.Press(picker::CancelButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(pickThread_));
  EXPECT_TRUE(themes.Close());
  EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  // The positions are read only after both threads have ended, by which time each window has
  // stored its own under its procedure's name.
  EXPECT_EQ(GlobalIniStore.Fetch(procedure::SelectOVGSD, "XPos"), "40");
  EXPECT_EQ(GlobalIniStore.Fetch(procedure::BrowseOVGSD, "XPos"), "70");
}

}  // namespace
}  // namespace themestest
