// What the backend draws itself, looked at on the screen: list rows with colours of their own and
// of two lines, coloured and bold tabs, a wizard's sheet without tabs, and a picture with click
// cells, flat buttons and grid boxes made on it at run time (as the image log-on makes them).
#include <gtest/gtest.h>

#include <atomic>

#include "platform/ui/ThreadTable.h"
#include "platform/ui/Window.h"
#include "tests/gui/ui/NativeDriver.h"
#include "tests/gui/ui/TestFiles.h"
#include "tests/support/Gallery.h"

namespace {

using rt::Control;
using rt::test::NativeDriver;

enum : Control {
  Rows = 1, Pages, FirstTab, FirstEntry, SecondTab, SecondEntry, Steps, StepOne, StepOneText, StepTwo, StepTwoText,
  Frame, Picture, Natural,
};

class ColouredRows : public rt::ListSource {
 public:
  int Rows() const override { return 3; }
  rt::Value Cell(int row, int column) const override {
    static const char* const names[] = {"Bank", "Mail", "Shop"};
    if (column == 1) return rt::Value(names[row - 1]);
    if (column == 2) return rt::Value("detail " + std::to_string(row));
    return rt::Value("second line " + std::to_string(row));
  }
  rt::CellColors Colors(int row, int column) const override {
    rt::CellColors c;
    if (row == 2 && column == 1) {
      c.fill = 0x0000FF;   // red
      c.text = 0xFFFFFF;
    }
    return c;
  }
};

rt::WindowDecl Layout() {
  return rt::window("Drawing", {0, 0, 330, 200})
      .add(rt::list(Rows, {4, 4, 160, 70})
               .columns({rt::ListColumn(50, "Name", "@s20").withColors(), rt::ListColumn(90, "Detail", "@s30"),
                         rt::ListColumn(90, "Second", "@s30").onSecondLine()}))
      .add(rt::sheet(Pages, {170, 4, 150, 60})
               .add(rt::tab(FirstTab, "&One").add(rt::entry(FirstEntry, "@s10", {180, 24, 60, 10})))
               .add(rt::tab(SecondTab, "&Two").add(rt::entry(SecondEntry, "@s10", {180, 24, 60, 10}))))
      .add(rt::sheet(Steps, {170, 70, 150, 40})
               .wizard()
               .add(rt::tab(StepOne, "1").add(rt::string(StepOneText, "Step one", {175, 80, 60, 10})))
               .add(rt::tab(StepTwo, "2").add(rt::string(StepTwoText, "Step two", {175, 80, 60, 10}))))
      .add(rt::panel(Frame, {4, 80, 124, 100}))
      .add(rt::image(Picture, "grid.bmp", {5, 81, 122, 98}))
      .add(rt::image(Natural, "grid.bmp", {170, 120, 0, 0}));
}

// The cells of a 2 x 2 grid over the picture: click regions, flat buttons on the right column,
// and a box inset by one unit around each cell.
std::atomic<int> cellClicks{0};
Control cells[4] = {};
Control boxes[4] = {};

void Drawing(ColouredRows* rows) {
  auto w = rt::Window::Open(Layout());
  w->SetSource(Rows, rows);
  w->Set(SecondTab, rt::Prop::Color, 0xA3A3A3, rt::ColorFill);
  w->Set(FirstTab, rt::Prop::FontStyle, rt::FontBold);
  rt::Rect p = w->GetRect(Picture);
  for (int i = 0; i < 4; ++i) {
    const int col = i / 2, row = i % 2;
    rt::Rect r{p.x + col * p.width / 2, p.y + row * p.height / 2, p.width / 2, p.height / 2};
    cells[i] = w->Create(col == 0 ? rt::ControlKind::Region : rt::ControlKind::Button);
    if (col == 1) w->Set(cells[i], rt::Prop::Flat, 1);
    w->SetRect(cells[i], r);
    w->Unhide(cells[i]);
    boxes[i] = w->Create(rt::ControlKind::Box);
    w->Set(boxes[i], rt::Prop::Color, 0x00FFFF, rt::ColorText);  // yellow
    w->Set(boxes[i], rt::Prop::LineWidth, 1);
    w->SetRect(boxes[i], {r.x + 1, r.y + 1, r.width - 2, r.height - 2});
    w->Unhide(boxes[i]);
  }
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && (w->Field() == cells[0] || w->Field() == cells[2])) ++cellClicks;
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

COLORREF Pixel(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 24;
}

class Drawn : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::test::WriteTestBitmap("grid.bmp", 64, 48);
    cellClicks = 0;
    thread_ = ui_.Start([this] { Drawing(&rows_); });
    w_ = ui_.ActiveWindow(thread_);
    ASSERT_TRUE(w_);
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(w_.Handle()) != 0; }));
    ASSERT_TRUE(rt::test::SaveScreenshot(w_.Handle(), rt::test::ScreenshotFolder() + "\\drawing.png"));
  }

  NativeDriver ui_;
  ColouredRows rows_;
  int thread_ = 0;
  rt::test::NativeProbe w_;
};

