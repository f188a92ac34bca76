// Sheets: a comctl32 tab control whose items are the sheet's tabs that are not hidden. The
// controls on a tab are ordinary controls of the window, shown while their tab is the chosen one.
// A sheet whose tabs carry colours or a weight of their own is drawn by the backend; in wizard mode
// the tab control is not shown at all (the program steps the pages).
//
// The controls on a page are siblings of the tab control, not its children, so nothing paints the
// page under them for them: under visual styles the page is not the window's colour (a white
// page on a grey window), and a prompt or check box would show as a band of the window's colour.
// The backend keeps each sheet as the tab control paints it, and what lies on the page paints its
// background from that picture (PaintBackdrop, and the brush of WM_CTLCOLORSTATIC).
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

bool Quiet() { return Applying() > 0; }

int TabCount(const Window& w, Control sheet) { return static_cast<int>(w.Get(sheet, Prop::Items).ToInteger()); }

bool TabsNeedDrawing(const Window& w, Control sheet) {
  for (int n = 1; n <= TabCount(w, sheet); ++n) {
    Control tab = w.TabOf(sheet, n);
    if (w.Get(tab, Prop::Color, ColorFill).ToInteger() != ColorNone ||
        w.Get(tab, Prop::Color, ColorText).ToInteger() != ColorNone ||
        w.Get(tab, Prop::FontColor).ToInteger() != ColorNone || w.Get(tab, Prop::FontStyle).ToInteger() > 0)
      return true;
  }
  return false;
}

void SelectChoice(NativeWindow& nw, NativeControl& sheet) {
  Control chosen = nw.model->TabOf(sheet.number, static_cast<int>(nw.model->Get(sheet.number, Prop::Choice).ToInteger()));
  int item = -1;
  for (std::size_t i = 0; i < sheet.tabItems.size(); ++i)
    if (sheet.tabItems[i] == chosen) item = static_cast<int>(i);
  ApplyingScope quiet;
  if (static_cast<int>(SendMessageW(sheet.hwnd, TCM_GETCURSEL, 0, 0)) != item) {
    SendMessageW(sheet.hwnd, TCM_SETCURSEL, static_cast<WPARAM>(item), 0);
    SheetRelease(sheet);  // the chosen tab is drawn in front
  }
}

