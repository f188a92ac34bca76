// The gallery window (every control kind of the model) as real windows: each control is the
// native control it should be, shows what the model holds, and the screen shows it drawn.
#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/TestFiles.h"
#include "tests/support/Gallery.h"

namespace {

using namespace rt::test;
using rt::Control;

void RunGallery(GalleryData* data, GalleryRows* rows) {
  auto w = rt::Window::Open(GalleryWindow(*data));
  w->SetSource(GalleryList, rows);
  w->SetSource(GalleryCombo, rows);
  while (w->Accept()) {
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

std::string ClassOf(HWND h) {
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  return rt::win32::Utf8(name);
}

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::test::WriteGalleryFiles();
    thread_ = ui_.Start([this] { RunGallery(&data_, &rows_); });
    window_ = ui_.ActiveWindow(thread_);
    ASSERT_TRUE(window_);
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(window_.Handle()) != 0; }));
  }

  NativeDriver ui_;
  GalleryData data_;
  GalleryRows rows_;
  int thread_ = 0;
  NativeProbe window_;
};

TEST_F(Gallery, EveryControlKindIsItsNativeControl) {
  struct Case {
    Control control;
    const char* nativeClass;
  };
  const Case cases[] = {
      {GalleryPrompt, "OrvalisLabel"},     {GalleryEntry, "Edit"},           {GalleryPassword, "Edit"},
      {GalleryString, "OrvalisLabel"},     {GalleryText, "Edit"},            {GalleryCheck, "Button"},
      {GalleryOption, "Button"},           {GalleryRadio1, "Button"},        {GallerySpin, "Edit"},
      {GalleryDropList, "ComboBox"},       {GalleryCombo, "ComboBox"},       {GalleryList, "SysListView32"},
      {GallerySheet, "SysTabControl32"},   {GalleryTabEntry, "Edit"},        {GalleryGroup, "Button"},
      {GalleryBox, "OrvalisShape"},        {GalleryLine, "OrvalisShape"},    {GalleryPanel, "OrvalisShape"},
      {GalleryImage, "OrvalisImage"},      {GalleryProgress, "msctls_progress32"},
      {GalleryRegion, "OrvalisRegion"},    {GalleryOk, "Button"},
  };
  for (const Case& c : cases) {
    HWND h = window_.ControlWindow(c.control);
    ASSERT_NE(h, nullptr) << "control " << c.control;
    EXPECT_EQ(ClassOf(h), c.nativeClass) << "control " << c.control;
    EXPECT_EQ(IsWindowVisible(h) != 0, window_.Visible(c.control)) << "control " << c.control;
  }
  // The password entry masks, the default button is the default, the window has its menu,
  // toolbar and status bar.
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GalleryPassword), EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(GetWindowLongPtrW(window_.ControlWindow(GalleryOk), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_NE(GetMenu(window_.Handle()), nullptr);
  HWND toolbar = FindWindowExW(window_.Handle(), nullptr, TOOLBARCLASSNAMEW, nullptr);
  ASSERT_NE(toolbar, nullptr);
  // The toolbar button's tip.
  TBBUTTON button{};
  ASSERT_TRUE(SendMessageW(toolbar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
  HWND tips = reinterpret_cast<HWND>(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tips, nullptr);
  wchar_t tip[64] = {};
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = toolbar;
  ti.uId = static_cast<UINT_PTR>(button.idCommand);
  ti.lpszText = tip;
  SendMessageW(tips, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(rt::win32::Utf8(tip), "A tool");
  EXPECT_NE(FindWindowExW(window_.Handle(), nullptr, STATUSCLASSNAMEW, nullptr), nullptr);
}

TEST_F(Gallery, NativeControlsShowTheModelsValues) {
  EXPECT_EQ(window_.NativeText(0), "Gallery");
  EXPECT_EQ(window_.NativeText(GalleryEntry), "Ann");
  EXPECT_EQ(window_.NativeText(GalleryPassword), "hidden");
  EXPECT_EQ(window_.NativeText(GalleryString), window_.Text(GalleryString));
  EXPECT_EQ(window_.NativeText(GallerySpin), "3");
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GalleryCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GalleryRadio2), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GalleryRadio1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GalleryDropList), CB_GETCURSEL, 0, 0), 1);  // "Name"
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GalleryProgress), PBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GalleryList), LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(window_.ControlWindow(GallerySheet), TCM_GETITEMCOUNT, 0, 0), 2);
  // Only the first tab's controls show.
  EXPECT_TRUE(window_.NativeVisible(GalleryTabEntry));
  EXPECT_FALSE(window_.NativeVisible(GalleryTabCheck));
}

TEST_F(Gallery, TheScreenShowsEveryControlDrawn) {
  // Let every control paint, then look at the screen.
  RedrawWindow(window_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ui_.Settle();
  ASSERT_TRUE(Shot("gallery.png", window_.Handle()));
  Shot("screen.png");

  // The picture is drawn stretched over its control (the test bitmap is blue at its left edge,
  // its red channel a constant 0x80), the box in its fill colour inside its border.
  HWND image = window_.ControlWindow(GalleryImage);
  RECT r;
  GetClientRect(image, &r);
  COLORREF middle = ScreenPixel(image, r.right / 2, r.bottom / 2);
  EXPECT_TRUE(Near(RGB(0x80, GetGValue(middle), GetBValue(middle)), middle)) << std::hex << middle;
  HWND box = window_.ControlWindow(GalleryBox);
  GetClientRect(box, &r);
  EXPECT_TRUE(Near(ScreenPixel(box, r.right / 2, r.bottom / 2), 0xA3A3A3));
  EXPECT_TRUE(Near(ScreenPixel(box, 0, r.bottom / 2), 0x000000));
}

}  // namespace
