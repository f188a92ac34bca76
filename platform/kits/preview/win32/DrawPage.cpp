/*
 * Paints a page's items on a GDI device context in list order, so a later item lies over an
 * earlier one. Places in thousandths of an inch become pixels with separate horizontal and
 * vertical resolutions, shifted by the origin. The pen and the fonts belong to this one call: the
 * context gets its former objects back before they are deleted.
 */
#include "platform/kits/preview/win32/DrawPage.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace rt::preview::win32 {

void DrawPage(HDC dc, const Page& page, int dpiX, int dpiY, int originX, int originY) {
  auto X = [&](int mils) { return originX + MulDiv(mils, dpiX, MilsPerInch); };
  auto Y = [&](int mils) { return originY + MulDiv(mils, dpiY, MilsPerInch); };
  std::map<std::tuple<int, bool, bool, bool, std::string>, HFONT> fonts;
  auto fontOf = [&](const PageItem& i) {
    auto key = std::make_tuple(i.pointSize, i.bold, i.italic, i.underline, i.fontName);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    const std::wstring face = i.fontName.empty() ? std::wstring(L"Arial") : Wide(i.fontName);
    // A negative height asks for the character height without the internal leading, which is what
    // a point size means: 10 points at 300 dpi give -42.
    HFONT f = CreateFontW(-MulDiv(i.pointSize, dpiY, 72), 0, 0, 0, i.bold ? FW_BOLD : FW_NORMAL, i.italic ? TRUE : FALSE,
                          i.underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
    fonts[key] = f;
    return f;
  };
  // Rounds to 4 pixels at 600 dpi; at 72 dpi the division gives 0, so the minimum keeps lines
  // visible.
  const int penWidth = std::max(1, MulDiv(dpiX, 1, 150));
  HPEN pen = CreatePen(PS_SOLID, penWidth, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldFont = nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  for (const PageItem& i : page.items) {
    switch (i.kind) {
      case PageItem::Kind::Line:
        MoveToEx(dc, X(i.x), Y(i.y), nullptr);
        LineTo(dc, X(i.x + i.width), Y(i.y + i.height));
        break;
      case PageItem::Kind::Box: {
        RECT r{X(i.x), Y(i.y), X(i.x + i.width), Y(i.y + i.height)};
        if (i.shade >= 0) {
          HBRUSH b = CreateSolidBrush(RGB(i.shade, i.shade, i.shade));
          FillRect(dc, &r, b);
          DeleteObject(b);
        }
        // Rectangle fills with the selected brush, so the null brush keeps it from covering the
        // shade just painted.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, oldBrush);
        break;
      }
      case PageItem::Kind::Text: {
        HGDIOBJ before = SelectObject(dc, fontOf(i));
        // Only the first selection returns the context's own font; later ones return a font from
        // the map.
        if (!oldFont) oldFont = before;
        RECT r{X(i.x), Y(i.y), X(i.x + i.width), Y(i.y + i.height)};
        std::wstring t = Wide(i.text);
        UINT align = i.align == 'R' ? DT_RIGHT : i.align == 'C' ? DT_CENTER : DT_LEFT;
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r,
                  align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        break;
      }
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  for (auto& [key, f] : fonts) DeleteObject(f);
}

}  // namespace rt::preview::win32
