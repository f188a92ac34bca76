#pragma once
// The natural size of a picture file in pixels, read from its header (BMP, GIF, JPEG, PNG).

#include <string>

namespace rt {

struct ImageSize {
  int width = 0;
  int height = 0;
  bool known() const { return width > 0 && height > 0; }
};

// {0, 0} when the file cannot be read or is none of the known formats. A relative name that the
// working folder does not hold is read from the program's folder.
ImageSize ReadImageSize(const std::string& path);
// The same for bytes in memory (the first bytes of a file are enough for every format but JPEG).
ImageSize ImageSizeOf(const unsigned char* data, std::size_t size);

}  // namespace rt
