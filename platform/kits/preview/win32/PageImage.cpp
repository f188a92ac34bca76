// Page images drawn by GDI, as the printer draws them.
#include "platform/kits/preview/PageImage.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/kits/preview/win32/DrawPage.h"

namespace rt::preview {

// Draws into a 24-bit bitmap in memory and copies its rows into the raster. When the context or
// the bitmap cannot be made, it returns false and leaves `out` as it was.
bool RenderPage(const Page& page, int dpi, Raster& out) {
  const int width = std::max(1, PixelsOf(page.width, dpi));
  const int height = std::max(1, PixelsOf(page.height, dpi));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HBITMAP dib = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!dib) {
    if (dc) DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, dib);
  RECT all{0, 0, width, height};
  // DrawPage paints only the items, so the white paper has to be laid down first.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  win32::DrawPage(dc, page, dpi, dpi, 0, 0);
  // GDI may batch its calls; they must be finished before the bitmap's memory is read directly.
  GdiFlush();
  Raster& r = out;
  r = Raster(width, height);
  // Bitmap rows are padded to a multiple of 4 bytes, raster rows are not: 85 pixels take 255
  // bytes, but the stride is 256.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  for (int y = 0; y < height; ++y)
    std::memcpy(r.bgr.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3,
                static_cast<const unsigned char*>(bits) + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(width) * 3);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return true;
}

}  // namespace rt::preview
