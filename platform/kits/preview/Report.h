#pragma once
// A report: pages of the page model with a title and a number of copies. It renders its page
// images for the print preview (one picture per page, kept in memory and listed by name in a
// PreviewQueue) and, once the user asks to print, sends the pages the queue lists to the printer.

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

  // Renders every page into a page image kept in memory (platform/ui/MemoryPictures.h), never
  // on disk, and lists their names in the queue in page order; false when a page could not be
  // rendered.
  bool RenderImages(PreviewQueue& queue, int dpi = 100);
  // Removes the page images (also done when the report goes).
  void RemoveImages();
  // Prints the pages whose images the queue lists, in the queue's order (a page listed twice
  // prints twice), as one job; false when nothing was printed.
  bool SendToPrinter(const PreviewQueue& queue) const;
  const std::vector<std::string>& ImageFiles() const { return files_; }

 private:
  std::vector<std::string> files_;
};

// Removes the page images that earlier versions left in the user's temporary folder when they
// ended without removing them ("OrvPage<tag>-<job>-<page>.bmp" and the files beside them); the
// program calls it at start. The number removed.
int RemoveLeftoverPageImages();

}  // namespace rt::preview
