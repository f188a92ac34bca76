// The theme form as the theme list runs it: a new theme's defaults, the required description and
// picture, the picture lookup, what the basis leaves usable, the grid's range, view mode, and the
// theme of the picture log-on, whose cells and picture stay as its master password was recorded
// on them.
#include "tests/unit/themes/ThemesFixture.h"

namespace themestest {
namespace {

namespace list = themelist;
namespace form = themeform;

TEST_F(ThemesTest, ANewThemeNeedsADescriptionAndAPictureAndIsStoredWithANewCellMap) {
  WindowProbe w = StartList();
  ASSERT_TRUE(w);
  WindowProbe f = FormFor(w, 0, list::NewButton);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.Title(), "Add Image Theme");
  EXPECT_EQ(f.Text(form::ColumnsSpin), "3");
  EXPECT_EQ(f.Text(form::RowsSpin), "3");
  EXPECT_EQ(f.Text(form::BasisList), "Grid");
  EXPECT_EQ(f.Text(form::StyleList), "Actual Size");
  EXPECT_EQ(f.Text(form::ColorCaption), "Grid Color");
  const std::string primedMap = CellMapOf(f);
  EXPECT_EQ(primedMap.size(), 128u);
  EXPECT_NE(primedMap, std::string(128, ' '));

  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_EQ(AnswerMessage(listThread_), "Missing Information: \"Description\" must be entered.");
  EXPECT_EQ(f.FocusControl(), form::DescriptionEntry);
  EXPECT_TRUE(f.Type(form::DescriptionEntry, "Hills"));
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_EQ(AnswerMessage(listThread_), "Missing Information: \"Image\" must be entered.");
  EXPECT_EQ(f.FocusControl(), form::ImageEntry);

  // The lookup's answer is the picture; the preview fills the panel's height or, for a picture
  // wider than the panel, its width, with the picture's proportions (180 x 120).
  EXPECT_TRUE(f.Press(form::ImageLookupButton));
  const auto dialogs = ui_->Pending();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].file.title, "Select an image...");
  ASSERT_EQ(dialogs[0].file.filters.size(), 4u);
  EXPECT_EQ(dialogs[0].file.filters[0].pattern, "*.JPG");
  EXPECT_EQ(dialogs[0].file.filters[3].name, "All Files");
  EXPECT_TRUE(ui_->AnswerFile("picture.bmp", listThread_));
  EXPECT_EQ(f.Text(form::ImageEntry), "picture.bmp");
  EXPECT_TRUE(f.Visible(form::PreviewImage));
  const rt::Rect panel = PixelRect(f, form::PreviewPanel);
  const rt::Rect preview = PixelRect(f, form::PreviewImage);
  EXPECT_TRUE(preview.height == panel.height - 2 || preview.width == panel.width - 2)
      << preview.width << " x " << preview.height << " in " << panel.width << " x " << panel.height;
  EXPECT_LE(preview.width, panel.width - 2);
  EXPECT_LE(preview.height, panel.height - 2);
  EXPECT_NEAR((preview.width + 2.0) / (preview.height + 2.0), 1.5, 0.02);
  EXPECT_TRUE(f.Type(form::ColumnsSpin, "5"));
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_FALSE(f.Exists());

  const ThemeRecord stored = StoredTheme("Hills");
  EXPECT_EQ(stored.Image.Clip(), "picture.bmp");
  EXPECT_EQ(stored.Columns, 5);
  EXPECT_EQ(stored.Rows, 3);
  EXPECT_EQ(std::string(stored.Password.Raw()), primedMap) << "the map primed for the theme is stored";
  EXPECT_EQ(Column(w, list::List, 1), (std::vector<std::string>{"Hills"}));
}

TEST_F(ThemesTest, CancellingThePictureLookupEmptiesThePicture) {
  AddTheme(Theme{});
  WindowProbe w = StartList();
  WindowProbe f = FormFor(w, 1, list::ChangeButton);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.Title(), "Change Image Theme");
  EXPECT_TRUE(f.Press(form::ImageLookupButton));
  EXPECT_TRUE(ui_->CancelFile(listThread_));
  EXPECT_EQ(f.Text(form::ImageEntry), "");
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_EQ(AnswerMessage(listThread_), "Missing Information: \"Image\" must be entered.");
  EXPECT_TRUE(f.Exists());
}

