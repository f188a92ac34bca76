/*
 * Appends items to a page in the order of the calls, leaving whatever a call does not set at the
 * PageItem defaults.
 */
#include "platform/kits/preview/PageModel.h"

namespace rt::preview {

void Page::Text(int x, int y, int w, int h, std::string text, int pointSize, bool bold, char align) {
  PageItem i;
  i.kind = PageItem::Kind::Text;
  i.x = x, i.y = y, i.width = w, i.height = h;
  i.text = std::move(text);
  i.pointSize = pointSize;
  i.bold = bold;
  i.align = align;
  items.push_back(std::move(i));
}

void Page::Line(int x1, int y1, int x2, int y2) {
  PageItem i;
  i.kind = PageItem::Kind::Line;
  // Differences, so negative for a line drawn leftwards or upwards.
  i.x = x1, i.y = y1, i.width = x2 - x1, i.height = y2 - y1;
  items.push_back(std::move(i));
}

void Page::Box(int x, int y, int w, int h, int shade) {
  PageItem i;
  i.kind = PageItem::Kind::Box;
  i.x = x, i.y = y, i.width = w, i.height = h;
  i.shade = shade;
  items.push_back(std::move(i));
}

// Six fifths of the point size; multiplying first keeps the fraction: 8 points give 48000 / 360 =
// 133.
int LineHeight(int pointSize) { return pointSize * MilsPerInch * 6 / (72 * 5); }

}  // namespace rt::preview
