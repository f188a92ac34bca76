#pragma once
// The list kit's printout: the rows of a list laid out on pages as a table (title and date at
// the top of every page, the column headings under them, the rows, "Page n of m" at the foot).
// Columns keep their widths relative to one another; a list wider than a portrait page is
// printed across a landscape page, and one wider than that is scaled down to fit.

#include <string>
#include <vector>

#include "platform/kits/preview/Report.h"

namespace rt::listkit {

struct PrintColumn {
  std::string heading;
  int width = 40;      // dialog units, as the list shows it
  char align = 'L';
};

void LayOutListReport(const std::string& title, const std::string& date, const std::vector<PrintColumn>& columns,
                      const std::vector<std::vector<std::string>>& rows, preview::Report& report);

}  // namespace rt::listkit
