#include "platform/ui/ImageSize.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/os/ProgramFolder.h"
#include "platform/ui/MemoryPictures.h"

namespace rt {

namespace {

bool IsAbsolute(const std::string& path) {
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() > 1 && path[1] == ':';  // a drive letter
}

std::uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::int32_t Le32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
std::uint32_t Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
std::uint32_t Be32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// A size that no picture has: refused as damaged.
constexpr std::int64_t MaxSide = 1 << 16;

ImageSize Checked(std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) return {};
  return {static_cast<int>(w), static_cast<int>(h)};
}

ImageSize Jpeg(const unsigned char* d, std::size_t n) {
  std::size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return {};
    unsigned char marker = d[i + 1];
    if (marker == 0xFF) { ++i; continue; }                 // fill byte
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { i += 2; continue; }
    if (marker == 0xD9 || marker == 0xDA) return {};        // end, or image data before any frame
    std::size_t length = Be16(d + i + 2);
    if (length < 2) return {};
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > n) return {};
      return Checked(Be16(d + i + 7), Be16(d + i + 5));
    }
    i += 2 + length;
  }
  return {};
}

}  // namespace

ImageSize ImageSizeOf(const unsigned char* d, std::size_t n) {
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') return Checked(Le32(d + 18), std::llabs(static_cast<long long>(Le32(d + 22))));
  if (n >= 10 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') return Checked(Le16(d + 6), Le16(d + 8));
  if (n >= 24 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return Checked(Be32(d + 16), Be32(d + 20));
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) return Jpeg(d, n);
  return {};
}

ImageSize ReadImageSize(const std::string& path) {
  if (IsMemoryPicture(path)) {
    auto bytes = FindMemoryPicture(path);
    return bytes ? ImageSizeOf(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()) : ImageSize{};
  }
  std::ifstream in(path, std::ios::binary);
  // A relative name that the working folder does not hold is looked for beside the program, as
  // the backends look for the pictures they show.
  if (!in && !path.empty() && !IsAbsolute(path)) in.open(os::ProgramFolder() + path, std::ios::binary);
  if (!in) return {};
  // The header of every format but JPEG lies in the first bytes; a JPEG's frame header follows its
  // other segments, which are small in practice: read up to 1 MiB.
  std::vector<unsigned char> data(1 << 20);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(in.gcount()));
  return ImageSizeOf(data.data(), data.size());
}

}  // namespace rt
