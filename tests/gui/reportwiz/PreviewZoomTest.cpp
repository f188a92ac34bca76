// The print preview below full size, read off the screen: a page holding a known figure is shown
// at 75 % and as the whole page, the page as the screen shows it is captured, and the figure is
// read back glyph by glyph against the digits drawn alone at the same size. A page shrunk by
// dropping pixels loses strokes ("8400.00" came out as "8/00.00") and reads wrong.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Report.h"
#include "tests/gui/ui/NativeDriver.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

constexpr char Figure[] = "8400.00";
constexpr int FigureX = 1000, FigureY = 1000, FigureW = 2500, FigureH = 300, FigurePoints = 8;

// Ink (true) or paper, row by row.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> dots;
  bool At(int x, int y) const { return dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

Ink InkOf(const rt::preview::Raster& r, int left, int top, int width, int height) {
  Ink ink{width, height, std::vector<bool>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ink.dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          r.Grey(left + x, top + y) < 128;
  return ink;
}

// The smallest part of the ink that holds every dot of it, among the columns [from, to).
Ink Trim(const Ink& ink, int from, int to) {
  int top = ink.height, bottom = -1, left = to, right = from - 1;
  for (int y = 0; y < ink.height; ++y)
    for (int x = from; x < to; ++x)
      if (ink.At(x, y)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  Ink out;
  if (bottom < 0) return out;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) out.dots.push_back(ink.At(x, y));
  return out;
}

// The glyphs of a line: runs of columns that hold ink.
std::vector<Ink> Glyphs(const Ink& line) {
  std::vector<Ink> glyphs;
  int start = -1;
  for (int x = 0; x <= line.width; ++x) {
    bool inked = false;
    for (int y = 0; x < line.width && y < line.height && !inked; ++y) inked = line.At(x, y);
    if (inked && start < 0) start = x;
    if (!inked && start >= 0) {
      glyphs.push_back(Trim(line, start, x));
      start = -1;
    }
  }
  return glyphs;
}

// Dots that differ; a glyph of another size differs everywhere.
int Differences(const Ink& a, const Ink& b) {
  if (a.width != b.width || a.height != b.height) return 1 << 20;
  int n = 0;
  for (std::size_t i = 0; i < a.dots.size(); ++i) n += a.dots[i] != b.dots[i] ? 1 : 0;
  return n;
}

// A page holding one text where the figure stands.
rt::preview::Page PageWith(const std::string& text) {
  rt::preview::Page page;
  page.Text(FigureX, FigureY, FigureW, FigureH, text, FigurePoints);
  return page;
}

// Reads the figure's line as the preview shows it at `dpi`: each glyph named by the digit or point
// whose glyph, drawn alone at that size, it matches but for a dot or two; '?' where none does.
std::string ReadFigure(const rt::preview::Raster& shown, int dpi) {
  std::map<char, Ink> alone;
  for (char c : std::string("0123456789.")) {
    rt::preview::Raster r(1, 1);
    if (!rt::preview::RenderPage(PageWith(std::string(1, c)), dpi, r)) return "no glyphs";
    const Ink drawn = InkOf(r, 0, 0, r.width, r.height);
    alone[c] = Trim(drawn, 0, drawn.width);
  }
  using rt::preview::PixelsOf;
  const Ink line = InkOf(shown, PixelsOf(FigureX, dpi), PixelsOf(FigureY, dpi), PixelsOf(FigureW, dpi),
                         PixelsOf(FigureH, dpi));
  std::string read;
  for (const Ink& glyph : Glyphs(line)) {
    char best = '?';
    int fewest = std::max(2, static_cast<int>(glyph.dots.size()) / 12) + 1;
    for (const auto& [c, ink] : alone) {
      const int d = Differences(glyph, ink);
      if (d < fewest) fewest = d, best = c;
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
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto* px = static_cast<const unsigned char*>(bits) + (static_cast<std::size_t>(y) * w + x) * 4;
      out.Set(x, y, (px[0] + px[1] + px[2]) / 3);
    }
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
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
