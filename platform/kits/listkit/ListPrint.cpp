/*
 * Lays a table out as report pages of positioned text and rules, measured in thousandths of an
 * inch. The column widths choose the paper's orientation, then the scale and type size, whose line
 * height sets the rows per page. Each page repeats title, date and headings.
 */
#include "platform/kits/listkit/ListPrint.h"

#include <algorithm>
#include <cmath>

namespace rt::listkit {

namespace {
constexpr int MilsPerUnit = 16;   // a dialog unit of the list's font, about 1/64 inch
constexpr int Margin = 500;
constexpr int BasePoint = 8;
}  // namespace

void LayOutListReport(const std::string& title, const std::string& date, const std::vector<PrintColumn>& columns,
                      const std::vector<std::vector<std::string>>& rows, preview::Report& report) {
  report.title = title;
  report.pages.clear();
  int total = 0;
  for (const PrintColumn& c : columns) total += std::max(1, c.width) * MilsPerUnit;
  // Portrait leaves 7500 between the margins: columns of 480 units need 7680 and turn the page.
  const bool landscape = total > 8500 - 2 * Margin;
  const int pageW = landscape ? 11000 : 8500, pageH = landscape ? 8500 : 11000;
  const int usable = pageW - 2 * Margin;
  // Only shrinks: a total of 12500 on a landscape page's 10000 gives 0.8.
  const double scale = total > usable ? static_cast<double>(usable) / total : 1.0;
  // Type stops shrinking at scale 0.7 while columns go on: 0.8 gives 6.4, rounded to 6, and so
  // does anything smaller.
  const int point = std::max(5, static_cast<int>(std::lround(BasePoint * std::max(scale, 0.7))));
  const int line = preview::LineHeight(point);
  const int titleLine = preview::LineHeight(12);
  const int top = Margin + titleLine + line / 2;    // headings
  const int firstRow = top + line + line / 4;
  const int bottom = pageH - Margin - line * 2;     // room for the page number
  const int perPage = std::max(1, (bottom - firstRow) / line);
  // Rounds up: 41 rows at 20 a page make 3 pages. An empty table still gets one page with its
  // headings.
  const std::size_t pageCount = std::max<std::size_t>(1, (rows.size() + perPage - 1) / perPage);

  std::vector<int> lefts, widths;
  int x = Margin;
  for (const PrintColumn& c : columns) {
    // The cast rounds down, so scaled columns cannot add up to more than the usable width.
    int w = static_cast<int>(std::max(1, c.width) * MilsPerUnit * scale);
    lefts.push_back(x);
    widths.push_back(w);
    x += w;
  }
  const int right = std::min(x, pageW - Margin);
  const int pad = 30;

  for (std::size_t p = 0; p < pageCount; ++p) {
    preview::Page page;
    page.width = pageW;
    page.height = pageH;
    page.Text(Margin, Margin, usable * 2 / 3, titleLine, title, 12, true);
    // Starts a third of the way in and is two thirds wide, so its right edge meets the margin.
    page.Text(Margin + usable / 3, Margin, usable * 2 / 3, titleLine, date, point, false, 'R');
    for (std::size_t c = 0; c < columns.size(); ++c)
      page.Text(lefts[c] + pad, top, widths[c] - 2 * pad, line, columns[c].heading, point, true, columns[c].align);
    page.Line(Margin, top + line, right, top + line);
    int y = firstRow;
    for (std::size_t r = p * perPage; r < rows.size() && r < (p + 1) * perPage; ++r, y += line) {
      const auto& row = rows[r];
      // A row shorter than the columns leaves blanks; surplus cells are ignored.
      for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c)
        page.Text(lefts[c] + pad, y, widths[c] - 2 * pad, line, row[c], point, false, columns[c].align);
    }
    page.Line(Margin, pageH - Margin - line - line / 2, right, pageH - Margin - line - line / 2);
    page.Text(Margin, pageH - Margin - line, usable, line,
              "Page " + std::to_string(p + 1) + " of " + std::to_string(pageCount), point, false, 'C');
    report.pages.push_back(std::move(page));
  }
}

}  // namespace rt::listkit
