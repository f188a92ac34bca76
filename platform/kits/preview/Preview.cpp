/*
 * Runs the preview window over a queue of page image names and reports whether the user chose to
 * print. PRINTPREVIEW fills in the defaults and builds the window's declaration;
 * PreviewWindow::Run then turns events into changes of page, zoom level or offsets, and Show
 * redraws from that state. Show measures the window, loads the page's picture, has PageAt bring it
 * to the current scale, and cuts the visible part into a temporary picture for the image control.
 * HANDLECOPIES stands apart and repeats the queue's records for extra copies.
 */
#include "platform/kits/preview/Preview.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Printer.h"
#include "platform/core/Text.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"

namespace rt {

namespace preview {

const RecordLayout& PreviewPage::Layout() {
  static const RecordLayout layout("PREV", {RT_FIELD(PreviewPage, FILENAME)}, sizeof(PreviewPage));
  return layout;
}

namespace {

// Zoom levels after the whole page, in percent of the page's size on the screen.
constexpr int Zooms[] = {50, 75, 100, 125, 150, 200};
// The page images are drawn at 100 dots per inch; the screen shows 96.
constexpr int ImageDpi = 100;
// At 100% a page 850 image pixels wide is therefore shown 816 pixels wide.
constexpr double ScreenPerImage = 96.0 / ImageDpi;

// The places of the backdrop and the page image are only a start: Show moves both to fit the
// window's real size.
WindowDecl PreviewLayout(std::string title, std::string printText, std::string closeText, std::string help, int width,
                         int height) {
  WindowDecl d = window(std::move(title), {0, 0, width, height});
  d.resizable().maximizeBox().centered();
  if (!help.empty()) d.help(std::move(help));
  d.add(button(PreviousButton, "&Previous", {4, 4, 44, 14}).tip("Previous page"))
      .add(button(NextButton, "&Next", {50, 4, 44, 14}).tip("Next page"))
      .add(string(PageString, "", {98, 7, 60, 10}))
      .add(button(ZoomInButton, "Zoom &In", {160, 4, 44, 14}))
      .add(button(ZoomOutButton, "Zoom &Out", {206, 4, 44, 14}))
      .add(string(ZoomString, "", {254, 7, 50, 10}))
      .add(button(PrintButton, std::move(printText), {308, 4, 44, 14}).isDefault())
      .add(button(CloseButton, std::move(closeText), {354, 4, 44, 14}))
      .add(panel(Backdrop, {0, 22, width, height - 22}).color(0x808080))
      .add(image(PageImage, "", {8, 30, 10, 10}));
  return d;
}

class PreviewWindow {
 public:
  // The first page is brought into the queue's range. A zoom that is not one of the levels leaves
  // the whole page: 100 gives level 3, 110 gives 0.
  PreviewWindow(PreviewQueue& pages, int first, int zoom) : pages_(pages) {
    page_ = std::clamp(first, 1, std::max(1, pages.Records()));
    zoom_ = 0;
    for (int i = 0; i < static_cast<int>(std::size(Zooms)); ++i)
      if (Zooms[i] == zoom) zoom_ = i + 1;
  }
  ~PreviewWindow() { RemoveView(); }

  int Run(const WindowDecl& decl) {
    auto w = Window::Open(decl);
    if (!w) return PreviewClosed;
    // Borrowed for the event loop only; Show relies on it, so it is cleared again once the loop
    // ends.
    w_ = w.get();
    for (int key : {UpKey, DownKey, PgUpKey, PgDnKey, HomeKey, EndKey, LeftKey, RightKey}) w->Alert(key);
    int result = PreviewClosed;
    while (w->Accept()) {
      switch (w->Event()) {
        case EventOpenWindow:
        case EventSized:
        case EventRestore: Show(); break;
        case EventCloseWindow:
        case EventCloseDown: w->Close(); break;
        case EventAlertKey: Key(KeyCode()); break;
        case EventAccepted:
          switch (w->Field()) {
            case PreviousButton: Turn(-1); break;
            case NextButton: Turn(+1); break;
            case ZoomInButton: Zoom(+1); break;
            case ZoomOutButton: Zoom(-1); break;
            case PrintButton:
              // Set before closing, because the loop runs on until Accept fails; every other way
              // out leaves PreviewClosed.
              result = PreviewPrint;
              w->Close();
              break;
            case CloseButton: w->Close(); break;
            default: break;
          }
          break;
        default: break;
      }
    }
    w_ = nullptr;
    return result;
  }

 private:
  // Get loads the record into the queue's own buffer, which the next line reads; a page that is
  // not there gives an empty name.
  std::string FileOf(int page) {
    if (!pages_.Get(page)) return {};
    return pages_->FILENAME.Clip();
  }

  void Turn(int by) {
    int to = std::clamp(page_ + by, 1, std::max(1, pages_.Records()));
    if (to == page_) return;
    page_ = to;
    // The new page starts at its top-left corner, also when Page Up led to it.
    offsetX_ = offsetY_ = 0;
    Show();
  }

