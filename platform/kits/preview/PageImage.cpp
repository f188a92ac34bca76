/*
 * Writes and reads 24-bit BMP pictures, on disk or in memory, and resizes them by averaging. A
 * raster holds its rows top first without padding, while the BMP holds them bottom first with each
 * row padded to four bytes, so WriteBmp and ReadBmp convert between the two with the same stride.
 * The picture's name decides where it lives, and writing, reading and removing all test it the
 * same way.
 */
#include "platform/kits/preview/PageImage.h"

#include <algorithm>

#include "platform/os/File.h"
#include "platform/os/SafeFile.h"
#include "platform/ui/MemoryPictures.h"

namespace rt::preview {

namespace {

// Low byte first, as BMP fields are stored: 54 becomes the bytes 54, 0.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// Reads back what Put32 writes; a field that would run past the end gives 0.
std::uint32_t Get32(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) return 0;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// Rounds a row up to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16, 4 pixels
// take 12 and need no padding.
std::size_t Stride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace

bool WriteBmp(const std::string& path, const Raster& raster) {
  if (raster.width <= 0 || raster.height <= 0) return false;
  const std::size_t stride = Stride(raster.width);
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(raster.height));
  std::string out;
  out.reserve(54 + imageSize);
  out += "BM";
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(raster.width));
  Put32(out, static_cast<std::uint32_t>(raster.height));  // bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 3937);  // 100 dots per inch, in dots per metre
  Put32(out, 3937);
  Put32(out, 0);
  Put32(out, 0);
  const std::size_t row = static_cast<std::size_t>(raster.width) * 3;
  for (int y = raster.height - 1; y >= 0; --y) {
    out.append(reinterpret_cast<const char*>(raster.bgr.data()) + static_cast<std::size_t>(y) * row, row);
    out.append(stride - row, '\0');
  }
  if (IsMemoryPicture(path)) {
    PutMemoryPicture(path, out);
    return true;
  }
  return os::ReplaceFileContents(path, out);
}

void RemoveImage(const std::string& path) {
  if (IsMemoryPicture(path))
    RemoveMemoryPicture(path);
  else
    os::RemoveFile(path);
}

bool ReadBmp(const std::string& path, Raster& raster) {
  std::string in;
  if (IsMemoryPicture(path)) {
    auto bytes = FindMemoryPicture(path);
    if (!bytes) return false;
    in = *bytes;
  } else if (os::ReadWholeFile(path, in) != os::ReadResult::Read) {
    return false;
  }
  // A full 54-byte header is required first, so the fixed positions read below lie inside the
  // string.
  if (in.size() < 54 || in.compare(0, 2, "BM") != 0) return false;
  const std::uint32_t offset = Get32(in, 10);
  const int width = static_cast<int>(Get32(in, 18));
  // A height with its top bit set turns negative here and is refused below, which includes
  // pictures stored top row first.
  const int height = static_cast<int>(Get32(in, 22));
  // A page image is at most a few thousand pixels each way; anything else is no file of ours.
  constexpr int Largest = 20000;
  if (width <= 0 || height <= 0 || width > Largest || height > Largest || static_cast<unsigned char>(in[28]) != 24)
    return false;
  const std::size_t stride = Stride(width);
  // Checked before the raster is replaced: whenever false is returned, the caller's raster is as
  // it was.
  if (offset + stride * static_cast<std::size_t>(height) > in.size()) return false;
  raster = Raster(width, height);
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y)
    in.copy(reinterpret_cast<char*>(raster.bgr.data()) + static_cast<std::size_t>(height - 1 - y) * row, row,
            offset + static_cast<std::size_t>(y) * stride);
  return true;
}

bool RenderPageImage(const Page& page, const std::string& path, int dpi) {
  Raster r(1, 1);
  return RenderPage(page, dpi, r) && WriteBmp(path, r);
}

Raster Scaled(const Raster& from, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  Raster to(width, height);
  if (from.width <= 0 || from.height <= 0) return to;
  for (int y = 0; y < height; ++y) {
    // Source rows from y0 up to, but not including, y1 feed this row. Shrinking 10 rows to 4, row
    // 1 covers rows 2 to 4; enlarging 2 rows to 4, row 1 covers just row 0. Keeping y1 above y0
    // also keeps the count below from being zero.
    const int y0 = static_cast<int>(static_cast<long long>(y) * from.height / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * from.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<long long>(x) * from.width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * from.width / width));
      unsigned sum[3] = {0, 0, 0};
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
          for (int c = 0; c < 3; ++c)
            sum[c] += from.bgr[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(from.width) + static_cast<std::size_t>(xx)) * 3 + static_cast<std::size_t>(c)];
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives 3, not
      // 2.
      for (int c = 0; c < 3; ++c)
        to.bgr[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return to;
}

}  // namespace rt::preview
