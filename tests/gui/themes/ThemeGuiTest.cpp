// The image themes as real windows under Wine, driven with the mouse as a user would: the theme
// list in a frame over a new data file (the sample themes that ship beside the program), a
// double click opening a theme, "Advanced" opening the cell-map editor, cells clicked to share a
// character, OK in both windows storing the map; and the theme picker. Screenshots go to
// build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "desktop/ListInstance.h"
#include "logon/BrowseOVGSD.h"
#include "logon/Edit_Image.h"
#include "logon/ImageGrid.h"
#include "logon/SampleThemes.h"
#include "logon/SelectOVGSD.h"
#include "logon/UpdateOVGSD.h"
#include "platform/classlib/Requests.h"
#include "platform/ui/Run.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

using rt::test::Centre;
using rt::test::Click;

// The middle of a list-view row (from 0) on the screen.
POINT RowCentre(HWND listView, int row) {
  RECT r{};
  r.left = LVIR_LABEL;
  SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT p{r.left + 20, (r.top + r.bottom) / 2};
  ClientToScreen(listView, &p);
  return p;
}

class ThemeGui : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("orvthemegui");
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    RequestedAction = 0;
    // A new data file: the themes whose pictures the build put beside the program (and this test).
    ASSERT_EQ(AddSampleThemes(), static_cast<int>(SampleThemes().size()));
    frameThread_ = ui_.Start([] { rt::test::StandInFrame(600, 380); });
    ASSERT_EQ(frameThread_, 1);
  }

  void TearDown() override {
    ui_.AnswerOpenMessages();
    EXPECT_TRUE(ui_.EndThread(listThread_));
    EXPECT_TRUE(ui_.EndThread(frameThread_));
    folder_.reset();
  }

  // Clicks a control's middle with the mouse and waits until `done` holds, the threads settled.
  bool ClickUntil(const NativeProbe& w, rt::Control c, const std::function<bool()>& done, int clicks = 1) {
    return Click(Centre(w.ScreenRect(c)), clicks) && ui_.WaitSettled(done);
  }

  // The window that became active on a thread, shown.
  NativeProbe Shown(int thread, const std::string& title) {
    NativeProbe w = ui_.Shown(thread, title);
    EXPECT_TRUE(w) << "no window \"" << title << "\"";
    return w;
  }

  static void Shot(const std::string& name) { EXPECT_TRUE(rt::test::Shot(name + ".png")); }

  static ThemeRecord Stored(const std::string& description) {
    ThemeRecord out{};
    EXPECT_EQ(OVGSDRelations->Open(), 0);
    rt::Table& t = OVGSD.Handle();
    if (t.SetKeyOrder(GSD_K_Description) == 0)
      while (t.Next() == 0)
        if (GSD->Description.Clip() == description) out = *GSD;
    OVGSDRelations->Close();
    return out;
  }

  std::optional<rt::test::ProgramFolder> folder_;
  NativeDriver ui_;
  int frameThread_ = 0;
  int listThread_ = 0;
  int response_ = 0;           // the picker's, on its thread
  std::string picked_;
};

