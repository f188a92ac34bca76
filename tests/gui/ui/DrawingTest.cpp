// What the backend draws itself, looked at on the screen: list rows with colours of their own and
// of two lines, coloured and bold tabs, a wizard's sheet without tabs, and a picture with click
// cells, flat buttons and grid boxes made on it at run time (as the image log-on makes them).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/ui/ThreadTable.h"
#include "platform/ui/Window.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/TestFiles.h"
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

using rt::test::Near;
using rt::test::ScreenPixel;

class Drawn : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::test::WriteTestBitmap("grid.bmp", 64, 48);
    cellClicks = 0;
    thread_ = ui_.Start([this] { Drawing(&rows_); });
    w_ = ui_.ActiveWindow(thread_);
    ASSERT_TRUE(w_);
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(w_.Handle()) != 0; }));
    ASSERT_TRUE(rt::test::Shot("drawing.png", w_.Handle()));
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
  EXPECT_TRUE(Near(ScreenPixel(list, row.left + 4, row.bottom - 3), 0x0000FF));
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
  EXPECT_TRUE(Near(ScreenPixel(list, row.right - 6, row.top + 3), static_cast<COLORREF>(wanted))) << std::hex << ScreenPixel(list, row.right - 6, row.top + 3);
}

TEST_F(Drawn, TabsShowTheirColoursAndAWizardShowsNoTabs) {
  HWND tabs = w_.ControlWindow(Pages);
  EXPECT_TRUE(GetWindowLongPtrW(tabs, GWL_STYLE) & TCS_OWNERDRAWFIXED);
  RECT second{};
  SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_TRUE(Near(ScreenPixel(tabs, (second.left + second.right) / 2, second.top + 3), 0xA3A3A3));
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
    EXPECT_NEAR(GetRValue(ScreenPixel(cell, c.right / 2, c.bottom / 2)), 0x80, 24) << "cell " << i;
    // The box's border in the grid colour, its middle the picture's.
    EXPECT_TRUE(Near(ScreenPixel(box, 0, b.bottom / 2), 0x00FFFF)) << "box " << i;
    EXPECT_NEAR(GetRValue(ScreenPixel(box, b.right / 2, b.bottom / 2)), 0x80, 24) << "box " << i;
  }
  EXPECT_EQ(GetWindowLongPtrW(w_.ControlWindow(cells[2]), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

  // A click on a cell is the cell's.
  EXPECT_TRUE(w_.Press(cells[0]));
  EXPECT_TRUE(w_.Press(cells[2]));
  EXPECT_EQ(cellClicks, 2);
}

// ---- controls on the page of a sheet

// Two sheets, one with the system's tabs and one with tabs drawn by the backend (a coloured tab),
// each with a prompt, a string, a check box, a radio and a group on its first page.
enum : Control { PageSheet = 1, PageTab, PagePrompt, PageString, PageCheck, PageRadio, PageGroup, PageSpace };
constexpr Control PageControls = PageSpace;  // numbers per sheet
constexpr Control PageSheets[] = {0, PageControls};

rt::ControlDecl PageSheetDecl(Control base, int x) {
  return rt::sheet(base + PageSheet, {x, 4, 150, 110})
      .add(rt::tab(base + PageTab, "&Page")
               .add(rt::prompt(base + PagePrompt, "&Name:", {x + 8, 24, 60, 10}))
               .add(rt::string(base + PageString, "Text", {x + 8, 38, 60, 10}))
               .add(rt::check(base + PageCheck, "Check", {x + 8, 52, 60, 10}))
               .add(rt::radio(base + PageRadio, "Radio", {x + 8, 66, 60, 10}))
               .add(rt::group(base + PageGroup, "Group", {x + 80, 24, 60, 50})))
      .add(rt::tab(base + PageSpace, "&Other"));
}

void TabPages() {
  auto w = rt::Window::Open(rt::window("Pages", {0, 0, 320, 120}).add(PageSheetDecl(0, 4)).add(PageSheetDecl(PageControls, 164)));
  w->Set(PageControls + PageSpace, rt::Prop::Color, 0xA3A3A3, rt::ColorFill);
  while (w->Accept())
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
}

// What the screen shows of a window's client area.
struct Shot {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Shot Capture(HWND h) {
  Shot shot;
  RECT r;
  GetClientRect(h, &r);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  shot.width = r.right;
  shot.height = r.bottom;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = shot.width;
  bi.bmiHeader.biHeight = -shot.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  BitBlt(dc, 0, 0, shot.width, shot.height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const auto* p = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < shot.width * shot.height; ++i)
    shot.pixels.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return shot;
}

RECT InWindow(HWND window, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Prompts, strings, check boxes, radios and the captions of groups lying on a page show the page
// behind their text, not the window's colour, on sheets with the system's tabs and with drawn tabs;
// the drawn tabs keep their colours.
TEST(TabPage, ControlsOnAPageShowThePageBehindThem) {
  NativeDriver ui;
  const int t = ui.Start(TabPages);
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(w);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  ASSERT_TRUE(ui.Settle());
  ASSERT_TRUE(rt::test::Shot("tab-page.png", w.Handle()));
  const Shot shot = Capture(w.Handle());
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (Control base : PageSheets) {
    SCOPED_TRACE(base == 0 ? "system's tabs" : "drawn tabs");
    HWND sheet = w.ControlWindow(base + PageSheet);
    EXPECT_EQ((GetWindowLongPtrW(sheet, GWL_STYLE) & TCS_OWNERDRAWFIXED) != 0, base != 0);
    // The page's own colour, where nothing lies on it.
    RECT s = InWindow(w.Handle(), sheet);
    const COLORREF page = shot.At(s.right - 8, s.bottom - 8);
    if (page == face) GTEST_SKIP() << "the theme paints pages in the window's colour: nothing to tell apart";
    for (Control c : {PagePrompt, PageString, PageCheck, PageRadio, PageGroup}) {
      RECT r = InWindow(w.Handle(), w.ControlWindow(base + c));
      // The group's caption lies on its top edge; the others are wider than their text.
      const int top = r.top, bottom = c == PageGroup ? r.top + 8 : r.bottom;
      int faced = 0;
      for (int y = top; y < bottom; ++y)
        for (int x = r.left; x < r.right; ++x) faced += shot.At(x, y) == face;
      EXPECT_EQ(faced, 0) << "control " << c << ": pixels of the window's colour on the page";
      // Beside the text (inside the group's frame).
      EXPECT_EQ(shot.At(r.right - 8, (r.top + r.bottom) / 2), page) << "control " << c;
    }
  }
  // The drawn sheet's second tab in its own colour.
  HWND drawn = w.ControlWindow(PageControls + PageSheet);
  RECT second{};
  SendMessageW(drawn, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  MapWindowPoints(drawn, w.Handle(), reinterpret_cast<POINT*>(&second), 2);
  EXPECT_TRUE(Near(shot.At((second.left + second.right) / 2, second.top + 4), 0xA3A3A3));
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
    ASSERT_TRUE(rt::test::ConvertPicture("pic.bmp", std::string("pic.") + format, format)) << format;
  NativeDriver ui;
  int t = ui.Start(Pictures);
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  rt::test::Shot("pictures.png", w.Handle());
  for (Control c : {FromBmp, FromJpeg, FromGif, FromPng}) {
    HWND h = w.ControlWindow(c);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 60) << c;
    EXPECT_EQ(r.bottom, 40) << c;
    // The test picture's red channel is 0x80 everywhere (a GIF keeps it within its palette).
    EXPECT_NEAR(GetRValue(ScreenPixel(h, 30, 20)), 0x80, 48) << c;
  }
  RECT s;
  GetClientRect(w.ControlWindow(Stretched), &s);
  EXPECT_GT(s.right, 60);
  EXPECT_NEAR(GetRValue(ScreenPixel(w.ControlWindow(Stretched), s.right / 2, s.bottom / 2)), 0x80, 24);
}

}  // namespace
