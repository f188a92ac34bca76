#pragma once
// A window with every control kind of the model, for tests of the model and of the backends (the
// Win32 backend's screenshot shows it). Its controls are numbered by GalleryControl.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Fields.h"
#include "platform/ui/Decl.h"
#include "platform/ui/ListSource.h"

namespace rt::test {

enum GalleryControl : Control {
  GalleryFileMenu = -1, GalleryOpenItem = -2, GalleryExitItem = -3,
  GalleryToolbar = 1, GalleryToolButton,
  GalleryPrompt, GalleryEntry, GalleryPassword, GalleryString, GalleryText,
  GalleryCheck, GalleryOption, GalleryRadio1, GalleryRadio2, GallerySpin,
  GalleryDropList, GalleryCombo, GalleryList,
  GallerySheet, GalleryTab1, GalleryTabEntry, GalleryTab2, GalleryTabCheck,
  GalleryGroup, GalleryBox, GalleryLine, GalleryPanel, GalleryImage, GalleryProgress, GalleryRegion,
  GalleryOk, GalleryCancel,
};

// The variables the gallery's controls are bound to.
struct GalleryData {
  String<20> name{"Ann"};
  String<20> secret{"hidden"};
  Long count{7};
  String<200> notes{"First line"};
  String<1> watch{"1"};
  String<10> colour{"Green"};
  Long wait{3};
  String<20> field{"Name"};
  String<30> category{"Bank"};
  Long progress{40};
  String<10> onTab{"tab"};
  Byte tabCheck{0};
};

// The rows of the gallery's list and combo: three columns (category, count, an icon number).
class GalleryRows : public ListSource {
 public:
  int Rows() const override { return 3; }
  Value Cell(int row, int column) const override;
  int CellIcon(int row, int column) const override { return column == 1 ? row : 0; }
};

// The declaration, bound to `data`; `imageFile` names the picture of the image control.
WindowDecl GalleryWindow(GalleryData& data, const std::string& imageFile = "gallery.bmp");

// Writes a small BMP picture (width x height pixels) for the image control; false on failure.
bool WriteTestBitmap(const std::string& path, int width, int height);
// Writes a 24-bit BMP picture whose pixel at (x, y) is colour(x, y) (0xRRGGBB; y counts from the
// bottom row, as the file stores them); false on failure.
bool WriteBitmap(const std::string& path, int width, int height, const std::function<std::uint32_t(int x, int y)>& colour);

}  // namespace rt::test
