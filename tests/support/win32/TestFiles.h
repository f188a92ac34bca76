#pragma once
// Files the GUI tests show: small pictures and icons, written into the working directory.

#include <string>

namespace rt::test {

// A 16 by 16 icon of one colour (0xBBGGRR) with a dark border; false on failure.
bool WriteIcon(const std::string& path, unsigned colour);
// The gallery's picture and icons.
void WriteGalleryFiles();
// The same picture as a BMP file in another format ("jpg", "gif" or "png"), written with the
// system's encoders; false when it could not.
bool ConvertPicture(const std::string& bmp, const std::string& out, const std::string& format);

}  // namespace rt::test
