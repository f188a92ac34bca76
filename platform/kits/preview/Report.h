#pragma once
// A report: pages of the page model with a title and a number of copies. It renders its page
// images for the print preview (one file per page, listed in a PreviewQueue) and, once the user
// asks to print, sends the pages the queue lists to the printer.

#include <string>
#include <vector>

#include "platform/kits/preview/PageModel.h"
#include "platform/kits/preview/Preview.h"

namespace rt::preview {

class Report {
 public:
  Report() = default;
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  std::string title;
  int copies = 1;
  std::vector<Page> pages;

  // Renders every page into an image file (in the temporary folder, else the current one) and
  // lists the files in the queue in page order; false when an image could not be written.
  bool RenderImages(PreviewQueue& queue, int dpi = 100);
  // Removes the image files (also done when the report goes).
  void RemoveImages();
  // Prints the pages whose images the queue lists, in the queue's order (a page listed twice
  // prints twice), as one job; false when nothing was printed.
  bool SendToPrinter(const PreviewQueue& queue) const;
  const std::vector<std::string>& ImageFiles() const { return files_; }

 private:
  std::vector<std::string> files_;
};

}  // namespace rt::preview