RECT RectInWindow(const NativeWindow& nw, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, nw.hwnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

NativeControl* SheetOfTab(NativeWindow& nw, Control tab) {
  Control sheet = nw.model->ParentOf(tab);
  auto it = nw.controls.find(sheet);
  return it == nw.controls.end() || it->second.kind != ControlKind::Sheet ? nullptr : &it->second;
}

HBRUSH SheetPageBrush(NativeWindow& nw, NativeControl& sheet) {
  (void)nw;
  RECT r;
  if (!sheet.hwnd || !GetClientRect(sheet.hwnd, &r) || r.right <= 0 || r.bottom <= 0) return nullptr;
  if (sheet.pageBrush && sheet.pageSize.cx == r.right && sheet.pageSize.cy == r.bottom) return sheet.pageBrush;
  SheetRelease(sheet);
  HDC screen = GetDC(sheet.hwnd);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(sheet.hwnd, screen);
  if (!dc || !picture) {
    if (dc) DeleteDC(dc);
    if (picture) DeleteObject(picture);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, picture);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // Owner-drawn tabs come back to the window as WM_DRAWITEM for this device context.
  SendMessageW(sheet.hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  SelectObject(dc, old);
  DeleteDC(dc);
  sheet.pageBitmap = picture;
  sheet.pageBrush = CreatePatternBrush(picture);
  sheet.pageSize = SIZE{r.right, r.bottom};
  return sheet.pageBrush;
}

void SheetRelease(NativeControl& sheet) {
  if (sheet.pageBrush) DeleteObject(sheet.pageBrush);
  if (sheet.pageBitmap) DeleteObject(sheet.pageBitmap);
  sheet.pageBrush = nullptr;
  sheet.pageBitmap = nullptr;
  sheet.pageSize = SIZE{};
}

NativeControl* SheetUnder(NativeWindow& nw, const RECT& r) {
  if (!nw.model) return nullptr;
  NativeControl* found = nullptr;
  for (Control c : nw.model->Controls()) {
    auto it = nw.controls.find(c);
    if (it == nw.controls.end()) continue;
    NativeControl& sheet = it->second;
    if (sheet.kind != ControlKind::Sheet || !sheet.hwnd || !sheet.shown || !IsWindowVisible(sheet.hwnd)) continue;
    RECT s = RectInWindow(nw, sheet.hwnd);
    if (r.left >= s.left && r.top >= s.top && r.right <= s.right && r.bottom <= s.bottom) found = &sheet;
  }
  return found;
}

void SheetRebuild(NativeWindow& nw, NativeControl& sheet) {
  if (!sheet.hwnd) return;
  const Window& w = *nw.model;
  ApplyingScope quiet;
  SheetRelease(sheet);
  LONG_PTR style = GetWindowLongPtrW(sheet.hwnd, GWL_STYLE);
  LONG_PTR want = TabsNeedDrawing(w, sheet.number) ? (style | TCS_OWNERDRAWFIXED) : (style & ~static_cast<LONG_PTR>(TCS_OWNERDRAWFIXED));
  if (want != style) SetWindowLongPtrW(sheet.hwnd, GWL_STYLE, want);
  SendMessageW(sheet.hwnd, TCM_DELETEALLITEMS, 0, 0);
  sheet.tabItems.clear();
  for (int n = 1; n <= TabCount(w, sheet.number); ++n) {
    Control tab = w.TabOf(sheet.number, n);
    if (w.Get(tab, Prop::Hide).IsTrue()) continue;
    std::wstring text = Wide(w.Get(tab, Prop::Text).ToText());
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text.data();
    item.lParam = tab;
    SendMessageW(sheet.hwnd, TCM_INSERTITEMW, sheet.tabItems.size(), reinterpret_cast<LPARAM>(&item));
    sheet.tabItems.push_back(tab);
  }
  SelectChoice(nw, sheet);
  InvalidateRect(sheet.hwnd, nullptr, TRUE);
}

void SheetApply(NativeWindow& nw, NativeControl& sheet, Prop p) {
  if (!sheet.hwnd) return;
  switch (p) {
    case Prop::Choice:
      SelectChoice(nw, sheet);
      RefreshStates(nw);
      break;
    default:
      // Colours and weights of the tabs.
      SheetRebuild(nw, sheet);
      break;
  }
}

bool SheetNotify(NativeWindow& nw, NativeControl& sheet, NMHDR* hdr, LRESULT& result) {
  if (hdr->code == static_cast<UINT>(TCN_SELCHANGING)) {
    result = FALSE;
    return true;
  }
  if (hdr->code != static_cast<UINT>(TCN_SELCHANGE) || Quiet()) return false;
  Window& w = *nw.model;
  int item = static_cast<int>(SendMessageW(sheet.hwnd, TCM_GETCURSEL, 0, 0));
  if (item < 0 || item >= static_cast<int>(sheet.tabItems.size())) return true;
  Control tab = sheet.tabItems[static_cast<std::size_t>(item)];
  for (int n = 1; n <= TabCount(w, sheet.number); ++n) {
    if (w.TabOf(sheet.number, n) != tab) continue;
    w.InputChoose(sheet.number, n);
    break;
  }
  // The model may keep its tab (a disabled one): the tab control shows what the model chose.
  if (nw.model) SelectChoice(nw, sheet);
  return true;
}

void SheetDrawItem(NativeWindow& nw, NativeControl& sheet, DRAWITEMSTRUCT* di) {
  const Window& w = *nw.model;
  if (di->itemID >= sheet.tabItems.size()) return;
  Control tab = sheet.tabItems[di->itemID];
  int fill = static_cast<int>(w.Get(tab, Prop::Color, ColorFill).ToInteger());
  int text = static_cast<int>(w.Get(tab, Prop::FontColor).ToInteger());
  if (text == ColorNone) text = static_cast<int>(w.Get(tab, Prop::Color, ColorText).ToInteger());
  int weight = static_cast<int>(w.Get(tab, Prop::FontStyle).ToInteger());
  HDC dc = di->hDC;
  HBRUSH b = CreateSolidBrush(ColourOf(fill, GetSysColor(COLOR_BTNFACE)));
  FillRect(dc, &di->rcItem, b);
  DeleteObject(b);
  const WindowDecl& decl = w.Declaration();
  HFONT font = weight > 0 ? MakeFont(decl.fontName, decl.fontSize, weight, nw.dpi) : nullptr;
  HGDIOBJ old = SelectObject(dc, font ? font : FontOf(nw, sheet));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColourOf(text, GetSysColor(w.IsEnabled(tab) ? COLOR_BTNTEXT : COLOR_GRAYTEXT)));
  std::wstring t = Wide(w.Get(tab, Prop::Text).ToText());
  RECT r = di->rcItem;
  DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  if (font) DeleteObject(font);
}

}  // namespace rt::win32
