// The width a text takes when drawn. Under Wine a line is drawn a few pixels longer than the
// font's measure (GetTextExtentPoint, DrawText's DT_CALCRECT) says, so a window sized by that
// measure (a static, a radio's text, a tooltip) cuts its last letters.
#include <algorithm>
#include <string>

#include "platform/ui/win32/Native.h"

namespace rt::win32 {

// The width a line takes when drawn with the font selected into the DC: its measure, or as far as
// its last drawn pixel reaches when that is further (the line is drawn aside to see).
int DrawnWidth(HDC dc, const std::wstring& line) {
  if (line.empty()) return 0;
  SIZE size{};
  GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int w = size.cx + 4 * std::max<int>(tm.tmMaxCharWidth, 8), h = std::max<int>(size.cy, 1);
  void* bits = nullptr;
  HBITMAP dib = TopDownBitmap(dc, w, h, &bits);
  HDC aside = CreateCompatibleDC(dc);
  if (!dib || !aside || !bits) {
    if (dib) DeleteObject(dib);
    if (aside) DeleteDC(aside);
    return size.cx;
  }
  HGDIOBJ oldBitmap = SelectObject(aside, dib);
  HGDIOBJ oldFont = SelectObject(aside, GetCurrentObject(dc, OBJ_FONT));
  RECT all{0, 0, w, h};
  FillRect(aside, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(aside, TRANSPARENT);
  SetTextColor(aside, RGB(0, 0, 0));
  DrawTextW(aside, line.c_str(), static_cast<int>(line.size()), &all, LineFormat);
  GdiFlush();
  const auto* px = static_cast<const DWORD*>(bits);
  int reach = 0;
  for (int y = 0; y < h; ++y)
    for (int x = w - 1; x >= reach; --x)
      if ((px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] & 0xFFFFFF) != 0xFFFFFF) {
        reach = x + 1;
        break;
      }
  SelectObject(aside, oldFont);
  SelectObject(aside, oldBitmap);
  DeleteDC(aside);
  DeleteObject(dib);
  return std::max<int>(size.cx, reach);
}


std::wstring WithoutAmpersands(const std::string& text) {
  std::string s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
    s += text[i];
  }
  return Wide(s);
}

}  // namespace rt::win32