TEST_F(ThemesTest, TheBasisDecidesWhatIsUsable) {
  AddTheme(Theme{.showGrid = 0});
  WindowProbe w = StartList();
  WindowProbe f = FormFor(w, 1, list::ChangeButton);
  ASSERT_TRUE(f);
  const rt::Control gridControls[] = {form::ColumnsSpin, form::RowsSpin, form::ShowGridCheck, form::StyleList,
                                      form::AdvancedButton};
  // Grid with the grid off: everything but "Set Color".
  for (rt::Control c : gridControls) EXPECT_TRUE(f.Enabled(c)) << c;
  EXPECT_FALSE(f.Enabled(form::SetColorButton));
  EXPECT_TRUE(f.Press(form::ShowGridCheck));
  EXPECT_TRUE(f.Enabled(form::SetColorButton));
  EXPECT_TRUE(f.Press(form::ShowGridCheck));
  EXPECT_FALSE(f.Enabled(form::SetColorButton));

  // Location: the colour is the hint's, and the grid's controls rest.
  EXPECT_TRUE(f.ChooseText(form::BasisList, "Location"));
  for (rt::Control c : gridControls) EXPECT_FALSE(f.Enabled(c)) << c;
  EXPECT_TRUE(f.Enabled(form::SetColorButton));
  EXPECT_EQ(f.Text(form::ColorCaption), "Hint Color");
  for (rt::Control c : {form::DescriptionEntry, form::BasisList, form::ImageEntry, form::ShowHintCheck})
    EXPECT_TRUE(f.Enabled(c)) << c;
  EXPECT_TRUE(f.Press(form::SetColorButton));
  EXPECT_TRUE(ui_->AnswerColor(0x0000FF, listThread_));
  EXPECT_EQ(f.Raw()->Get(form::ColorBox, rt::Prop::Color, rt::ColorFill).ToInteger(), 0x0000FF);

  EXPECT_TRUE(f.ChooseText(form::BasisList, "Grid"));
  for (rt::Control c : gridControls) EXPECT_TRUE(f.Enabled(c)) << c;
  EXPECT_FALSE(f.Enabled(form::SetColorButton));
  EXPECT_EQ(f.Text(form::ColorCaption), "Grid Color");
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(StoredTheme("Hills").GridColor, 0x0000FFu);
}

