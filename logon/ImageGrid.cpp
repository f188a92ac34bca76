/*
 * Fits an image theme's picture into a window's panel, or the window around the picture, and lays
 * a grid of cells over it, each carrying one character of the theme's cell map. The free functions
 * do the arithmetic without touching a window; ImageGrid applies their results to controls. Attach
 * must come first, since it sets the window pointer and design sizes that building needs.
 * BuildImageGrid then loads and sizes the picture, creates the cells and places them; Relayout
 * repeats this on the same picture control. After a resize, ImageGridResizer either reframes the
 * picture or posts the event that asks for Relayout.
 */
#include "logon/ImageGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Text.h"

namespace {

// A real number given to a size: its fraction dropped.
int Whole(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

int GridColour(const ThemeRecord& theme) {
  // Stored unsigned; "no colour" (-1) comes back as all bits set.
  return static_cast<std::int32_t>(theme.GridColor.Get());
}

GridSize GridCellCounts(int columns, int rows) {
  GridSize g{std::max(columns, 1), std::max(rows, 1)};
  // Both counts grow together: 2 x 1 becomes 3 x 2, while 4 x 1 already has four cells and stays.
  if (g.columns * g.rows < 4) {
    ++g.columns;
    ++g.rows;
  }
  return g;
}

// In a 2 x 2 grid the cells get 2, 3, 4 and 5 in creation order.
int CellCharacterIndex(int column, int row, int columns) { return (column - 1) * columns + row + 1; }

std::string CellCharacter(std::string_view cellMap, int index) {
  // Index 0 would pass the size test and then wrap at index - 1, so it is refused here along with
  // the negatives.
  if (index < 1 || static_cast<std::size_t>(index) > cellMap.size()) return " ";
  return std::string(1, cellMap[static_cast<std::size_t>(index - 1)]);
}

rt::Rect CellPlacement(const rt::Rect& image, int column, int row, GridSize grid) {
  const double W = image.width, H = image.height;
  rt::Rect r;
  // Each start is worked out from the picture's edge, not by adding up cut widths, so the dropped
  // fractions do not pile up. A picture 100 wide at x = 5 with 3 columns has cells starting at 5,
  // 38 and 71, each 33 wide.
  r.x = Whole(image.x + (column - 1) * W / grid.columns);
  r.y = Whole(image.y + (row - 1) * H / grid.rows);
  r.width = Whole(W / grid.columns);
  r.height = Whole(H / grid.rows);
  return r;
}

PictureSize FitPicture(std::string_view style, int panelWidth, int panelHeight, double ratio) {
  PictureSize s;
  // A ratio that is not positive cannot be divided by below, so it falls through to stretching.
  if (style == StyleBestFit && ratio > 0) {
    s.height = Whole(panelHeight - 2.0);
    s.width = Whole(panelHeight * ratio - 2.0);
    // With a 200 x 150 panel and ratio 2, the height gives a width of 150 * 2 - 2 = 298, more than
    // 198; the picture becomes 198 wide and 200 / 2 - 2 = 98 high.
    if (s.width > panelWidth - 2) {
      s.width = panelWidth - 2;
      s.height = Whole(panelWidth / ratio - 2.0);
    }
  } else {
    s.width = panelWidth - 2;
    s.height = panelHeight - 2;
  }
  s.width = std::max(s.width, 0);
  s.height = std::max(s.height, 0);
  return s;
}

PictureSize WindowForPicture(PictureSize picture, PictureSize windowDesign, PictureSize panelDesign) {
  PictureSize w;
  // A 220 x 200 window with a 196 x 150 panel and a 300 x 100 picture gives 326 x 152. A picture
  // 100 wide would give 126, which is raised to 220.
  w.height = picture.height + (windowDesign.height - panelDesign.height) + 2;
  w.width = std::max(picture.width + (windowDesign.width - panelDesign.width) + 2, windowDesign.width);
  return w;
}

std::string CannotLoadPictureText(std::string_view file) {
  return "The picture \"" + std::string(rt::Clip(file)) +
         "\" of the image theme cannot be shown.|Check that the file exists and is a JPEG, GIF or BMP picture.";
}

// ---- ImageGrid

ImageGrid::ImageGrid(rt::Control panel, ThemeRecord& theme, Options options)
    : panel_(panel), theme_(theme), options_(options) {}

void ImageGrid::Attach(rt::Window& window) {
  window_ = &window;
  // Pixels go on before the sizes are read, so that the design sizes share the unit of every later
  // measurement.
  window.Set(0, rt::Prop::Pixels, 1);
  const rt::Rect w = window.GetRect(0), p = window.GetRect(panel_);
  windowDesign_ = PictureSize{w.width, w.height};
  panelDesign_ = PictureSize{p.width, p.height};
}

bool ImageGrid::ActualSize() const { return rt::Clip(theme_.Style.Raw()) == StyleActualSize; }

std::string ImageGrid::PictureFile() const { return std::string(rt::Clip(theme_.Image.Raw())); }

bool ImageGrid::BuildImageGrid() {
  if (image_ != 0) W().Destroy(image_);
  // The picture lies under the cells: it is made before them.
  DestroyGridCells();
  image_ = W().Create(rt::ControlKind::Image);
  if (!LoadThemeImage()) return false;
  CreateGridCells();
  PlaceGridCells();
  return true;
}

bool ImageGrid::Relayout() {
  if (!LoadThemeImage()) return false;
  CreateGridCells();
  PlaceGridCells();
  return true;
}

bool ImageGrid::LoadThemeImage() {
  rt::Window& w = W();
  // The natural size is known only once the file is set; a size of 0 or less is how a failed load
  // is noticed.
  w.Set(image_, rt::Prop::Image, PictureFile());
  const int naturalWidth = static_cast<int>(w.Get(image_, rt::Prop::NaturalWidth).ToInteger());
  const int naturalHeight = static_cast<int>(w.Get(image_, rt::Prop::NaturalHeight).ToInteger());
  if (naturalWidth <= 0 || naturalHeight <= 0) {
    // Nothing to lay a grid over, and no proportions to keep.
    w.Hide(image_);
    return false;
  }
  const rt::Rect panel = w.GetRect(panel_);
  // SizeWindowToImage reads this natural size back from the control. FitImageToPanel replaces the
  // width and height but keeps the position.
  w.SetRect(image_, rt::Rect{panel.x + 1, panel.y + 1, naturalWidth, naturalHeight});
  ratio_ = static_cast<double>(naturalWidth) / naturalHeight;
  w.Hide(image_);
  if (ActualSize()) SizeWindowToImage();
  else FitImageToPanel();
  w.Unhide(image_);
  return true;
}

void ImageGrid::SizeWindowToImage() {
  rt::Window& w = W();
  const rt::Rect image = w.GetRect(image_);
  const PictureSize picture{image.width, image.height};
  const PictureSize size = WindowForPicture(picture, windowDesign_, panelDesign_);
  w.Set(0, rt::Prop::Height, size.height);
  w.Set(0, rt::Prop::Width, size.width);
  w.Set(panel_, rt::Prop::Width, picture.width + 2);
  w.Set(panel_, rt::Prop::Height, picture.height + 2);
  w.Set(0, rt::Prop::VScroll, 1);
  w.Set(0, rt::Prop::HScroll, 1);
  w.Post(rt::EventSized);
}

void ImageGrid::FramePicture() {
  // The resizer can run before the picture is built, as in the image log-on's Init, so a missing
  // picture is normal here.
  if (image_ == 0 || !W().Exists(image_)) return;
  const rt::Rect image = W().GetRect(image_);
  W().Set(panel_, rt::Prop::Width, image.width + 2);
  W().Set(panel_, rt::Prop::Height, image.height + 2);
}

void ImageGrid::FitImageToPanel() {
  rt::Window& w = W();
  w.Set(0, rt::Prop::VScroll, 0);
  w.Set(0, rt::Prop::HScroll, 0);
  // Done before the panel is measured below, so that the picture is fitted to the widened panel.
  if (options_.widenPanelToDesign && w.GetRect(panel_).width < panelDesign_.width)
    w.Set(panel_, rt::Prop::Width, panelDesign_.width);
  const rt::Rect panel = w.GetRect(panel_);
  const PictureSize size = FitPicture(rt::Clip(theme_.Style.Raw()), panel.width, panel.height, ratio_);
  w.Set(image_, rt::Prop::Width, size.width);
  w.Set(image_, rt::Prop::Height, size.height);
}

void ImageGrid::CreateGridCells() {
  DestroyGridCells();
  // The raised counts stay in the record buffer: a theme form that saves it saves them.
  grid_ = GridCellCounts(theme_.Columns, theme_.Rows);
  // A rebuild does not raise the counts again: 1 x 1 is stored as 2 x 2, which already has four
  // cells.
  theme_.Columns = static_cast<std::uint8_t>(std::min(grid_.columns, 255));
  theme_.Rows = static_cast<std::uint8_t>(std::min(grid_.rows, 255));
  const bool hints = theme_.ShowHint != 0;
  const std::string_view map = theme_.Password.Raw();
  for (int c = 1; c <= grid_.columns; ++c) {
    for (int r = 1; r <= grid_.rows; ++r) {
      GridCell cell;
      cell.column = c;
      cell.row = r;
      cell.FEQ = W().Create(hints ? rt::ControlKind::Button : rt::ControlKind::Region);
      if (hints) W().Set(cell.FEQ, rt::Prop::Flat, 1);
      cell.POSITION = CellCharacterIndex(c, r, grid_.columns);
      cell.VALUE = CellCharacter(map, cell.POSITION);
      cells_.push_back(std::move(cell));
    }
  }
}

void ImageGrid::DestroyGridCells() {
  if (!window_) return;
  for (const GridCell& cell : cells_) {
    // 0 marks a control the cell does not have, and elsewhere names the window itself, so it must
    // not reach Destroy.
    for (rt::Control c : {cell.TEXTFEQ, cell.IMAGEFEQ, cell.OUTLINEFEQ, cell.FEQ})
      if (c != 0) W().Destroy(c);
  }
  cells_.clear();
}

void ImageGrid::PlaceGridCells() {
  for (GridCell& cell : cells_) PlaceGridCell(cell);
  W().Display();
}

void ImageGrid::PlaceGridCell(GridCell& cell) {
  rt::Window& w = W();
  w.Hide(cell.FEQ);
  // The place comes from the picture's present rectangle, so the picture must have its final size
  // before the cells are placed.
  const rt::Rect place = CellPlacement(w.GetRect(image_), cell.column, cell.row, grid_);
  cell.XPOS = place.x;
  cell.YPOS = place.y;
  cell.WIDTH = place.width;
  cell.HEIGHT = place.height;
  w.SetRect(cell.FEQ, place);
  if (theme_.ShowHint != 0) w.Set(cell.FEQ, rt::Prop::Flat, 1);
  w.Unhide(cell.FEQ);
  // A cell placed again gets a new box at its new place.
  if (cell.OUTLINEFEQ != 0) {
    w.Destroy(cell.OUTLINEFEQ);
    cell.OUTLINEFEQ = 0;
  }
  if (theme_.ShowGrid != 0 || options_.outlineEveryCell) {
    cell.OUTLINEFEQ = w.Create(rt::ControlKind::Box);
    // The box lies one unit inside the cell, so neighbours' boxes do not overlap: a cell at 38, 33
    // wide, gets a box at 39, 31 wide.
    w.SetRect(cell.OUTLINEFEQ, rt::Rect{cell.XPOS + 1, cell.YPOS + 1, cell.WIDTH - 2, cell.HEIGHT - 2});
    w.Set(cell.OUTLINEFEQ, rt::Prop::LineWidth, 1);
    w.Set(cell.OUTLINEFEQ, rt::Prop::Color, GridColour(theme_), rt::ColorText);
    w.Unhide(cell.OUTLINEFEQ);
  }
  // Called last, so that an override finds the placement and the box already final.
  CellPlaced(cell);
}

// The pointer leads into cells_ and is good only until the cells are next created or destroyed.
GridCell* ImageGrid::CellOf(rt::Control c) {
  if (c == 0) return nullptr;
  for (GridCell& cell : cells_)
    if (cell.FEQ == c) return &cell;
  return nullptr;
}

// ---- ImageGridResizer

void ImageGridResizer::Resize() {
  rt::WindowResizer::Resize();
  if (!window_) return;
  // At actual size a relayout would post another sized event through SizeWindowToImage, and so
  // start the next resize; framing changes the panel alone.
  if (grid_.ActualSize()) grid_.FramePicture();
  else window_->Post(ImageRelayoutEvent);
}