  // The scale of the whole page in the window's page area.
  double FitScale() const {
    if (!raster_) return 1.0;
    // The 16 leaves a margin of 8 pixels on each side. An 850 by 1100 picture in an area of 516 by
    // 416 gives the smaller of 500 / 850 and 400 / 1100, about 0.36. The lower bound keeps the
    // scale positive in a tiny window.
    return std::max(0.05, std::min((areaW_ - 16.0) / raster_->width, (areaH_ - 16.0) / raster_->height));
  }
  double Scale() const { return zoom_ == 0 ? FitScale() : Zooms[zoom_ - 1] / 100.0 * ScreenPerImage; }

  void Zoom(int by) {
    const double before = Scale();
    int to = zoom_;
    if (by > 0) {
      // In: the first level larger than what is shown.
      to = zoom_;
      while (to < static_cast<int>(std::size(Zooms)) && (to == zoom_ || Zooms[to - 1] / 100.0 * ScreenPerImage <= before)) ++to;
      // With the whole page shown at 0.6, level 1 (0.48) would shrink it, so the loop goes on to
      // level 2 (0.72). This test also stops at the last level, and when the whole page is already
      // shown larger than 200%.
      if (to > static_cast<int>(std::size(Zooms)) || Zooms[to - 1] / 100.0 * ScreenPerImage <= before) return;
    } else {
      if (zoom_ == 0) return;
      to = zoom_ - 1;
      // A level no larger than the whole page is replaced by the whole page: at a fitting scale of
      // 0.6, zooming out from 75% skips 50% (0.48).
      if (to > 0 && Zooms[to - 1] / 100.0 * ScreenPerImage <= FitScale()) to = 0;
    }
    zoom_ = to;
    offsetX_ = offsetY_ = 0;
    Show();
  }

  void Key(int key) {
    // A page step keeps 20 pixels of the previous view in sight. The offsets may leave the page
    // here; Show brings them back into range.
    const int stepY = std::max(1, areaH_ / 10), pageY = std::max(1, areaH_ - 20);
    switch (key) {
      case UpKey: offsetY_ -= stepY; break;
      case DownKey: offsetY_ += stepY; break;
      case LeftKey: offsetX_ -= stepY; break;
      case RightKey: offsetX_ += stepY; break;
      case PgUpKey:
        if (offsetY_ <= 0) return Turn(-1);
        offsetY_ -= pageY;
        break;
      case PgDnKey:
        // On a page that fits, maxY_ is 0, so Page Down turns the page at once.
        if (offsetY_ >= maxY_) return Turn(+1);
        offsetY_ += pageY;
        break;
      case HomeKey: offsetX_ = offsetY_ = 0; break;
      case EndKey: offsetY_ = maxY_; break;
      default: return;
    }
    Show();
  }

  void Show() {
    Window& w = *w_;
    // Measures and places in pixels; each way out of this method must set this back to 0.
    w.Set(0, Prop::Pixels, 1);
    const Rect client = w.GetRect(0);
    const Rect bar = w.GetRect(PreviousButton);
    const int top = bar.y + bar.height + 4;
    areaW_ = std::max(1, client.width);
    areaH_ = std::max(1, client.height - top);
    w.SetRect(Backdrop, {0, top, areaW_, areaH_});

    const int count = pages_.Records();
    w.SetText(PageString, count == 0 ? std::string("No pages")
                                     : "Page " + std::to_string(page_) + " of " + std::to_string(count));
    w.Set(PreviousButton, Prop::Disable, page_ > 1 ? 0 : 1);
    w.Set(NextButton, Prop::Disable, page_ < count ? 0 : 1);

    const std::string file = FileOf(page_);
    // The picture is read only when the name changes, so scrolling and zooming reuse it. A failed
    // read is remembered too, as a null raster_ under this name.
    if (file != rasterFile_) {
      raster_ = std::make_unique<Raster>(1, 1);
      if (!ReadBmp(file, *raster_)) raster_.reset();
      rasterFile_ = file;
    }
    w.Set(ZoomOutButton, Prop::Disable, zoom_ == 0 ? 1 : 0);
    w.SetText(ZoomString, zoom_ == 0 ? std::string("Whole page") : std::to_string(Zooms[zoom_ - 1]) + "%");
    if (!raster_) {
      // Not a picture this previewer can cut: the file as it is, fitted to the area.
      w.Set(PageImage, Prop::Image, file);
      w.SetRect(PageImage, {8, top + 8, std::max(1, areaW_ - 16), std::max(1, areaH_ - 16)});
      w.Set(ZoomInButton, Prop::Disable, 1);
      w.Set(0, Prop::Pixels, 0);
      return;
    }
    const Raster& shown = PageAt(file, Scale());
    const int fullW = shown.width, fullH = shown.height;
    w.Set(ZoomInButton, Prop::Disable, zoom_ >= static_cast<int>(std::size(Zooms)) ? 1 : 0);
    // The part of the page the area shows (a margin of 8 pixels around a page that fits), cut
    // from the page as it is drawn at the scale: shown at its own size, never stretched.
    const int viewW = std::max(1, std::min(fullW, areaW_ - 16)), viewH = std::max(1, std::min(fullH, areaH_ - 16));
    // The sizes are those of the drawn picture, not computed from the scale. A height of 1056 in
    // an area of 416 shows 400 rows and can scroll by 656.
    maxX_ = std::max(0, fullW - viewW);
    maxY_ = std::max(0, fullH - viewH);
    // Needed after any change: a larger window or a key step can leave the old offset beyond the
    // new limit.
    offsetX_ = std::clamp(offsetX_, 0, maxX_);
    offsetY_ = std::clamp(offsetY_, 0, maxY_);
    const int left = (areaW_ - viewW) / 2;
    Raster part(viewW, viewH);
    for (int y = 0; y < viewH; ++y)
      std::copy_n(shown.bgr.begin() + ((static_cast<std::ptrdiff_t>(offsetY_ + y) * fullW + offsetX_) * 3), viewW * 3,
                  part.bgr.begin() + static_cast<std::ptrdiff_t>(y) * viewW * 3);
    // A new name each time, so the image is read again.
    RemoveView();
    view_ = file + ".view" + std::to_string(++views_) + ".bmp";
    // If the view cannot be written, the control gets the page's own picture instead.
    w.Set(PageImage, Prop::Image, WriteBmp(view_, part) ? view_ : file);
    w.SetRect(PageImage, {left, top + 8, viewW, viewH});
    w.Set(0, Prop::Pixels, 0);
  }