TEST_F(ThemesTest, ColumnsAndRowsOutsideOneToNineAreRefused) {
  AddTheme(Theme{});
  WindowProbe w = StartList();
  WindowProbe f = FormFor(w, 1, list::ChangeButton);
  ASSERT_TRUE(f);
  const struct {
    rt::Control spin;
    const char* value;
    const char* name;
  } cases[] = {{form::ColumnsSpin, "0", "columns"}, {form::ColumnsSpin, "10", "columns"},
               {form::RowsSpin, "0", "rows"},       {form::RowsSpin, "10", "rows"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    f.Type(c.spin, c.value);
    const std::string message = AnswerMessage(listThread_);
    EXPECT_NE(message.find(std::string("Number of ") + c.name + " to divide the image into"), std::string::npos)
        << message;
    EXPECT_NE(message.find("1 and 9"), std::string::npos) << message;
    EXPECT_EQ(f.FocusControl(), c.spin);
    // OK does not store the wrong size either.
    EXPECT_TRUE(f.Press(form::OkButton));
    AnswerMessage(listThread_);
    EXPECT_TRUE(f.Exists());
    EXPECT_TRUE(f.Type(c.spin, "3"));
  }
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_FALSE(f.Exists());
  const ThemeRecord stored = StoredTheme("Hills");
  EXPECT_EQ(stored.Columns, 3);
  EXPECT_EQ(stored.Rows, 3);
}

TEST_F(ThemesTest, ViewModeShowsTheThemeWithoutChangingIt) {
  AddTheme(Theme{});
  WindowProbe w = StartList();
  WindowProbe f = FormFor(w, 1, list::ViewButton);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.Title(), "View Image Theme");
  for (rt::Control c : {form::DescriptionEntry, form::BasisList, form::StyleList, form::ImageEntry,
                        form::ImageLookupButton, form::ShowHintCheck, form::ColumnsSpin, form::RowsSpin,
                        form::ShowGridCheck, form::SetColorButton, form::AdvancedButton})
    EXPECT_FALSE(f.Enabled(c)) << c;
  EXPECT_FALSE(f.Visible(form::OkButton));
  EXPECT_EQ(f.Text(form::CancelButton), "Cl&ose");
  EXPECT_TRUE(f.Press(form::CancelButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(ViewOnlyDepth, 0);
}

// The theme of the picture log-on: its basis, picture, columns and rows stay, its cell map cannot
// be edited, and it cannot be deleted; its description and colours can change. With the picture
// log-on off the same theme is free.
TEST_F(ThemesTest, TheThemeOfThePictureLogOnKeepsWhatItsPasswordWasRecordedOn) {
  const int hills = AddTheme(Theme{});
  AddTheme(Theme{.description = "Town"});
  const std::string map(StoredTheme("Hills").Password.Raw());
  const rt::Control locked[] = {form::BasisList, form::ImageEntry, form::ImageLookupButton, form::ColumnsSpin,
                                form::RowsSpin};
  UseForLogOn(hills);
  WindowProbe w = StartList();
  {
    WindowProbe f = FormFor(w, 1, list::ChangeButton);
    ASSERT_TRUE(f);
    ASSERT_EQ(f.Text(form::DescriptionEntry), "Hills");
    for (rt::Control c : locked) EXPECT_FALSE(f.Enabled(c)) << c;
    EXPECT_TRUE(f.Enabled(form::DescriptionEntry));
    EXPECT_TRUE(f.Enabled(form::StyleList));
    EXPECT_TRUE(f.Press(form::AdvancedButton));
    EXPECT_EQ(AnswerMessage(listThread_), "Error: This theme is in use.  It cannot be edited.");
    EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Change Image Theme") << "the editor did not open";
    // Still locked after the form was reset from the record.
    for (rt::Control c : locked) EXPECT_FALSE(f.Enabled(c)) << c;
    EXPECT_TRUE(f.Type(form::DescriptionEntry, "Hills at dusk"));
    EXPECT_TRUE(f.Press(form::OkButton));
    EXPECT_FALSE(f.Exists());
  }
  const ThemeRecord stored = StoredTheme("Hills at dusk");
  EXPECT_EQ(std::string(stored.Password.Raw()), map);
  EXPECT_EQ(stored.Columns, 3);

  // Another theme is free.
  {
    WindowProbe f = FormFor(w, 2, list::ChangeButton);
    ASSERT_EQ(f.Text(form::DescriptionEntry), "Town");
    for (rt::Control c : locked) EXPECT_TRUE(f.Enabled(c)) << c;
    EXPECT_TRUE(f.Press(form::CancelButton));
  }

  // Deleting it is refused by the master record; another theme goes after the question.
  EXPECT_TRUE(w.Choose(list::List, 1));
  EXPECT_TRUE(w.Press(list::DeleteButton));
  EXPECT_EQ(AnswerMessage(listThread_, rt::ButtonYes).rfind("Confirm Delete", 0), 0u);
  const std::string refusal = AnswerMessage(listThread_);
  EXPECT_NE(refusal.find("Master information [OVMAS]"), std::string::npos) << refusal;
  EXPECT_EQ(Stored().size(), 2u);
  EXPECT_TRUE(w.Choose(list::List, 2));
  EXPECT_TRUE(w.Press(list::DeleteButton));
  EXPECT_EQ(AnswerMessage(listThread_, rt::ButtonYes).rfind("Confirm Delete", 0), 0u);
  EXPECT_EQ(Column(w, list::List, 1), (std::vector<std::string>{"Hills at dusk"}));
}

// A form opened while the theme was free, and the theme taken for the picture log-on meanwhile
// (the settings wizard records the master password on the theme as stored): the form's OK does
// not change the cells or the picture under that password; its other changes can still be stored.
TEST_F(ThemesTest, AThemeTakenForTheLogOnWhileItsFormIsOpenKeepsWhatThePasswordWasRecordedOn) {
  const int hills = AddTheme(Theme{});
  UseForLogOn(hills, false);
  const ThemeRecord before = StoredTheme("Hills");
  WindowProbe w = StartList();
  WindowProbe f = FormFor(w, 1, list::ChangeButton);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f.Type(form::ColumnsSpin, "4"));
  EXPECT_TRUE(f.Type(form::DescriptionEntry, "Hills at dusk"));
  MasterRecord master = GM_RECORD.Get();
  master.UseMasterPasswordImage = 1;
  GM_RECORD.Set(master);
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_EQ(AnswerMessage(listThread_), "Error: This theme is in use.  It cannot be edited.");
  ASSERT_TRUE(f.Exists());
  EXPECT_EQ(f.Text(form::ColumnsSpin), "3");
  EXPECT_FALSE(f.Enabled(form::ColumnsSpin));
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_FALSE(f.Exists());
  const ThemeRecord stored = StoredTheme("Hills at dusk");
  EXPECT_EQ(stored.Columns, 3);
  EXPECT_EQ(std::string(stored.Password.Raw()), std::string(before.Password.Raw()));
}

TEST_F(ThemesTest, WithThePictureLogOnOffTheThemeIsFree) {
  const int hills = AddTheme(Theme{});
  UseForLogOn(hills, false);
  WindowProbe w = StartList();
  WindowProbe f = FormFor(w, 1, list::ChangeButton);
  ASSERT_TRUE(f);
  for (rt::Control c : {form::BasisList, form::ImageEntry, form::ImageLookupButton, form::ColumnsSpin,
                        form::RowsSpin, form::AdvancedButton})
    EXPECT_TRUE(f.Enabled(c)) << c;
  EXPECT_TRUE(f.Press(form::AdvancedButton));
  WindowProbe editor = ui_->ActiveWindow(listThread_);
  EXPECT_EQ(editor.Title(), "Image Theme (Advanced)");
  EXPECT_TRUE(editor.Press(celleditor::CancelButton));
  EXPECT_TRUE(f.Press(form::CancelButton));
}

}  // namespace
}  // namespace themestest
