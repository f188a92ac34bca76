#pragma once
// The image grid: an image theme's picture shown in a framing panel of a window, and a grid of
// cells laid over it, each cell standing for one character of the theme's cell map. The image
// log-on (Logon:Image) spells the master password with it, and the cell-map editor lays out the
// same cells to edit the map, so both must count, number and place the cells alike: the cell maps
// and the master passwords recorded with them depend on it.
//
// The engine works on an open window in that window's measure; the picture windows count in
// pixels (Prop::Pixels), so that a picture shows at its own size to the pixel. The theme is a
// record buffer that the window's procedure has filled (the thread's OVGSD buffer).
//
//   ImageGrid grid(PanelControl, *GSD);
//   grid.Attach(W());                 // once the window is open, before a saved size is applied
//   if (!grid.BuildImageGrid()) ...   // the picture could not be loaded (CannotLoadPictureText)
//   if (const GridCell* cell = grid.CellOf(Field())) entry += cell->VALUE;

#include <string>
#include <string_view>
#include <vector>

#include "data/Records.h"
#include "platform/classlib/WindowResizer.h"
#include "platform/ui/Window.h"

// Posted by a picture window to itself after it was resized: the picture is fitted to the new
// panel and the grid is built again.
inline constexpr int ImageRelayoutEvent = 0x68B;

// The theme styles (exact, case significant).
inline constexpr std::string_view StyleActualSize = "Actual Size";
inline constexpr std::string_view StyleBestFit = "Best Fit";

// ---- the arithmetic, in whole window units

// The columns and rows a grid really has: each at least 1, and both one more when there would be
// fewer than 4 cells (1 x 1 becomes 2 x 2, 3 x 1 becomes 4 x 2).
struct GridSize {
  int columns = 0;
  int rows = 0;
};
GridSize GridCellCounts(int columns, int rows);

// The index in the cell map (from 1) of the character of the cell in column c and row r of a grid
// of C columns: (c - 1) x C + r + 1. The column count stands in both places, so character 1 is
// never used and, where C and R differ, some cells share a character and some characters none.
int CellCharacterIndex(int column, int row, int columns);
// The character at that index; a blank where the map has none.
std::string CellCharacter(std::string_view cellMap, int index);

// The place of a cell over a picture at `image`: X + (c - 1) x W / C, Y + (r - 1) x H / R, W / C
// wide and H / R high, each cut to a whole number.
rt::Rect CellPlacement(const rt::Rect& image, int column, int row, GridSize grid);

// The size of a picture fitted into a panel (its frame takes 1 unit on each side). "Best Fit"
// keeps the picture's proportions, limited by the panel's height, or by its width when the
// picture is the wider; every other style stretches it over the panel. Never below 0.
struct PictureSize {
  int width = 0;
  int height = 0;
};
PictureSize FitPicture(std::string_view style, int panelWidth, int panelHeight, double ratio);

// The window's size for a picture at its own size ("Actual Size"): the picture, its frame and
// whatever the window's design has beside the panel, but never narrower than the design.
PictureSize WindowForPicture(PictureSize picture, PictureSize windowDesign, PictureSize panelDesign);

// The theme's grid and hint colour as the window model takes it (ColorNone for none).
int GridColour(const ThemeRecord& theme);

// The message (caption "Error") when a theme's picture cannot be shown.
std::string CannotLoadPictureText(std::string_view file);

// ---- the grid on a window

// One cell, in creation order: column by column, and within a column row by row.
struct GridCell {
  rt::Control FEQ = 0;         // the cell: a flat button when hints are on, else a click region
  rt::Control OUTLINEFEQ = 0;  // its grid box, 0 when none
  rt::Control IMAGEFEQ = 0;    // the cell-map editor's edit marker, 0 when none
  rt::Control TEXTFEQ = 0;     // the cell-map editor's label, 0 when none
  int XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;  // its placement
  std::string VALUE;           // its character of the cell map
  int POSITION = 0;            // that character's index in the cell map
  int column = 0, row = 0;     // from 1
};

class ImageGrid {
 public:
  struct Options {
    bool outlineEveryCell = false;    // a box around every cell, whether or not the theme shows its grid
    bool widenPanelToDesign = false;  // a panel narrower than its design width is widened before fitting
  };

  ImageGrid(rt::Control panel, ThemeRecord& theme, Options options);
  ImageGrid(rt::Control panel, ThemeRecord& theme) : ImageGrid(panel, theme, Options{}) {}
  virtual ~ImageGrid() = default;
  ImageGrid(const ImageGrid&) = delete;
  ImageGrid& operator=(const ImageGrid&) = delete;

  // Takes the window and records its and the panel's design sizes: call once it is open and
  // before a saved position and size are applied.
  void Attach(rt::Window& window);

  // A new picture control, the picture loaded and fitted, the cells made and placed. False when
  // the picture cannot be loaded (missing, unreadable, of no size): nothing is shown then.
  bool BuildImageGrid();
  // After a resize: the picture fitted again and the grid built again. False as BuildImageGrid.
  bool Relayout();
  // The picture at the panel's top-left corner inside its frame, at its own size, then sized to
  // the window ("Actual Size", SizeWindowToImage) or to the panel (FitImageToPanel).
  bool LoadThemeImage();
  // The window and the panel take the picture's own size; the window's scroll bars come on and
  // the window gets a sized event, so that its resizer moves the other controls.
  void SizeWindowToImage();
  // The picture takes the panel's size, as the style says; the window's scroll bars go off.
  void FitImageToPanel();
  // The panel frames the picture at its own size, whatever the window's size ("Actual Size").
  void FramePicture();
  // The cells of the theme's grid, made afresh (hidden until placed); the theme's columns and
  // rows in the record buffer are raised as GridCellCounts says.
  void CreateGridCells();
  void DestroyGridCells();
  // Every cell placed over the picture as it is now, then the window shown again.
  void PlaceGridCells();
  void PlaceGridCell(GridCell& cell);

  // The cell whose control is `c`, nullptr when none.
  GridCell* CellOf(rt::Control c);
  std::vector<GridCell>& Cells() { return cells_; }
  const std::vector<GridCell>& Cells() const { return cells_; }
  GridSize Grid() const { return grid_; }
  rt::Control ImageControl() const { return image_; }
  rt::Control Panel() const { return panel_; }
  // The picture's width divided by its height.
  double Ratio() const { return ratio_; }
  // The style is exactly "Actual Size".
  bool ActualSize() const;
  // The theme's picture file.
  std::string PictureFile() const;
  ThemeRecord& Theme() { return theme_; }
  rt::Window& W() { return *window_; }

 protected:
  // After a cell was placed (and its box drawn): what a window adds to a cell (the editor's label).
  virtual void CellPlaced(GridCell& cell) { (void)cell; }

 private:
  rt::Control panel_;
  ThemeRecord& theme_;
  Options options_;
  rt::Window* window_ = nullptr;
  rt::Control image_ = 0;
  double ratio_ = 1.0;
  GridSize grid_;
  PictureSize windowDesign_, panelDesign_;
  std::vector<GridCell> cells_;
};

// The resizer of a picture window: after moving the window's own controls (the picture and the
// cells are not among them) it posts ImageRelayoutEvent, unless the picture keeps its own size:
// then the panel keeps framing the picture, also in a window wider than the picture.
class ImageGridResizer : public rt::WindowResizer {
 public:
  explicit ImageGridResizer(ImageGrid& grid) : grid_(grid) {}
  void Resize() override;

 private:
  ImageGrid& grid_;
};
