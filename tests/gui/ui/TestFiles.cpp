/*
 * Makes the picture files the gallery window loads. Each icon is put together byte by byte in
 * memory, low byte first, and written in one go, so sizes and offsets must be known before the
 * pixels are added.
 */
#include "tests/gui/ui/TestFiles.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "tests/support/Gallery.h"

namespace guitest {

bool WriteIcon(const std::string& path, unsigned colour) {
  constexpr int size = 16;
  const std::uint32_t pixels = size * size * 4;
  // One bit per pixel, each row padded to 4 bytes: 4 * 16 = 64 bytes. With 1024 bytes of pixels
  // and the 40-byte header the image takes 1128.
  const std::uint32_t mask = (size + 31) / 32 * 4 * size;
  const std::uint32_t image = 40 + pixels + mask;
  std::vector<unsigned char> b;
  auto put16 = [&](unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  put16(0);
  put16(1);
  put16(1);
  b.push_back(size);
  b.push_back(size);
  b.push_back(0);
  b.push_back(0);
  put16(1);
  put16(32);
  put32(image);
  // The image starts at byte 22, right after the file header and its single entry.
  put32(6 + 16);
  put32(40);
  put32(size);
  // The height in an icon's bitmap header covers colour rows and mask rows, so 32 for 16 visible
  // rows.
  put32(size * 2);
  put16(1);
  put16(32);
  put32(0);
  put32(pixels + mask);
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      unsigned c = edge ? 0x202020 : colour;
      b.push_back(static_cast<unsigned char>(c >> 16));  // blue
      b.push_back(static_cast<unsigned char>(c >> 8));   // green
      b.push_back(static_cast<unsigned char>(c));        // red
      b.push_back(255);
    }
  // Zero mask bits leave each pixel opaque, in line with the alpha of 255.
  b.insert(b.end(), mask, 0);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

void WriteGalleryFiles() {
  rt::test::WriteTestBitmap("gallery.bmp", 64, 48);
  WriteIcon("gallery.ico", 0x00A0FF);
  WriteIcon("tool.ico", 0xFF8000);
  WriteIcon("GREEN.ICO", 0x00C000);
  WriteIcon("RED.ICO", 0x0000E0);
  WriteIcon("YELLOW.ICO", 0x00E0E0);
}

}  // namespace guitest
