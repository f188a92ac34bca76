#pragma once
// The page model of printed reports: each page is a list of texts, lines and boxes placed in
// thousandths of an inch from the page's top-left corner. The same model is drawn on the printer
// (win32/DrawPage.cpp) and rendered into the page images that the print preview shows
// (PageImage.h), so that what the preview shows is what is printed.

#include <string>
#include <vector>

#include "platform/core/Secret.h"

namespace rt::preview {

constexpr int MilsPerInch = 1000;

struct PageItem {
  enum class Kind { Text, Line, Box };
  Kind kind = Kind::Text;
  // Text: the box the text lies in (cut with an ellipsis when it does not fit). Line: from
  // (x, y) to (x + width, y + height). Box: its rectangle, outlined.
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;        // UTF-8
  int pointSize = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string fontName;    // blank: the standard face (Arial)
  char align = 'L';        // 'L', 'R' or 'C'
  int shade = -1;          // Box: fill grey 0 (black) .. 255 (white); -1 no fill

  PageItem() = default;
  PageItem(const PageItem&) = default;
  PageItem(PageItem&&) = default;
  PageItem& operator=(const PageItem&) = default;
  PageItem& operator=(PageItem&&) = default;
  // A report's texts are accounts' fields: overwritten when the page goes.
  ~PageItem() { WipeText(text); }
};

struct Page {
  int width = 8500;        // thousandths of an inch
  int height = 11000;
  std::vector<PageItem> items;

  void Text(int x, int y, int w, int h, std::string text, int pointSize, bool bold = false, char align = 'L');
  void Line(int x1, int y1, int x2, int y2);
  void Box(int x, int y, int w, int h, int shade = -1);
};

// The height in thousandths of an inch of a line of text of a point size (with its leading).
int LineHeight(int pointSize);

}  // namespace rt::preview
