// The plain page renderer: lines and boxes as they are, each text as grey bars over the width its
// characters take (no font is drawn here; the Windows renderer draws the real text).
#include "platform/kits/preview/PageImage.h"

#include <algorithm>
#include <cstdlib>

namespace rt::preview {

namespace {

void DrawLine(Raster& r, int x1, int y1, int x2, int y2, int grey) {
  const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  for (int i = 0; i <= steps; ++i) {
    int x = steps == 0 ? x1 : x1 + (x2 - x1) * i / steps;
    int y = steps == 0 ? y1 : y1 + (y2 - y1) * i / steps;
    r.Set(x, y, grey);
  }
}

}  // namespace

bool RenderPage(const Page& page, int dpi, Raster& out) {
  Raster& r = out;
  r = Raster(std::max(1, PixelsOf(page.width, dpi)), std::max(1, PixelsOf(page.height, dpi)));
  auto px = [dpi](int mils) { return PixelsOf(mils, dpi); };
  for (const PageItem& i : page.items) {
    const int x = px(i.x), y = px(i.y), w = px(i.width), h = px(i.height);
    switch (i.kind) {
      case PageItem::Kind::Line: DrawLine(r, x, y, x + w, y + h, 0); break;
      case PageItem::Kind::Box:
        if (i.shade >= 0)
          for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) r.Set(xx, yy, i.shade);
        DrawLine(r, x, y, x + w, y, 0);
        DrawLine(r, x, y + h, x + w, y + h, 0);
        DrawLine(r, x, y, x, y + h, 0);
        DrawLine(r, x + w, y, x + w, y + h, 0);
        break;
      case PageItem::Kind::Text: {
        // Characters half as wide as the point size is high.
        const int charWidth = std::max(1, px(i.pointSize * MilsPerInch / 144));
        const int textHeight = std::max(1, px(i.pointSize * MilsPerInch / 72) * 2 / 3);
        int chars = 0;
        for (unsigned char c : i.text) chars += (c & 0xC0) != 0x80 ? 1 : 0;
        int width = std::min(w, chars * charWidth);
        int left = i.align == 'R' ? x + w - width : i.align == 'C' ? x + (w - width) / 2 : x;
        int top = y + std::max(0, (h - textHeight) / 2);
        const int grey = i.bold ? 64 : 128;
        for (int yy = top; yy < top + textHeight; ++yy)
          for (int xx = left; xx < left + width; ++xx)
            if ((xx - left) % charWidth != charWidth - 1) r.Set(xx, yy, grey);
        if (i.underline) DrawLine(r, left, top + textHeight + 1, left + width - 1, top + textHeight + 1, 0);
        break;
      }
    }
  }
  return true;
}

}  // namespace rt::preview
