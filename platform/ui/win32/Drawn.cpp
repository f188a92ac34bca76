// The controls the backend draws itself: prompts and strings (their text lies on whatever is under
// them, a picture too), click regions, boxes, lines, panels and images, and flat buttons.
//
// Controls lie on each other (a grid of regions and boxes on a picture, strings on the About
// picture). Every control clips the ones under it, so a control that shows what lies under it
// paints that itself (PaintBackdrop); boxes without a fill and lines take the shape of what they
// draw (a window region), so the picture shows through their middle.
#include <algorithm>
#include <cmath>

#include "platform/ui/win32/ModelAccess.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

// Window extra bytes of the drawn classes: the font, and for labels whether "&" marks a letter.
constexpr int FontSlot = 0;
constexpr int PrefixSlot = sizeof(LONG_PTR);

struct Where {
  NativeWindow* nw = nullptr;
  NativeControl* nc = nullptr;
  bool live() const { return nw && nc && nw->model; }
};

Where Locate(HWND hwnd) {
  Where w;
  w.nw = OwnerOf(GetParent(hwnd));
  if (w.nw) w.nc = ControlOfHandle(*w.nw, hwnd);
  return w;
}

COLORREF InkOf(const Where& at, COLORREF fallback) {
  if (!at.live()) return fallback;
  const Window& w = *at.nw->model;
  int c = static_cast<int>(w.Get(at.nc->number, Prop::FontColor).ToInteger());
  if (c == ColorNone) c = static_cast<int>(w.Get(at.nc->number, Prop::Color, ColorText).ToInteger());
  return ColourOf(c, fallback);
}

int FillOf(const Where& at) {
  if (!at.live()) return ColorNone;
  return static_cast<int>(at.nw->model->Get(at.nc->number, Prop::Color, ColorFill).ToInteger());
}

void PaintLabel(HWND hwnd, HDC dc) {
  Where at = Locate(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  int fill = FillOf(at);
  if (fill != ColorNone) {
    HBRUSH b = CreateSolidBrush(ColourOf(fill, 0));
    FillRect(dc, &r, b);
    DeleteObject(b);
  } else {
    PaintBackdrop(hwnd, dc);
  }
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, FontSlot));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = IsWindowEnabled(hwnd);
  SetTextColor(dc, enabled ? InkOf(at, GetSysColor(COLOR_BTNTEXT)) : GetSysColor(COLOR_GRAYTEXT));
  int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  UINT flags = DT_WORDBREAK | DT_EXPANDTABS;
  if (!GetWindowLongPtrW(hwnd, PrefixSlot)) flags |= DT_NOPREFIX;
  DrawTextW(dc, text.c_str(), n, &r, flags);
  if (old) SelectObject(dc, old);
}