TEST_F(ThemeGui, AUserMakesCellsOfAShippedPictureShareACharacter) {
  const ThemeRecord before = Stored("Harbour");
  ASSERT_EQ(before.Columns, 4);
  ASSERT_EQ(before.Rows, 3);

  listThread_ = ui_.Start(BrowseOVGSD, 50000);
  NativeProbe list = Shown(listThread_, "Image Themes");
  ASSERT_TRUE(list);
  ASSERT_EQ(list.Cell(themelist::List, 2, 1), "Harbour");
  EXPECT_EQ(list.Cell(themelist::List, 2, 2), SampleThemePicture(SampleThemes()[0]));
  Shot("theme-list");

  // A double click on "Harbour" opens it to change.
  ASSERT_TRUE(Click(RowCentre(list.ControlWindow(themelist::List), 1), 2));
  NativeProbe form = Shown(listThread_, "Change Image Theme");
  ASSERT_TRUE(form);
  EXPECT_EQ(form.NativeText(themeform::DescriptionEntry), "Harbour");
  EXPECT_TRUE(form.NativeVisible(themeform::PreviewImage));
  Shot("theme-form");

  // "Advanced": the picture with a labelled box on each of its 12 cells.
  ASSERT_TRUE(Click(Centre(form.ScreenRect(themeform::AdvancedButton))));
  NativeProbe editor = Shown(listThread_, "Image Theme (Advanced)");
  ASSERT_TRUE(editor);
  const auto cells = editor.Made(rt::ControlKind::Button);  // flat buttons: the theme shows hints
  const auto labels = editor.Made(rt::ControlKind::String);
  ASSERT_EQ(cells.size(), 12u);
  ASSERT_EQ(labels.size(), 12u);
  const auto images = editor.Made(rt::ControlKind::Image);
  ASSERT_EQ(images.size(), 1u);
  const RECT picture = editor.ScreenRect(images[0]);
  EXPECT_EQ(picture.right - picture.left, 360) << "the picture at its own size";
  EXPECT_EQ(picture.bottom - picture.top, 270);
  const std::string map(before.Password.Raw());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) / 3 + 1, row = static_cast<int>(i) % 3 + 1;
    EXPECT_EQ(editor.NativeText(labels[i]), CellCharacter(map, CellCharacterIndex(column, row, 4))) << i;
  }
  Shot("cell-editor");

  // Start, then the sun (cell 1, 1) gives its character to the lighthouse (4, 1) and the crab (4, 3).
  ASSERT_TRUE(ClickUntil(editor, celleditor::StartButton, [&] { return editor.Text(celleditor::StartButton) == "&Stop"; }));
  ASSERT_TRUE(ClickUntil(editor, cells[0], [&] { return editor.Made(rt::ControlKind::Ellipse).size() == 1; }));
  const std::string sun = editor.Text(labels[0]);
  ASSERT_TRUE(ClickUntil(editor, cells[9], [&] { return editor.NativeText(labels[9]) == sun; }));
  ASSERT_TRUE(ClickUntil(editor, cells[11], [&] { return editor.NativeText(labels[11]) == sun; }));
  EXPECT_EQ(editor.Made(rt::ControlKind::Ellipse).size(), 3u);
  Shot("cell-editor-edited");
  ASSERT_TRUE(ClickUntil(editor, celleditor::StartButton, [&] { return editor.Text(celleditor::StartButton) == "&Start"; }));

  // OK in the editor, then OK in the form: the theme is stored with the new map.
  ASSERT_TRUE(Click(Centre(editor.ScreenRect(celleditor::OkButton))));
  form = Shown(listThread_, "Change Image Theme");
  ASSERT_TRUE(Click(Centre(form.ScreenRect(themeform::OkButton))));
  ASSERT_TRUE(ui_.WaitSettled([&] { return !form.Exists(); }));
  std::string expected = map;
  expected[static_cast<std::size_t>(CellCharacterIndex(4, 1, 4) - 1)] = sun[0];
  expected[static_cast<std::size_t>(CellCharacterIndex(4, 3, 4) - 1)] = sun[0];
  EXPECT_EQ(std::string(Stored("Harbour").Password.Raw()), expected);
}

TEST_F(ThemeGui, ThePickerPicksAThemeWithADoubleClick) {
  listThread_ = ui_.Start([this] {
    OVGSDRelations->Open();
    GSD->GSD_ID = 1;
    OVGSDAccess->TryFetch(GSD_K_GSD_ID);
    RequestedAction = rt::RequestSelect;
    SelectOVGSD();
    response_ = ActionResponse;
    picked_ = GSD->Description.Clip();
    OVGSDRelations->Close();
  });
  NativeProbe picker = Shown(listThread_, "Select Theme");
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker.NativeVisible(themepicker::SelectButton));
  Shot("theme-picker");
  ASSERT_TRUE(Click(RowCentre(picker.ControlWindow(themepicker::List), 2), 2));
  ASSERT_TRUE(ui_.WaitThreadEnded(listThread_));
  listThread_ = 0;
  EXPECT_EQ(response_, rt::RequestCompleted);
  EXPECT_EQ(picked_, "Night Sky");
}

}  // namespace

namespace {

TEST_F(ThemeGui, TheThemeInUseOpensLocked) {
  MasterRecord m{};
  m.MAS_ID = 1;
  m.UseMasterPasswordImage = 1;
  m.GSD_ID = 1;
  GM_RECORD.Set(m);
  listThread_ = ui_.Start(BrowseOVGSD, 50000);
  NativeProbe list = Shown(listThread_, "Image Themes");
  ASSERT_TRUE(list);
  ASSERT_TRUE(list.Choose(themelist::List, 2));
  ASSERT_TRUE(Click(Centre(list.ScreenRect(themelist::ChangeButton))));
  NativeProbe form = Shown(listThread_, "Change Image Theme");
  ASSERT_TRUE(form);
  EXPECT_FALSE(form.NativeEnabled(themeform::ImageLookupButton));
}

}  // namespace
