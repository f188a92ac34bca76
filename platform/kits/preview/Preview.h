#pragma once
// The print previewer: PRINTPREVIEW shows the page images of a report in a window of its own,
// modal on the calling thread: Previous and Next page, Zoom In and Zoom Out (from the whole page
// to twice its size; the arrow keys, Page Up, Page Down, Home and End move over a page larger
// than the window), Print and Close. It returns 1 when the user asks to print and 2 when the
// preview is closed without printing. HANDLECOPIES prepares the page list for printing several
// copies when the printer is left to print one.
//
//   rt::preview::PreviewQueue pages;           // one FILENAME per page image, in page order
//   if (rt::PRINTPREVIEW(pages, {}, {}, {}, {}, "", "", "", "") == 1) ... print ...

#include <optional>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/core/Queue.h"
#include "platform/ui/Events.h"

namespace rt {

namespace preview {

struct PreviewPage {
  String<128> FILENAME;   // a page image (PageImage.h)
  static const RecordLayout& Layout();
};
using PreviewQueue = Queue<PreviewPage>;

enum : int { PreviewPrint = 1, PreviewClosed = 2 };

// The preview window's controls.
enum PreviewControl : Control {
  PreviousButton = 1,
  NextButton,
  PageString,
  ZoomInButton,
  ZoomOutButton,
  ZoomString,
  PrintButton,
  CloseButton,
  Backdrop,
  PageImage,
};

}  // namespace preview

// Shows the pages. Optional values left out take their defaults: the page to show first (1),
// the zoom in percent (0: the whole page), and the window's width and height in dialog units.
// Blank texts take their defaults: the window's title ("Print Preview"), the captions of the
// print and close buttons ("&Print", "&Close"), and the help topic (none).
int PRINTPREVIEW(preview::PreviewQueue& pages, std::optional<short> firstPage, std::optional<int> zoom,
                 std::optional<int> width, std::optional<int> height, std::string_view title,
                 std::string_view printText, std::string_view closeText, std::string_view helpTopic);

// Lists every page `copies` times (the whole report once, then again: collated) and sets the
// printer's own copies to 1, so the pages come out `copies` times whatever the printer supports.
void HANDLECOPIES(preview::PreviewQueue& pages, int copies);

}  // namespace rt
