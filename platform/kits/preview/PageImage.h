#pragma once
// Page images: a page of the page model rendered into a picture (a 24-bit BMP) at a given
// resolution. The print preview shows these files; tests read them back. On Windows the page is
// drawn by GDI exactly as it is printed (win32/PageImage.cpp); elsewhere a plain renderer draws
// the lines and boxes and stands each text in as grey bars of its length (posix/PageImage.cpp).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/preview/PageModel.h"

namespace rt::preview {

// Pixels top row first, three bytes each (blue, green, red).
struct Raster {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bgr;

  Raster(int w, int h) : width(w), height(h), bgr(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 255) {}
  void Set(int x, int y, int grey) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    bgr[at] = bgr[at + 1] = bgr[at + 2] = static_cast<std::uint8_t>(grey);
  }
  int Grey(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return bgr[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
  }
};

// Writes the picture as a 24-bit BMP file (written aside, then renamed into place), or keeps it
// in memory when the name is a memory picture's (platform/ui/MemoryPictures.h).
bool WriteBmp(const std::string& path, const Raster& raster);
// Reads a 24-bit BMP written by WriteBmp, from a file or memory; false when it is no such picture.
bool ReadBmp(const std::string& path, Raster& raster);
// Removes a picture written by WriteBmp, from memory or the disk.
void RemoveImage(const std::string& path);

// Renders a page at `dpi` dots per inch into a picture.
bool RenderPage(const Page& page, int dpi, Raster& out);
// Renders a page at `dpi` dots per inch into a BMP file.
bool RenderPageImage(const Page& page, const std::string& path, int dpi);

// A picture at another size: each pixel the average of the pixels it covers (a smaller picture
// keeps thin strokes as grey, where picking single pixels would drop them), or the pixel it lies
// on (a larger one).
Raster Scaled(const Raster& from, int width, int height);

// The page a page image of a living report was rendered from (Report::RenderImages), null for
// any other picture: the print preview draws the page again at the size it shows it, so that
// small text stays legible where a shrunk picture of it would lose strokes.
std::shared_ptr<const Page> PageOfImage(const std::string& name);

// The size in pixels of a page rendered at `dpi`.
inline int PixelsOf(int mils, int dpi) { return static_cast<int>((static_cast<long long>(mils) * dpi + 500) / MilsPerInch); }

}  // namespace rt::preview
