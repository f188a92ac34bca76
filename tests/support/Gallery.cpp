/*
 * Supplies the UI tests with a sample window, rows for its lists and pictures for its image
 * control. GalleryWindow only declares the controls and binds them to the caller's GalleryData. It
 * does not attach GalleryRows to the list or the combo, so a test has to connect the rows itself.
 * The image control holds just a file name, and WriteTestBitmap can make that file: it computes a
 * gradient and leaves the file format to WriteBitmap.
 */
#include "tests/support/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/ui/Keys.h"

namespace rt::test {

// Rows and columns count from 1: Cell(2, 1) is "Business" and Cell(2, 2) is 20. Column 3 has no
// text, as its icon number comes from CellIcon.
Value GalleryRows::Cell(int row, int column) const {
  static const char* const categories[] = {"Bank", "Business", "Personal"};
  // Has to come before the look-up, since row 0 would index the names at -1.
  if (row < 1 || row > 3) return Value("");
  switch (column) {
    case 1: return Value(categories[row - 1]);
    case 2: return Value(row * 10);
    default: return Value("");
  }
}

// Controls inside the option and the tabs are placed in the window's coordinates, not relative to
// their parent: the tab's entry at (170, 120) lies within the sheet that starts at (160, 104).
// Moving a parent means moving its children too.
WindowDecl GalleryWindow(GalleryData& d, const std::string& imageFile) {
  return window("Gallery", {0, 0, 320, 240})
      .help("Gallery")
      .icon("gallery.ico")
      .status({-1, 60, 60})
      .add(menu(GalleryFileMenu, "&File")
               .add(item(GalleryOpenItem, "&Open").key(CtrlKey | KeyOf('O')).msg("Open a file"))
               .add(separator())
               .add(item(GalleryExitItem, "E&xit").action(StdAction::Close)))
      .add(toolbar(GalleryToolbar).add(button(GalleryToolButton, "", {0, 0, 16, 14}).icon("tool.ico").tip("A tool")))
      .add(prompt(GalleryPrompt, "&Name:", {4, 20}))
      .add(entry(GalleryEntry, "@s20", {40, 20, 80, 10}).use(Use(d.name, "Name")).required().tip("Your name"))
      .add(entry(GalleryPassword, "@s20", {40, 34, 80, 10}).use(Use(d.secret, "Secret")).password())
      .add(string(GalleryString, "@n3", {130, 20, 30, 10}).use(Use(d.count, "Count")))
      .add(text(GalleryText, {40, 48, 120, 24}).use(Use(d.notes, "Notes")).vscroll())
      .add(check(GalleryCheck, "&Watch", {40, 76, 60, 10}).use(Use(d.watch, "Watch")))
      .add(option(GalleryOption, "Colour", {170, 20, 70, 40})
               .use(Use(d.colour, "Colour"))
               .add(radio(GalleryRadio1, "&Red", {175, 30, 50, 10}))
               .add(radio(GalleryRadio2, "&Green", {175, 42, 50, 10})))
      .add(spin(GallerySpin, "@n2", {40, 90, 30, 10}).use(Use(d.wait, "Wait")).range(0, 10))
      .add(droplist(GalleryDropList, {80, 90, 60, 10}).from("Password|Name|URL").use(Use(d.field, "Field")))
      .add(combo(GalleryCombo, "@s30", {150, 90, 80, 10}).use(Use(d.category, "Category")).vscroll())
      .add(list(GalleryList, {4, 104, 150, 50})
               .columns({ListColumn(60, "Category", "@s30").withIcon(), ListColumn(30, "Count", "@n3").alignRight()})
               .icons({"~GREEN.ICO", "~RED.ICO", "~YELLOW.ICO"})
               .vscroll())
      .add(sheet(GallerySheet, {160, 104, 150, 50})
               .add(tab(GalleryTab1, "&First").add(entry(GalleryTabEntry, "@s10", {170, 120, 60, 10}).use(Use(d.onTab, "OnTab"))))
               .add(tab(GalleryTab2, "&Second").add(check(GalleryTabCheck, "On tab", {170, 120, 60, 10}).use(Use(d.tabCheck, "TabCheck")))))
      .add(group(GalleryGroup, "Shapes", {4, 158, 150, 50}))
      .add(box(GalleryBox, {10, 168, 30, 30}).color(0xA3A3A3, 0x000000).lineWidth(2))
      .add(line(GalleryLine, {50, 168, 30, 30}).lineWidth(1))
      .add(panel(GalleryPanel, {90, 168, 30, 30}))
      .add(image(GalleryImage, imageFile, {160, 158, 40, 40}))
      .add(progress(GalleryProgress, {210, 158, 100, 10}).use(Use(d.progress, "Progress")).range(0, 100))
      .add(region(GalleryRegion, {210, 172, 40, 20}))
      .add(button(GalleryOk, "&OK", {210, 214, 45, 14}).isDefault())
      .add(button(GalleryCancel, "Cancel", {260, 214, 45, 14}).tip("Close without saving"));
}

// Builds the whole file in memory, 54 bytes of headers and then the pixels, and writes it in one
// go. Width and height must be positive.
bool WriteBitmap(const std::string& path, int width, int height, const std::function<std::uint32_t(int x, int y)>& colour) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels are 15 bytes, and (15 + 3) / 4 * 4
  // gives 16.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * height);
  // Zero filled, which already gives the right value for the row padding and for the header fields
  // not set below, such as "no compression".
  std::vector<unsigned char> b(54 + imageSize, 0);
  // Stores the lowest byte first, as the format demands, whatever the machine's own byte order.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  // A positive height means that the bottom row comes first, which is why y counts upwards.
  put32(22, static_cast<std::uint32_t>(height));
  // This and the bit count are 16-bit fields whose upper bytes stay zero.
  b[26] = 1;
  b[28] = 24;
  put32(34, imageSize);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::size_t p = 54 + static_cast<std::size_t>(y * rowBytes + x * 3);
      const std::uint32_t c = colour(x, y);
      // The file wants blue, green, red: 0x80FF10 is stored as 10 FF 80.
      b[p] = static_cast<unsigned char>(c);
      b[p + 1] = static_cast<unsigned char>(c >> 8);
      b[p + 2] = static_cast<unsigned char>(c >> 16);
    }
  // Text mode on Windows would put a 0D before every 0A byte and shift the pixels.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  // A file that could not be opened also ends here as false, because the write then fails.
  return static_cast<bool>(out);
}

bool WriteTestBitmap(const std::string& path, int width, int height) {
  return WriteBitmap(path, width, height, [&](int x, int y) {
    // Runs from 0 at the left edge to 255 at the right: in a picture 5 wide, x = 2 gives 2 * 255 /
    // 4 = 127. The max keeps a width of 1 from dividing by zero.
    const std::uint32_t blue = static_cast<std::uint32_t>(x * 255 / std::max(1, width - 1));
    const std::uint32_t green = static_cast<std::uint32_t>(y * 255 / std::max(1, height - 1));
    // Red stays at 0x80, so the pixel above in the bottom row is 0x80007F.
    return 0x800000u | green << 8 | blue;
  });
}

}  // namespace rt::test