void PaintShape(HWND hwnd, HDC dc) {
  Where at = Locate(hwnd);
  if (!at.live()) return;
  const Window& w = *at.nw->model;
  RECT r;
  GetClientRect(hwnd, &r);
  int fill = FillOf(at);
  int width = std::max(1, static_cast<int>(w.Get(at.nc->number, Prop::LineWidth).ToInteger()));
  COLORREF ink = InkOf(at, GetSysColor(COLOR_WINDOWFRAME));
  switch (at.nc->kind) {
    case ControlKind::Panel: {
      HBRUSH b = fill != ColorNone ? CreateSolidBrush(ColourOf(fill, 0)) : nullptr;
      FillRect(dc, &r, b ? b : GetSysColorBrush(COLOR_BTNFACE));
      if (b) DeleteObject(b);
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
      break;
    }
    case ControlKind::Box: {
      if (fill != ColorNone) {
        HBRUSH b = CreateSolidBrush(ColourOf(fill, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
      HBRUSH pen = CreateSolidBrush(ink);
      for (int i = 0; i < width && r.right - r.left > 2 * i && r.bottom - r.top > 2 * i; ++i) {
        RECT f{r.left + i, r.top + i, r.right - i, r.bottom - i};
        FrameRect(dc, &f, pen);
      }
      DeleteObject(pen);
      break;
    }
    case ControlKind::Ellipse: {
      // Without a fill the window's region is a ring: what lies under it shows inside.
      if (fill == ColorNone) PaintBackdrop(hwnd, dc);
      HBRUSH brush = fill != ColorNone ? CreateSolidBrush(ColourOf(fill, 0)) : nullptr;
      HPEN pen = CreatePen(PS_INSIDEFRAME, width, ink);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      HGDIOBJ oldBrush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
      Ellipse(dc, r.left, r.top, r.right, r.bottom);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      if (brush) DeleteObject(brush);
      break;
    }
    case ControlKind::Line: {
      // The window's region is a band around the line: what lies under the band shows beside it.
      PaintBackdrop(hwnd, dc);
      HPEN pen = CreatePen(PS_SOLID, width, ink);
      HGDIOBJ old = SelectObject(dc, pen);
      const bool rising = at.nc->lineRising;
      const int half = width / 2;
      if (r.right - r.left <= width) {
        MoveToEx(dc, half, 0, nullptr);
        LineTo(dc, half, r.bottom);
      } else if (r.bottom - r.top <= width) {
        MoveToEx(dc, 0, half, nullptr);
        LineTo(dc, r.right, half);
      } else if (rising) {
        MoveToEx(dc, 0, r.bottom - 1, nullptr);
        LineTo(dc, r.right - 1, 0);
      } else {
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, r.right - 1, r.bottom - 1);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
      break;
    }
    default: break;
  }
}

void PaintImage(HWND hwnd, HDC dc) {
  Where at = Locate(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  if (!at.nc || !at.nc->bitmap) {
    PaintBackdrop(hwnd, dc);
    return;
  }
  // A picture with transparent parts shows what lies under it there.
  if (at.nc->hasAlpha) PaintBackdrop(hwnd, dc);
  DrawPicture(dc, at.nc->bitmap, at.nc->bitmapSize, r);
}

LRESULT CALLBACK DrawnProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      wchar_t cls[32] = {};
      GetClassNameW(hwnd, cls, 32);
      if (!lstrcmpW(cls, LabelClass())) PaintLabel(hwnd, dc);
      else if (!lstrcmpW(cls, ShapeClass())) PaintShape(hwnd, dc);
      else if (!lstrcmpW(cls, ImageClass())) PaintImage(hwnd, dc);
      else PaintBackdrop(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      SetWindowLongPtrW(hwnd, FontSlot, static_cast<LONG_PTR>(wp));
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return GetWindowLongPtrW(hwnd, FontSlot);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_NCHITTEST: {
      wchar_t cls[32] = {};
      GetClassNameW(hwnd, cls, 32);
      // Only regions take clicks; the rest let them through to what lies under them.
      if (lstrcmpW(cls, RegionClass())) return HTTRANSPARENT;
      return HTCLIENT;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      Where at = Locate(hwnd);
      if (at.live() && Applying() == 0) at.nw->model->InputPress(at.nc->number);
      return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void RegisterDrawn(const wchar_t* name, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = DrawnProc;
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.hInstance = RuntimeModule();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace

const wchar_t* LabelClass() { return L"OrvalisLabel"; }
const wchar_t* ShapeClass() { return L"OrvalisShape"; }
const wchar_t* ImageClass() { return L"OrvalisImage"; }
const wchar_t* RegionClass() { return L"OrvalisRegion"; }

void RegisterDrawnClasses() {
  RegisterDrawn(LabelClass(), 0);
  RegisterDrawn(ShapeClass(), 0);
  RegisterDrawn(ImageClass(), 0);
  RegisterDrawn(RegionClass(), CS_DBLCLKS);
}

void AlignPattern(HDC dc, int x, int y, SIZE pattern) {
  // The pattern's top-left corner at x, y, given as an origin within the pattern.
  if (pattern.cx > 0) x = ((x % pattern.cx) + pattern.cx) % pattern.cx;
  if (pattern.cy > 0) y = ((y % pattern.cy) + pattern.cy) % pattern.cy;
  SetBrushOrgEx(dc, x, y, nullptr);
}

void PaintBackdrop(HWND self, HDC dc) {
  HWND parent = GetParent(self);
  RECT me;
  GetWindowRect(self, &me);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&me), 2);
  RECT local{0, 0, me.right - me.left, me.bottom - me.top};
  FillRect(dc, &local, GetSysColorBrush(COLOR_BTNFACE));
  NativeWindow* nw = NativeOfHandle(parent);
  if (!nw || !nw->model) return;
  // The sheets, panels and pictures under this control, oldest first.
  for (Control c : nw->model->Controls()) {
    auto it = nw->controls.find(c);
    if (it == nw->controls.end()) continue;
    NativeControl& under = it->second;
    if (!under.hwnd || under.hwnd == self || !under.shown) continue;
    if (under.kind != ControlKind::Image && under.kind != ControlKind::Panel && under.kind != ControlKind::Sheet) continue;
    if (!IsWindowVisible(under.hwnd)) continue;  // a wizard's sheet
    RECT theirs, common;
    GetWindowRect(under.hwnd, &theirs);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&theirs), 2);
    if (!IntersectRect(&common, &theirs, &me)) continue;
    OffsetRect(&theirs, -me.left, -me.top);
    if (under.kind == ControlKind::Sheet) {
      if (HBRUSH page = SheetPageBrush(*nw, under)) {
        OffsetRect(&common, -me.left, -me.top);
        AlignPattern(dc, theirs.left, theirs.top, under.pageSize);
        FillRect(dc, &common, page);
      }
    } else if (under.kind == ControlKind::Image && under.bitmap) {
      DrawPicture(dc, under.bitmap, under.bitmapSize, theirs);
    } else if (under.kind == ControlKind::Panel) {
      int fill = static_cast<int>(nw->model->Get(c, Prop::Color, ColorFill).ToInteger());
      HBRUSH b = fill != ColorNone ? CreateSolidBrush(ColourOf(fill, 0)) : nullptr;
      OffsetRect(&common, -me.left, -me.top);
      FillRect(dc, &common, b ? b : GetSysColorBrush(COLOR_BTNFACE));
      if (b) DeleteObject(b);
    }
  }
}

void DrawFlatButton(NativeWindow& nw, NativeControl& nc, DRAWITEMSTRUCT* di) {
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  PaintBackdrop(nc.hwnd, dc);
  const bool pressed = (di->itemState & ODS_SELECTED) != 0;
  const bool disabled = (di->itemState & ODS_DISABLED) != 0;
  if (nc.hot || pressed) DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  if (nc.icon) {
    int size = std::min(r.right - r.left, r.bottom - r.top) >= 40 ? 32 : 16;
    DrawIconEx(dc, (r.left + r.right - size) / 2, (r.top + r.bottom - size) / 2, nc.icon, size, size, 0, nullptr, DI_NORMAL);
  }
  std::wstring text = Wide(nw.model->Get(nc.number, Prop::Text).ToText());
  if (!text.empty()) {
    HGDIOBJ old = SelectObject(dc, FontOf(nw, nc));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    if (pressed) OffsetRect(&r, 1, 1);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
  }
}

void ShapeRegion(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  RECT r;
  GetClientRect(nc.hwnd, &r);
  const Window& w = *nw.model;
  int width = std::max(1, static_cast<int>(w.Get(nc.number, Prop::LineWidth).ToInteger()));
  HRGN region = nullptr;
  if (nc.kind == ControlKind::Box && w.Get(nc.number, Prop::Color, ColorFill).ToInteger() == ColorNone &&
      r.right > 2 * width && r.bottom > 2 * width) {
    region = CreateRectRgn(0, 0, r.right, r.bottom);
    HRGN inner = CreateRectRgn(width, width, r.right - width, r.bottom - width);
    CombineRgn(region, region, inner, RGN_DIFF);
    DeleteObject(inner);
  } else if (nc.kind == ControlKind::Ellipse && w.Get(nc.number, Prop::Color, ColorFill).ToInteger() == ColorNone &&
             r.right > 2 * (width + 1) && r.bottom > 2 * (width + 1)) {
    // A ring a pixel wider than the line on each side, so that no pixel of the line is cut off.
    region = CreateEllipticRgn(0, 0, r.right + 1, r.bottom + 1);
    HRGN inner = CreateEllipticRgn(width + 1, width + 1, r.right - width, r.bottom - width);
    CombineRgn(region, region, inner, RGN_DIFF);
    DeleteObject(inner);
  } else if (nc.kind == ControlKind::Line && r.right > width && r.bottom > width) {
    const int t = width + 1;
    POINT p[4];
    if (nc.lineRising) {
      p[0] = POINT{0, r.bottom - t};
      p[1] = POINT{r.right - t, 0};
      p[2] = POINT{r.right, t};
      p[3] = POINT{t, r.bottom};
    } else {
      p[0] = POINT{0, t};
      p[1] = POINT{t, 0};
      p[2] = POINT{r.right, r.bottom - t};
      p[3] = POINT{r.right - t, r.bottom};
    }
    region = CreatePolygonRgn(p, 4, WINDING);
  }
  if (!SetWindowRgn(nc.hwnd, region, TRUE) && region) DeleteObject(region);
}

void ImageReload(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  const Window& w = *nw.model;
  std::string file = w.Get(nc.number, Prop::Image).ToText();
  RECT r = ControlRect(nw, nc.number);
  SIZE want{r.right - r.left, r.bottom - r.top};
  if (!HasOwnSize(w, nc.number)) want = SIZE{0, 0};
  if (file == nc.imageFile && nc.bitmap && (want.cx <= 0 || want.cy <= 0 || (want.cx == nc.bitmapSize.cx && want.cy == nc.bitmapSize.cy)))
    return;
  if (nc.bitmap) DeleteObject(nc.bitmap);
  nc.bitmap = nullptr;
  nc.imageFile = file;
  nc.natural = SIZE{0, 0};
  nc.bitmapSize = SIZE{0, 0};
  if (!file.empty()) {
    nc.bitmap = LoadPicture(file, nc.natural, want, nc.hasAlpha);
    if (nc.bitmap) nc.bitmapSize = (want.cx > 0 && want.cy > 0) ? want : nc.natural;
  }
  InvalidateRect(nc.hwnd, nullptr, TRUE);
}

}  // namespace rt::win32

namespace rt::win32 {

// Check boxes and radios stay the system's buttons (their clicks, keys and states), but are
// painted here: the system's button cuts its text and draws its focus rectangle at the width the
// font's measure gives, and under Wine the text is drawn a few pixels wider, so the last letter
// was cut and crossed by the focus rectangle. Here the box is the system's frame control, and the
// text and its focus rectangle take the width the text is drawn in.
void PaintBox(NativeWindow& nw, NativeControl& nc, HDC dc) {
  HWND h = nc.hwnd;
  RECT client{};
  GetClientRect(h, &client);
  HBRUSH background = OnControlColour(nw, h, dc);
  if (!background) background = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &client, background);

  const int dpi = nw.dpi > 0 ? nw.dpi : 96;
  const int box = MulDiv(13, dpi, 96);
  RECT boxRect{client.left, (client.top + client.bottom - box) / 2, client.left + box, 0};
  boxRect.bottom = boxRect.top + box;
  const LRESULT state = SendMessageW(h, BM_GETSTATE, 0, 0);
  const bool enabled = IsWindowEnabled(h) != FALSE;
  UINT look = nc.kind == ControlKind::Radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (state & BST_CHECKED) look |= DFCS_CHECKED;
  if (state & BST_PUSHED) look |= DFCS_PUSHED;
  if (!enabled) look |= DFCS_INACTIVE;
  DrawFrameControl(dc, &boxRect, DFC_BUTTON, look);

  const std::wstring text = Wide(nw.model ? nw.model->Get(nc.number, Prop::Text).ToText() : std::string());
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  const LRESULT ui = SendMessageW(h, WM_QUERYUISTATE, 0, 0);
  RECT label{boxRect.right + zero.cx / 2, client.top, client.right, client.bottom};
  const int drawn = DrawnWidth(dc, WithoutAmpersands(nw.model ? nw.model->Get(nc.number, Prop::Text).ToText() : std::string()));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOCLIP | ((ui & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0));
  if (GetFocus() == h && !(ui & UISF_HIDEFOCUS) && !text.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int top = (client.top + client.bottom - tm.tmHeight) / 2;
    RECT focus{label.left - 1, std::max<LONG>(client.top, top - 1), std::min<LONG>(client.right, label.left + drawn + 1),
               std::min<LONG>(client.bottom, top + tm.tmHeight + 1)};
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, oldFont);
}

}  // namespace rt::win32
