/*
 * Takes a report's pages into a printable, renders them as images for the preview, and sends them
 * to the printer only when the preview returns PreviewPrint.
 */
#include "platform/kits/report/ReportPreview.h"

#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Printer.h"

namespace rt::report {

void ToPrintable(ReportObject& report, const std::string& title, preview::Report& out) {
  out.RemoveImages();
  out.title = title;
  out.pages = report.TakePages();
}

int PreviewAndPrint(ReportObject& report, const std::string& title) {
  preview::Report printable;
  ToPrintable(report, title, printable);
  preview::PreviewQueue images;
  if (!printable.RenderImages(images)) return 0;
  if (PRINTPREVIEW(images, {}, {}, {}, {}, title, "", "", "") != preview::PreviewPrint) return preview::PreviewClosed;
  // Read after the preview returns, so a count changed while it was open is the one used.
  printable.copies = preview::PrinterCopies();
  return printable.SendToPrinter(images) ? preview::PreviewPrint : preview::PreviewClosed;
}

}  // namespace rt::report
