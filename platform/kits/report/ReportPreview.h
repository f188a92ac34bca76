#pragma once
// Printing a report through the print previewer: its pages become page images, the preview shows
// them, and the pages go to the printer when the user asks to print there.

#include <string>

#include "platform/kits/preview/Report.h"
#include "platform/kits/report/ReportObject.h"

namespace rt::report {

// Moves the closed report's pages into a printable report of that title.
void ToPrintable(ReportObject& report, const std::string& title, preview::Report& out);

// Shows the closed report's pages in the preview on the calling thread and prints them when the
// user presses Print. Returns 1 when the pages were printed, 2 when the preview was closed
// without printing, 0 when the page images could not be made (nothing was shown).
int PreviewAndPrint(ReportObject& report, const std::string& title);

}  // namespace rt::report
