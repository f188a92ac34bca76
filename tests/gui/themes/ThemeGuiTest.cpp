// The image themes as real windows under Wine, driven with the mouse as a user would: the theme
// list in a frame over a new data file (the sample themes that ship beside the program), a
// double click opening a theme, "Advanced" opening the cell-map editor, cells clicked to share a
// character, OK in both windows storing the map; and the theme picker. Screenshots go to
// build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/NewThemeCellMap.h"
#include "session/Globals.h"
#include "desktop/ListInstance.h"
#include "logon/BrowseOVGSD.h"
#include "logon/Edit_Image.h"
#include "logon/ImageGrid.h"
#include "logon/SampleThemes.h"
#include "logon/SelectOVGSD.h"
#include "logon/UpdateOVGSD.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/Requests.h"
#include "platform/Runtime.h"
#include "platform/ui/Run.h"
#include "tests/gui/ui/NativeDriver.h"
#include "tests/support/TempDir.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

void FrameWindow() {
  auto w = rt::Window::Open(rt::window("Qel Orvalis", {0, 0, 600, 380}).frame());
  while (w->Accept()) {
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) {
      for (int t = 2; t <= rt::MaxThreads; ++t) rt::Post(rt::EventCloseWindow, 0, t);
      w->Close();
    }
  }
}

// A click (or a double click) of the left button at a point of the screen, as the mouse gives it.
void ClickScreen(POINT at, int clicks = 1) {
  SetCursorPos(at.x, at.y);
  for (int i = 0; i < clicks; ++i) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
  }
}

RECT ScreenRect(const NativeProbe& w, rt::Control c) {
  RECT r{};
  GetWindowRect(w.ControlWindow(c), &r);
  return r;
}
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The middle of a list-view row (from 0) on the screen.
POINT RowCentre(HWND listView, int row) {
  RECT r{};
  r.left = LVIR_LABEL;
  SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT p{r.left + 20, (r.top + r.bottom) / 2};
  ClientToScreen(listView, &p);
  return p;
}

// The controls a window made at run time of a kind, in the order it made them.
std::vector<rt::Control> Made(const NativeProbe& w, rt::ControlKind kind) {
  std::vector<rt::Control> out;
  rt::Control declared = 0;
  for (const rt::ControlDecl& d : w.Raw()->Declaration().controls) declared = std::max(declared, d.number);
  for (rt::Control c : w.Raw()->Controls())
    if (c > declared && w.Raw()->KindOf(c) == kind) out.push_back(c);
  return out;
}

class ThemeGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvthemegui-" + std::string(info->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    UseSettingsFile("Orvalis.INI");
    rt::ErrorReporter::SetFatalHook([](int, const std::string&) {});
    GlobalErrorReporter.Init();
    GlobalIniStore.Init("Orvalis.INI");
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    RequestedAction = 0;
    // A new data file: the themes whose pictures the build put beside the program (and this test).
    ASSERT_EQ(AddSampleThemes(), static_cast<int>(SampleThemes().size()));
    frameThread_ = ui_.Start(FrameWindow);
    ASSERT_EQ(frameThread_, 1);
  }

  void TearDown() override {
    for (int i = 0; i < 5; ++i) {
      auto open = ui_.PendingMessage();
      if (!open || !ui_.Answer(open->defaultButton != 0 ? open->defaultButton : rt::ButtonOk)) break;
    }
    for (int thread : {listThread_}) {
      if (thread == 0) continue;
      for (int i = 0; i < 4; ++i) {
        auto w = ui_.ActiveWindow(thread);
        if (!w.Exists()) break;
        w.Close();
      }
      EXPECT_TRUE(ui_.WaitThreadEnded(thread));
    }
    auto frame = ui_.ActiveWindow(frameThread_);
    if (frame.Exists()) frame.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(frameThread_));
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ErrorReporter::SetFatalHook(nullptr);
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Clicks a control's middle with the mouse and waits until `done` holds, the threads settled.
  template <class F>
  bool ClickUntil(const NativeProbe& w, rt::Control c, F done, int clicks = 1) {
    ClickScreen(Centre(ScreenRect(w, c)), clicks);
    return WaitSettled(done);
  }
  template <class F>
  bool WaitSettled(F done) {
    return NativeDriver::WaitFor([&] {
      ui_.Settle();
      return done();
    });
  }

  // The window that became active on a thread, shown.
  NativeProbe Shown(int thread, const std::string& title) {
    NativeProbe w;
    EXPECT_TRUE(NativeDriver::WaitFor([&] {
      ui_.Settle();
      w = ui_.ActiveWindow(thread);
      return w.Exists() && w.Title() == title && IsWindowVisible(w.Handle()) != 0;
    })) << "no window \"" << title << "\"";
    ui_.Settle();
    return w;
  }

  static void Shot(const std::string& name) {
    EXPECT_TRUE(rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\" + name + ".png"));
  }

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

  std::filesystem::path home_, dir_;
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
  ClickScreen(RowCentre(list.ControlWindow(themelist::List), 1), 2);
  NativeProbe form = Shown(listThread_, "Change Image Theme");
  ASSERT_TRUE(form);
  EXPECT_EQ(form.NativeText(themeform::DescriptionEntry), "Harbour");
  EXPECT_TRUE(form.NativeVisible(themeform::PreviewImage));
  Shot("theme-form");

  // "Advanced": the picture with a labelled box on each of its 12 cells.
  ClickScreen(Centre(ScreenRect(form, themeform::AdvancedButton)));
  NativeProbe editor = Shown(listThread_, "Image Theme (Advanced)");
  ASSERT_TRUE(editor);
  const auto cells = Made(editor, rt::ControlKind::Button);  // flat buttons: the theme shows hints
  const auto labels = Made(editor, rt::ControlKind::String);
  ASSERT_EQ(cells.size(), 12u);
  ASSERT_EQ(labels.size(), 12u);
  const auto images = Made(editor, rt::ControlKind::Image);
  ASSERT_EQ(images.size(), 1u);
  const RECT picture = ScreenRect(editor, images[0]);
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
  ASSERT_TRUE(ClickUntil(editor, cells[0], [&] { return Made(editor, rt::ControlKind::Ellipse).size() == 1; }));
  const std::string sun = editor.Text(labels[0]);
  ASSERT_TRUE(ClickUntil(editor, cells[9], [&] { return editor.NativeText(labels[9]) == sun; }));
  ASSERT_TRUE(ClickUntil(editor, cells[11], [&] { return editor.NativeText(labels[11]) == sun; }));
  EXPECT_EQ(Made(editor, rt::ControlKind::Ellipse).size(), 3u);
  Shot("cell-editor-edited");
  ASSERT_TRUE(ClickUntil(editor, celleditor::StartButton, [&] { return editor.Text(celleditor::StartButton) == "&Start"; }));

  // OK in the editor, then OK in the form: the theme is stored with the new map.
  ClickScreen(Centre(ScreenRect(editor, celleditor::OkButton)));
  form = Shown(listThread_, "Change Image Theme");
  ClickScreen(Centre(ScreenRect(form, themeform::OkButton)));
  ASSERT_TRUE(WaitSettled([&] { return !form.Exists(); }));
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
  ClickScreen(RowCentre(picker.ControlWindow(themepicker::List), 2), 2);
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
  ClickScreen(Centre(ScreenRect(list, themelist::ChangeButton)));
  NativeProbe form = Shown(listThread_, "Change Image Theme");
  ASSERT_TRUE(form);
  EXPECT_FALSE(form.NativeEnabled(themeform::ImageLookupButton));
}

}  // namespace