  // The page at a scale of its picture: drawn again at that size when the report that made it
  // is known, else its picture brought to that size.
  const Raster& PageAt(const std::string& file, double scale) {
    // Scrolling changes neither file nor scale, so it only cuts a new part from this picture.
    if (shown_ && shownFile_ == file && shownScale_ == scale) return *shown_;
    shown_.reset();
    // The shared pointer keeps the page alive while it is drawn, even if its report lets go of it.
    if (auto page = PageOfImage(file)) {
      auto drawn = std::make_unique<Raster>(1, 1);
      // The whole page is drawn no larger than the area it fits.
      const double dpi = ImageDpi * scale;
      // At a fitting scale of 0.588 the page is drawn at 58 dpi, as 59 could overflow the area;
      // fixed levels round to nearest, so 75% is drawn at 72.
      const int at = std::max(1, static_cast<int>(zoom_ == 0 ? std::floor(dpi) : std::lround(dpi)));
      if (RenderPage(*page, at, *drawn)) shown_ = std::move(drawn);
    }
    // Also reached when drawing the page failed. It needs raster_, which Show has checked before
    // calling.
    if (!shown_)
      shown_ = std::make_unique<Raster>(Scaled(*raster_, static_cast<int>(std::lround(raster_->width * scale)),
                                               static_cast<int>(std::lround(raster_->height * scale))));
    shownFile_ = file;
    shownScale_ = scale;
    return *shown_;
  }

  // Clearing the name makes a second call harmless; the destructor uses this to remove the last
  // view.
  void RemoveView() {
    if (!view_.empty()) RemoveImage(view_);
    view_.clear();
  }

  PreviewQueue& pages_;
  Window* w_ = nullptr;
  int page_ = 1;
  int zoom_ = 0;               // 0: the whole page, else a level of Zooms from 1
  int areaW_ = 1, areaH_ = 1;  // the page area in pixels
  int offsetX_ = 0, offsetY_ = 0, maxX_ = 0, maxY_ = 0;
  std::unique_ptr<Raster> raster_;
  std::string rasterFile_;
  std::unique_ptr<Raster> shown_;  // the page as it is shown, at shownScale_
  std::string shownFile_;
  double shownScale_ = 0;
  std::string view_;
  int views_ = 0;
};

}  // namespace

}  // namespace preview

int PRINTPREVIEW(preview::PreviewQueue& pages, std::optional<short> firstPage, std::optional<int> zoom,
                 std::optional<int> width, std::optional<int> height, std::string_view title,
                 std::string_view printText, std::string_view closeText, std::string_view helpTopic) {
  if (pages.Records() == 0) return preview::PreviewClosed;
  auto text = [](std::string_view t, const char* fallback) { return IsBlank(t) ? std::string(fallback) : std::string(Clip(t)); };
  // The least width of 404 keeps the button row, which ends at 398, inside the window.
  WindowDecl decl = preview::PreviewLayout(text(title, "Print Preview"), text(printText, "&Print"),
                                           text(closeText, "&Close"), std::string(Clip(helpTopic)),
                                           std::max(404, width.value_or(500)), std::max(120, height.value_or(360)));
  preview::PreviewWindow window(pages, firstPage.value_or(1), zoom.value_or(0));
  return window.Run(decl);
}

void HANDLECOPIES(preview::PreviewQueue& pages, int copies) {
  // Counted before adding, since the queue grows in the loop: pages 1, 2 with 3 copies become 1,
  // 2, 1, 2, 1, 2.
  const int n = pages.Records();
  for (int copy = 2; copy <= copies; ++copy) {
    for (int i = 1; i <= n; ++i) {
      pages.Get(i);
      pages.Add();
    }
  }
  preview::SetPrinterCopies(1);
}

}  // namespace rt