TEST_F(Drawn, ListRowsCarryTheirColoursAndASecondLine) {
  HWND list = w_.ControlWindow(Rows);
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDRAWFIXED);
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  TEXTMETRICW tm{};
  HDC dc = GetDC(list);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  GetTextMetricsW(dc, &tm);
  ReleaseDC(list, dc);
  EXPECT_GE(row.bottom - row.top, 2 * tm.tmHeight);
  // The second row's first cell in its own red; the selected first row in the list's colour.
  EXPECT_TRUE(Near(Pixel(list, row.left + 4, row.bottom - 3), 0x0000FF));
  // Only two columns have headings: the third column's text lies under the second's.
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(Drawn, TheSelectedRowTakesTheColoursTheProgramGivesIt) {
  HWND list = w_.ControlWindow(Rows);
  ASSERT_TRUE(w_.Choose(Rows, 3));
  const int wanted = 0x800000;  // navy
  ASSERT_TRUE(ui_.Settle());
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  // The program sets the colour on the list's thread (as a list window's highlight does).
  rt::Window* w = const_cast<rt::Window*>(w_.Raw());
  rt::detail::PostToWindow(thread_, w, rt::detail::QueuedItem{0, 0, [w, wanted] { w->Set(Rows, rt::Prop::Color, wanted, rt::ColorSelectedFill); }});
  ASSERT_TRUE(ui_.Settle());
  list = w_.ControlWindow(Rows);
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(Near(Pixel(list, row.right - 6, row.top + 3), static_cast<COLORREF>(wanted))) << std::hex << Pixel(list, row.right - 6, row.top + 3);
}

TEST_F(Drawn, TabsShowTheirColoursAndAWizardShowsNoTabs) {
  HWND tabs = w_.ControlWindow(Pages);
  EXPECT_TRUE(GetWindowLongPtrW(tabs, GWL_STYLE) & TCS_OWNERDRAWFIXED);
  RECT second{};
  SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_TRUE(Near(Pixel(tabs, (second.left + second.right) / 2, second.top + 3), 0xA3A3A3));
  EXPECT_FALSE(IsWindowVisible(w_.ControlWindow(Steps)));
  EXPECT_TRUE(w_.NativeVisible(StepOneText));
  EXPECT_FALSE(w_.NativeVisible(StepTwoText));
  // Choosing the second tab shows its entry and hides the first one's.
  EXPECT_TRUE(w_.Choose(Pages, 2));
  EXPECT_TRUE(w_.NativeVisible(SecondEntry));
  EXPECT_FALSE(w_.NativeVisible(FirstEntry));
}

TEST_F(Drawn, CellsBoxesAndFlatButtonsLetThePictureShowThrough) {
  HWND picture = w_.ControlWindow(Picture);
  RECT pr;
  GetClientRect(picture, &pr);
  // The picture is stretched over its control; the other one keeps its own size.
  RECT natural;
  GetClientRect(w_.ControlWindow(Natural), &natural);
  EXPECT_EQ(natural.right, 64);
  EXPECT_EQ(natural.bottom, 48);
  EXPECT_GT(pr.right, 64);

  for (int i = 0; i < 4; ++i) {
    HWND cell = w_.ControlWindow(cells[i]);
    HWND box = w_.ControlWindow(boxes[i]);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(box, nullptr);
    RECT c, b;
    GetClientRect(cell, &c);
    GetClientRect(box, &b);
    // Inside the cell the picture shows (its red channel is 0x80 everywhere).
    EXPECT_NEAR(GetRValue(Pixel(cell, c.right / 2, c.bottom / 2)), 0x80, 24) << "cell " << i;
    // The box's border in the grid colour, its middle the picture's.
    EXPECT_TRUE(Near(Pixel(box, 0, b.bottom / 2), 0x00FFFF)) << "box " << i;
    EXPECT_NEAR(GetRValue(Pixel(box, b.right / 2, b.bottom / 2)), 0x80, 24) << "box " << i;
  }
  EXPECT_EQ(GetWindowLongPtrW(w_.ControlWindow(cells[2]), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

  // A click on a cell is the cell's.
  EXPECT_TRUE(w_.Press(cells[0]));
  EXPECT_TRUE(w_.Press(cells[2]));
  EXPECT_EQ(cellClicks, 2);
}

// Pictures in every format the program's themes use, at their own size and stretched.
enum : Control { FromBmp = 1, FromJpeg, FromGif, FromPng, Stretched };

void Pictures() {
  auto w = rt::Window::Open(rt::window("Pictures", {0, 0, 300, 80})
                                .add(rt::image(FromBmp, "pic.bmp", {4, 4, 0, 0}))
                                .add(rt::image(FromJpeg, "pic.jpg", {60, 4, 0, 0}))
                                .add(rt::image(FromGif, "pic.gif", {116, 4, 0, 0}))
                                .add(rt::image(FromPng, "pic.png", {172, 4, 0, 0}))
                                .add(rt::image(Stretched, "pic.jpg", {228, 4, 60, 60})));
  while (w->Accept())
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
}

TEST(Pictures, BmpJpegGifAndPngShowAtTheirOwnSizeOrStretched) {
  rt::test::WriteTestBitmap("pic.bmp", 60, 40);
  for (const char* format : {"jpg", "gif", "png"})
    ASSERT_TRUE(guitest::ConvertPicture("pic.bmp", std::string("pic.") + format, format)) << format;
  NativeDriver ui;
  int t = ui.Start(Pictures);
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  rt::test::SaveScreenshot(w.Handle(), rt::test::ScreenshotFolder() + "\\pictures.png");
  for (Control c : {FromBmp, FromJpeg, FromGif, FromPng}) {
    HWND h = w.ControlWindow(c);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 60) << c;
    EXPECT_EQ(r.bottom, 40) << c;
    // The test picture's red channel is 0x80 everywhere (a GIF keeps it within its palette).
    EXPECT_NEAR(GetRValue(Pixel(h, 30, 20)), 0x80, 48) << c;
  }
  RECT s;
  GetClientRect(w.ControlWindow(Stretched), &s);
  EXPECT_GT(s.right, 60);
  EXPECT_NEAR(GetRValue(Pixel(w.ControlWindow(Stretched), s.right / 2, s.bottom / 2)), 0x80, 24);
}

}  // namespace
