#pragma once
// Files the GUI tests show: small pictures and icons, written into the working directory.

#include <string>

namespace guitest {

// A 16 by 16 icon of one colour (0xBBGGRR) with a dark border; false on failure.
bool WriteIcon(const std::string& path, unsigned colour);
// The gallery's picture and icons.
void WriteGalleryFiles();

}  // namespace guitest
