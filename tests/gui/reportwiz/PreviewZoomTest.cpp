// The print preview below full size, read off the screen: a page holding a known figure is shown
// at 75 % and as the whole page, the page as the screen shows it is captured, and the figure is
// read back glyph by glyph against the digits drawn alone at the same size. A page shrunk by
// dropping pixels loses strokes ("8400.00" came out as "8/00.00") and reads wrong.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Report.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

constexpr char Figure[] = "8400.00";
constexpr int FigureX = 1000, FigureY = 1000, FigureW = 2500, FigureH = 300, FigurePoints = 8;

// A page holding one text where the figure stands.
rt::preview::Page PageWith(const std::string& text) {
  rt::preview::Page page;
  page.Text(FigureX, FigureY, FigureW, FigureH, text, FigurePoints);
  return page;
}

// Where each character of the figure ends, from the figure's left, in the page's font at `dpi`.
std::vector<int> CharacterEnds(int dpi) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HFONT font = CreateFontW(-MulDiv(FigurePoints, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring figure(Figure, Figure + sizeof Figure - 1);
  std::vector<int> ends(figure.size());
  int fit = 0;
  SIZE size{};
  GetTextExtentExPointW(dc, figure.c_str(), static_cast<int>(figure.size()), 0, &fit, ends.data(), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return ends;
}

// How far the pixels of the columns [from, to) of the figure's box differ between two pictures of
// the page, on average per pixel.
double Difference(const rt::preview::Raster& a, const rt::preview::Raster& b, int dpi, int from, int to) {
  using rt::preview::PixelsOf;
  const int left = PixelsOf(FigureX, dpi), top = PixelsOf(FigureY, dpi), height = PixelsOf(FigureH, dpi);
  long long sum = 0, n = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left + from; x < left + to; ++x, ++n) sum += std::abs(a.Grey(x, y) - b.Grey(x, y));
  return n ? static_cast<double>(sum) / static_cast<double>(n) : 1e9;
}

// Reads the figure as the preview shows it at `dpi`, character by character: each character's
// place is compared with the page drawn at that size with each digit or point in that place, and
// takes the one that looks the same (within a few grey levels); '?' where none does. A page
// shrunk from a larger picture by dropping pixels matches nothing.
std::string ReadFigure(const rt::preview::Raster& shown, int dpi) {
  const std::string figure = Figure;
  const std::vector<int> ends = CharacterEnds(dpi);
  std::string read;
  for (std::size_t i = 0; i < figure.size(); ++i) {
    const int from = i == 0 ? 0 : ends[i - 1], to = ends[i];
    char best = '?';
    double least = 6.0;  // grey levels per pixel, of 255
    for (char c : std::string("0123456789.")) {
      std::string candidate = figure;
      candidate[i] = c;
      rt::preview::Raster drawn(1, 1);
      if (!rt::preview::RenderPage(PageWith(candidate), dpi, drawn)) return "not drawn";
      const double d = Difference(shown, drawn, dpi, from, to);
      if (d < least) least = d, best = c;
    }
    read += best;
  }
  return read;
}

// The page image control's pixels as the screen shows them.
rt::preview::Raster Captured(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  rt::preview::Raster out(std::max(1, w), std::max(1, h));
  const std::vector<std::uint32_t> px = rt::test::ScreenPixels(r);
  if (px.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      out.Set(x, y, static_cast<int>(((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3));
    }
  return out;
}

class PreviewZoom : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rt::StartRuntime()); }
  NativeDriver ui_;
};

TEST_F(PreviewZoom, AFigureReadsTheSameAtSeventyFivePercentAndAsTheWholePage) {
  struct Case {
    const char* name;
    int zoom;  // 0: the whole page
  };
  for (const Case c : {Case{"75 %", 75}, Case{"the whole page", 0}}) {
    SCOPED_TRACE(c.name);
    rt::preview::Report report;
    report.pages.push_back(PageWith(Figure));
    rt::preview::PreviewQueue images;
    ASSERT_TRUE(report.RenderImages(images));
    // The whole page at more than half of its full size.
    const int thread = ui_.Start([&] { rt::PRINTPREVIEW(images, {}, c.zoom, 420, 440, "Zoomed", "", "", ""); });
    NativeProbe preview;
    ASSERT_TRUE(NativeDriver::WaitFor([&] {
      preview = ui_.ActiveWindow(thread);
      return preview && preview.Title() == "Zoomed" && IsWindowVisible(preview.Handle());
    }));
    ui_.Settle();
    HWND page = preview.ControlWindow(rt::preview::PageImage);
    ASSERT_NE(page, nullptr);
    RedrawWindow(preview.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const rt::preview::Raster shown = Captured(page);
    // The dots per inch the page is shown at: 75 % of 96; the whole page is as high as the view.
    int dpi = 72;
    if (c.zoom == 0) {
      dpi = shown.height * 1000 / 11000;
      while (rt::preview::PixelsOf(11000, dpi + 1) <= shown.height) ++dpi;
    }
    if (c.zoom == 0) {
      EXPECT_EQ(shown.height, rt::preview::PixelsOf(11000, dpi)) << "the page is shown from its top to its foot";
    }
    EXPECT_EQ(ReadFigure(shown, dpi), Figure) << "at " << dpi << " dots per inch";
    rt::test::SaveScreenshot(preview.Handle(), rt::test::ScreenshotFolder() + "\\preview-" +
                                                   (c.zoom ? std::string("75") : std::string("whole")) + ".png");
    ASSERT_TRUE(preview.Press(rt::preview::CloseButton));
    EXPECT_TRUE(ui_.WaitThreadEnded(thread));
  }
}

}  // namespace
