// The native windows: created when the model opens a window, shown at the thread's next wait (so
// that a window procedure can still hide, shape or move it before anyone sees it), and hidden when
// the model closes it, then destroyed at the thread's next wait, once the window procedure's
// objects have put back the window procedures they installed.
#include <algorithm>
#include <cmath>

#include "platform/ui/Run.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForWindowFn DpiForWindow() {
  static auto fn = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return fn;
}

int SystemDpi() {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

DWORD StyleOf(const NativeWindow& nw, const WindowDecl& decl) {
  switch (nw.kind) {
    case WindowKind::Frame: return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    case WindowKind::MdiChild: {
      DWORD s = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
      if (decl.isResizable) s |= WS_THICKFRAME;
      if (decl.hasMaximizeBox || decl.isResizable) s |= WS_MAXIMIZEBOX;
      return MdiClientHandle() ? (s | WS_CHILD) : (s | WS_OVERLAPPED);
    }
    case WindowKind::NoFrame: return WS_POPUP | WS_CLIPCHILDREN;
    case WindowKind::Popup:
    default: {
      DWORD s = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
      if (decl.isResizable) s |= WS_THICKFRAME | WS_MINIMIZEBOX;
      if (decl.hasMaximizeBox) s |= WS_MAXIMIZEBOX;
      return s;
    }
  }
}

DWORD ExStyleOf(const NativeWindow& nw) {
  switch (nw.kind) {
    case WindowKind::MdiChild: return MdiClientHandle() ? WS_EX_MDICHILD : WS_EX_APPWINDOW;
    case WindowKind::Popup: return WS_EX_DLGMODALFRAME | (nw.owner ? 0 : WS_EX_APPWINDOW);
    case WindowKind::NoFrame: return nw.owner ? 0 : WS_EX_APPWINDOW;
    default: return 0;
  }
}

// The heights the bars take from the client area.
int ToolbarHeight(const NativeWindow& nw) {
  if (!nw.toolbar || !IsWindowVisible(nw.toolbar)) return 0;
  RECT r;
  GetWindowRect(nw.toolbar, &r);
  return r.bottom - r.top;
}

int StatusHeight(const NativeWindow& nw) {
  if (!nw.status) return 0;
  RECT r;
  GetWindowRect(nw.status, &r);
  return r.bottom - r.top;
}

// The outer size of the window for the model's client size.
SIZE OuterSize(const NativeWindow& nw, int clientW, int clientH) {
  RECT r{0, 0, clientW, clientH + ToolbarHeight(nw) + StatusHeight(nw)};
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(nw.hwnd, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(nw.hwnd, GWL_EXSTYLE));
  BOOL menu = nw.kind != WindowKind::MdiChild && GetMenu(nw.hwnd) != nullptr;
  AdjustWindowRectEx(&r, style, menu, ex);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Where the model's position puts the window (in its parent's or the screen's pixels), and
// whether the model leaves the position to the system.
bool ModelPosition(const NativeWindow& nw, POINT& at) {
  const Window& w = *nw.model;
  double x = ModelToDu(nw, w.Get(0, Prop::Xpos), true);
  double y = ModelToDu(nw, w.Get(0, Prop::Ypos), false);
  at = POINT{PxX(nw, x), PxY(nw, y)};
  return !(x == 0 && y == 0);
}

void CenterOver(NativeWindow& nw, SIZE outer, POINT& at) {
  RECT area;
  HWND over = nw.owner ? GetAncestor(nw.owner, GA_ROOT) : nullptr;
  if (over && IsWindowVisible(over) && !IsIconic(over)) {
    GetWindowRect(over, &area);
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  at.x = area.left + ((area.right - area.left) - outer.cx) / 2;
  at.y = area.top + ((area.bottom - area.top) - outer.cy) / 2;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  at.x = std::max<LONG>(work.left, std::min<LONG>(at.x, work.right - outer.cx));
  at.y = std::max<LONG>(work.top, std::min<LONG>(at.y, work.bottom - outer.cy));
}

// True when the model's size differs from the window's present one.
bool SizeChanges(const NativeWindow& nw) {
  const Window& w = *nw.model;
  const SIZE outer = OuterSize(nw, PxX(nw, ModelToDu(nw, w.Get(0, Prop::Width), true)),
                               PxY(nw, ModelToDu(nw, w.Get(0, Prop::Height), false)));
  RECT now;
  GetWindowRect(nw.hwnd, &now);
  return outer.cx != now.right - now.left || outer.cy != now.bottom - now.top;
}

// Places the window where the model says (not while iconized or maximized: then its restored
// place follows at the restore).
void PlaceWindow(NativeWindow& nw, bool first) {
  if (!nw.hwnd || IsIconic(nw.hwnd) || IsZoomed(nw.hwnd)) return;
  const Window& w = *nw.model;
  int cw = PxX(nw, ModelToDu(nw, w.Get(0, Prop::Width), true));
  int ch = PxY(nw, ModelToDu(nw, w.Get(0, Prop::Height), false));
  SIZE outer = OuterSize(nw, cw, ch);
  POINT at{0, 0};
  bool placed = ModelPosition(nw, at);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (first && (w.Declaration().isCentered || (!placed && nw.kind != WindowKind::MdiChild && nw.kind != WindowKind::Frame))) {
    CenterOver(nw, outer, at);
  } else if (first && !placed) {
    flags |= SWP_NOMOVE;
  }
  {
    ApplyingScope quiet;
    SetWindowPos(nw.hwnd, nullptr, at.x, at.y, outer.cx, outer.cy, flags);
  }
  // Where the window was centred or the system placed it, the model learns the place (without a
  // moved event), so that a later change of its size or a restore of a saved place that finds
  // nothing saved leaves it there, and closing it saves where it really was.
  if (first && (w.Declaration().isCentered || !placed)) {
    nw.autoPlaced = true;
    const POINT got = ModelPlace(nw);
    EchoScope echo(nw);
    nw.model->Set(0, Prop::Xpos, static_cast<int>(got.x));
    nw.model->Set(0, Prop::Ypos, static_cast<int>(got.y));
  }
}

void ApplyIcon(NativeWindow& nw) {
  std::string file = nw.model->Get(0, Prop::Icon).ToText();
  HICON big = file.empty() ? nullptr : LoadIconFile(file, GetSystemMetrics(SM_CXICON));
  HICON small = file.empty() ? nullptr : LoadIconFile(file, GetSystemMetrics(SM_CXSMICON));
  HICON oldBig = reinterpret_cast<HICON>(SendMessageW(nw.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)));
  HICON oldSmall = reinterpret_cast<HICON>(SendMessageW(nw.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)));
  if (oldBig) DestroyIcon(oldBig);
  if (oldSmall && oldSmall != oldBig) DestroyIcon(oldSmall);
}

void ApplyRegion(NativeWindow& nw) {
  if (!nw.model->HasRegion()) return;
  Rect r = nw.model->Region();
  HRGN region = CreateEllipticRgn(r.x, r.y, r.x + r.width, r.y + r.height);
  // From here on the system owns the region.
  if (!SetWindowRgn(nw.hwnd, region, TRUE)) DeleteObject(region);
  nw.regionSet = true;
}

// The window of this thread that a new popup belongs to: the thread's top window, else the frame.
HWND OwnerFor(const NativeWindow& nw) {
  if (nw.kind == WindowKind::Frame) return nullptr;
  auto& ws = ThreadWindows();
  for (auto it = ws.rbegin(); it != ws.rend(); ++it)
    if ((*it)->model && (*it)->hwnd && IsWindow((*it)->hwnd)) return (*it)->hwnd;
  HWND frame = FrameHandle();
  return frame && IsWindow(frame) ? frame : nullptr;
}

void CreateMdiClient(NativeWindow& nw) {
  CLIENTCREATESTRUCT ccs{};
  ccs.hWindowMenu = nullptr;
  ccs.idFirstChild = 0xFF00;
  nw.mdiClient = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                 WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL |
                                     WS_VISIBLE | MDIS_ALLCHILDSTYLES,
                                 0, 0, 0, 0, nw.hwnd, nullptr, RuntimeModule(), &ccs);
  SetFrame(nw.hwnd, nw.mdiClient);
}

// The model's controls in field order, with the background ones first so that every control
// finds its container already made.
void CreateControls(NativeWindow& nw) {
  for (Control c : nw.model->Controls()) CreateNativeControl(nw, c);
}

}  // namespace

int DpiOf(HWND hwnd) {
  if (hwnd)
    if (auto fn = DpiForWindow())
      if (UINT d = fn(hwnd)) return static_cast<int>(d);
  return SystemDpi();
}

HFONT MakeFont(const std::string& name, int pointSize, int weight, int dpi) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(pointSize > 0 ? pointSize : 8, dpi, 72);
  lf.lfWeight = weight > 0 ? weight : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  std::wstring face = Wide(name.empty() ? std::string("MS Sans Serif") : name);
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

BaseUnits MeasureUnits(const std::string& fontName, int fontSize, int dpi) {
  HFONT font = MakeFont(fontName, fontSize, FW_NORMAL, dpi);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE s{};
  static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, letters, 52, &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  BaseUnits u;
  u.x = std::max(1, static_cast<int>((s.cx / 26 + 1) / 2));
  u.y = std::max(1, static_cast<int>(tm.tmHeight));
  return u;
}

int PxX(const NativeWindow& nw, double du) { return static_cast<int>(std::lround(du * nw.units.x / 4.0)); }
int PxY(const NativeWindow& nw, double du) { return static_cast<int>(std::lround(du * nw.units.y / 8.0)); }
double DuX(const NativeWindow& nw, int px) { return px * 4.0 / nw.units.x; }
double DuY(const NativeWindow& nw, int px) { return px * 8.0 / nw.units.y; }

POINT ModelPlace(const NativeWindow& nw) {
  RECT r;
  GetWindowRect(nw.hwnd, &r);
  POINT at{r.left, r.top};
  if (HWND parent = GetParent(nw.hwnd); parent && (GetWindowLongPtrW(nw.hwnd, GWL_STYLE) & WS_CHILD))
    ScreenToClient(parent, &at);
  if (nw.model->Get(0, Prop::Pixels).IsTrue()) return at;
  auto du = [](double v) { return static_cast<LONG>(v < 0 ? v - 0.5 : v + 0.5); };
  return POINT{du(DuX(nw, at.x)), du(DuY(nw, at.y))};
}

double ModelToDu(const NativeWindow& nw, const Value& v, bool horizontal) {
  double n = v.ToReal();
  if (!nw.model || !nw.model->Get(0, Prop::Pixels).IsTrue()) return n;
  return horizontal ? n * 4.0 / nw.modelUnits.x : n * 8.0 / nw.modelUnits.y;
}

POINT ClientOrigin(const NativeWindow& nw) {
  if (nw.kind == WindowKind::Frame) return POINT{0, 0};
  return POINT{-nw.scroll.x, ToolbarHeight(nw) - nw.scroll.y};
}

namespace {

// How far the visible controls reach, in pixels of the unscrolled client area.
SIZE ContentExtent(NativeWindow& nw) {
  SIZE extent{0, 0};
  for (auto& [c, nc] : nw.controls) {
    if (!nc.hwnd || !IsWindowVisible(nc.hwnd)) continue;
    RECT r;
    GetWindowRect(nc.hwnd, &r);
    MapWindowPoints(nullptr, nw.hwnd, reinterpret_cast<POINT*>(&r), 2);
    extent.cx = std::max<LONG>(extent.cx, r.right + nw.scroll.x);
    extent.cy = std::max<LONG>(extent.cy, r.bottom + nw.scroll.y);
  }
  return extent;
}

void ScrollTo(NativeWindow& nw, POINT to) {
  if (to.x == nw.scroll.x && to.y == nw.scroll.y) return;
  nw.scroll = to;
  ApplyingScope quiet;
  for (auto& [c, nc] : nw.controls) PlaceControl(nw, nc);
  InvalidateRect(nw.hwnd, nullptr, TRUE);
}

}  // namespace

void UpdateScrollBars(NativeWindow& nw) {
  if (!nw.hwnd || !nw.model || nw.kind == WindowKind::Frame) return;
  const bool vertical = nw.model->Get(0, Prop::VScroll).IsTrue();
  const bool horizontal = nw.model->Get(0, Prop::HScroll).IsTrue();
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(nw.hwnd, GWL_STYLE));
  if (!vertical && !horizontal && !(style & (WS_VSCROLL | WS_HSCROLL)) && nw.scroll.x == 0 && nw.scroll.y == 0) return;
  // The bars come and go without the model hearing of a new size: the model's size is the
  // content's, and the client area shows what fits of it.
  ApplyingScope quiet;
  POINT to = nw.scroll;
  for (int pass = 0; pass < 2; ++pass) {   // a bar that appears narrows the other axis
    const SIZE extent = ContentExtent(nw);
    RECT client;
    GetClientRect(nw.hwnd, &client);
    const int top = ToolbarHeight(nw);
    struct Axis {
      int bar;
      bool on;
      LONG extent, page;
      LONG& pos;
    } axes[] = {{SB_HORZ, horizontal, extent.cx, client.right, to.x},
                {SB_VERT, vertical, extent.cy, client.bottom - top, to.y}};
    for (Axis& a : axes) {
      if (!a.on) {
        a.pos = 0;
        ShowScrollBar(nw.hwnd, a.bar, FALSE);
        continue;
      }
      a.pos = std::max<LONG>(0, std::min<LONG>(a.pos, a.extent - a.page));
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      si.nMin = 0;
      si.nMax = std::max<LONG>(0, a.extent - 1);
      si.nPage = static_cast<UINT>(std::max<LONG>(0, a.page));
      si.nPos = a.pos;
      SetScrollInfo(nw.hwnd, a.bar, &si, TRUE);
    }
  }
  ScrollTo(nw, to);
}

void OnWindowScroll(NativeWindow& nw, int bar, int request) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(nw.hwnd, bar, &si)) return;
  const int line = bar == SB_VERT ? PxY(nw, 8) : PxX(nw, 8);
  int pos = si.nPos;
  switch (request) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  pos = std::max(si.nMin, std::min(pos, si.nMax - static_cast<int>(si.nPage) + 1));
  pos = std::max(pos, 0);
  SetScrollPos(nw.hwnd, bar, pos, TRUE);
  POINT to = nw.scroll;
  (bar == SB_VERT ? to.y : to.x) = pos;
  ScrollTo(nw, to);
}

RECT ControlRect(const NativeWindow& nw, Control c) {
  const Window& w = *nw.model;
  double x = ModelToDu(nw, w.Get(c, Prop::Xpos), true);
  double y = ModelToDu(nw, w.Get(c, Prop::Ypos), false);
  double cw = ModelToDu(nw, w.Get(c, Prop::Width), true);
  double ch = ModelToDu(nw, w.Get(c, Prop::Height), false);
  POINT o = ClientOrigin(nw);
  RECT r;
  r.left = o.x + PxX(nw, x);
  r.top = o.y + PxY(nw, y);
  r.right = r.left + PxX(nw, cw);
  r.bottom = r.top + PxY(nw, ch);
  return r;
}

void OpenNative(Window& w) {
  DestroyBuried();
  RegisterClasses();
  const WindowDecl& decl = w.Declaration();
  auto owned = std::make_unique<NativeWindow>();
  NativeWindow& nw = *owned;
  nw.model = &w;
  nw.thread = w.ThreadNumber();
  nw.kind = decl.windowKind;
  if (nw.kind == WindowKind::Frame && FrameHandle() && IsWindow(FrameHandle())) nw.kind = WindowKind::Popup;  // one frame
  nw.owner = OwnerFor(nw);
  nw.dpi = DpiOf(nw.owner);
  nw.units = MeasureUnits(decl.fontName, decl.fontSize, nw.dpi);
  nw.modelUnits = nw.units;
  nw.font = MakeFont(decl.fontName, decl.fontSize, FW_NORMAL, nw.dpi);

  std::wstring title = Wide(w.Get(0, Prop::Text).ToText());
  DWORD style = StyleOf(nw, decl);
  DWORD ex = ExStyleOf(nw);
  Creating() = &nw;
  if (nw.kind == WindowKind::MdiChild && MdiClientHandle()) {
    // On this thread, inside the frame's client: the frame's thread only keeps the list of children.
    nw.hwnd = CreateMDIWindowW(ChildClass(), title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                               MdiClientHandle(), RuntimeModule(), 0);
  } else {
    const wchar_t* cls = nw.kind == WindowKind::Frame ? FrameClass() : PopupClass();
    HWND owner = nw.kind == WindowKind::MdiChild ? FrameHandle() : nw.owner;
    nw.hwnd = CreateWindowExW(ex, cls, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, owner,
                              nullptr, RuntimeModule(), nullptr);
  }
  Creating() = nullptr;
  if (!nw.hwnd) return;
  if (NativeOfHandle(nw.hwnd) != &nw) SetPropW(nw.hwnd, PropName(), &nw);
  int dpi = DpiOf(nw.hwnd);
  if (dpi != nw.dpi) {
    nw.dpi = dpi;
    nw.units = MeasureUnits(decl.fontName, decl.fontSize, dpi);
    DeleteObject(nw.font);
    nw.font = MakeFont(decl.fontName, decl.fontSize, FW_NORMAL, dpi);
  }
  Register(std::move(owned));

  {
    ApplyingScope quiet;
    if (nw.kind == WindowKind::Frame) CreateMdiClient(nw);
    CreateTooltips(nw);
    CreateControls(nw);
    BuildMenuBar(nw);
    BuildToolbar(nw);
    BuildStatusBar(nw);
    ApplyIcon(nw);
    PlaceWindow(nw, true);
    RelayoutAll(nw);
    RefreshStates(nw);
    ApplyRegion(nw);
  }
  nw.pendingShow = !w.Get(0, Prop::Hide).IsTrue();
  // The window shows when its event loop starts, before its first event: what its procedure does
  // before (hide it, give it its shape) is never seen, and what it does from then on (a desktop
  // class hiding it in the notification area) happens to a window on the screen.
  Window* model = &w;
  w.Internals().immediate.push_back(detail::QueuedItem{0, 0, [model] {
    if (NativeWindow* opened = NativeOf(*model)) ShowIfPending(*opened);
  }});
}

void ShowPending() {
  for (NativeWindow* nw : std::vector<NativeWindow*>(ThreadWindows())) ShowIfPending(*nw);
}

void ShowIfPending(NativeWindow& window) {
  NativeWindow* nw = &window;
  {
    if (!nw->pendingShow || !nw->model || !nw->hwnd) return;
    nw->pendingShow = false;
    if (nw->model->Get(0, Prop::Hide).IsTrue()) return;
    // A withdrawn thread shows nothing more (rt::Withdraw).
    if (Withdrawn(nw->thread)) return;
    const bool first = !nw->everShown;
    nw->everShown = true;
    int cmd = SW_SHOW;
    if (nw->model->Get(0, Prop::Iconize).IsTrue()) cmd = SW_SHOWMINIMIZED;
    else if (nw->model->Get(0, Prop::Maximize).IsTrue()) cmd = SW_SHOWMAXIMIZED;
    else if (first) cmd = SW_SHOWNORMAL;
    if (first && cmd != SW_SHOWMINIMIZED) FocusBeforeShowing(*nw);
    {
      ApplyingScope quiet;
      ShowWindow(nw->hwnd, cmd);
      if (nw->kind == WindowKind::MdiChild && MdiClientHandle() && cmd != SW_SHOWMINIMIZED)
        SendMessageW(MdiClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(nw->hwnd), 0);
    }
    if (first) {
      // A window opened over others of its thread runs modally: those wait until it closes.
      for (NativeWindow* other : ThreadWindows()) {
        if (other == nw || !other->hwnd || !IsWindowEnabled(other->hwnd)) continue;
        nw->disabled.push_back(other->hwnd);
        EnableWindow(other->hwnd, FALSE);
      }
      if (cmd != SW_SHOWMINIMIZED) ActivateNative(*nw);
    }
  }
}

void CloseNative(Window& w) {
  NativeWindow* nw = NativeOf(w);
  if (!nw) return;
  std::unique_ptr<NativeWindow> gone = Unregister(nw);
  nw->model = nullptr;
  if (nw->kind == WindowKind::Frame && FrameHandle() == nw->hwnd) {
    // Windows opened from now on find no frame to live in.
    SetFrame(nullptr, nullptr);
    SetFrameShortcuts({});
  }
  if (!nw->hwnd || !IsWindow(nw->hwnd)) {
    if (gone) Bury(std::move(gone));
    return;
  }
  const bool wasActive = GetActiveWindow() == nw->hwnd || GetForegroundWindow() == nw->hwnd ||
                         (nw->kind == WindowKind::MdiChild && IsWindowVisible(nw->hwnd));
  {
    ApplyingScope quiet;
    for (HWND h : nw->disabled)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    nw->disabled.clear();
    // Gone from the screen at once; the window itself lives on until the thread next waits, so
    // that the window procedure's objects can still put back the procedures they installed.
    ShowWindow(nw->hwnd, SW_HIDE);
  }
  // The window under it on this thread takes over (the model tells it that it gains the focus).
  auto& ws = ThreadWindows();
  if (wasActive && !ws.empty()) {
    NativeWindow* below = ws.back();
    if (below->model && below->hwnd) {
      below->skipGain = true;
      ActivateNative(*below);
    }
  }
  if (gone) Bury(std::move(gone));
}

void LayoutClient(NativeWindow& nw) {
  if (!nw.hwnd) return;
  if (nw.toolbar) SendMessageW(nw.toolbar, TB_AUTOSIZE, 0, 0);
  if (nw.status) {
    SendMessageW(nw.status, WM_SIZE, 0, 0);
    LayoutStatusBar(nw);
  }
  if (nw.mdiClient) {
    RECT r;
    GetClientRect(nw.hwnd, &r);
    int top = ToolbarHeight(nw);
    int bottom = r.bottom - StatusHeight(nw);
    MoveWindow(nw.mdiClient, 0, top, r.right, std::max<LONG>(0, bottom - top), TRUE);
  }
}

void ApplyWindowProp(NativeWindow& nw, Prop p, int index) {
  if (!nw.hwnd) return;
  Window& w = *nw.model;
  // The backend's own reports of moves and sizes come back here: the window is already there.
  const bool echo = nw.echo > 0;
  switch (p) {
    case Prop::Text: {
      ApplyingScope quiet;
      SetWindowTextW(nw.hwnd, Wide(w.Get(0, Prop::Text).ToText()).c_str());
      break;
    }
    case Prop::Icon: ApplyIcon(nw); break;
    case Prop::Xpos:
    case Prop::Ypos:
      if (!echo) {
        // A place given again where the window is (a restore that found nothing saved) keeps it
        // the backend's.
        const POINT now = ModelPlace(nw);
        if (w.Get(0, Prop::Xpos).ToInteger() != now.x || w.Get(0, Prop::Ypos).ToInteger() != now.y) nw.autoPlaced = false;
        PlaceWindow(nw, false);
      }
      break;
    case Prop::Width:
    case Prop::Height:
      // A window that takes its size before it first shows (to fit a picture) is centred at that
      // size, where the backend chose its place.
      if (!echo) PlaceWindow(nw, nw.autoPlaced && !nw.everShown && SizeChanges(nw));
      UpdateScrollBars(nw);
      break;
    case Prop::VScroll:
    case Prop::HScroll: UpdateScrollBars(nw); break;
    case Prop::Hide:
      if (echo) break;
      if (w.Get(0, Prop::Hide).IsTrue()) {
        nw.pendingShow = false;
        ApplyingScope quiet;
        ShowWindow(nw.hwnd, SW_HIDE);
      } else if (!IsWindowVisible(nw.hwnd)) {
        nw.pendingShow = true;
      }
      break;
    case Prop::Iconize: {
      if (echo) break;
      ApplyingScope quiet;
      if (w.Get(0, Prop::Iconize).IsTrue()) {
        // A hidden window stays hidden (the notification area may have taken it).
        if (IsWindowVisible(nw.hwnd) && !IsIconic(nw.hwnd)) ShowWindow(nw.hwnd, SW_MINIMIZE);
      } else if (IsIconic(nw.hwnd)) {
        ShowWindow(nw.hwnd, SW_RESTORE);
      }
      break;
    }
    case Prop::Maximize: {
      if (echo) break;
      ApplyingScope quiet;
      const bool mdi = nw.kind == WindowKind::MdiChild && MdiClientHandle();
      if (w.Get(0, Prop::Maximize).IsTrue()) {
        if (IsWindowVisible(nw.hwnd) && !IsZoomed(nw.hwnd)) {
          if (mdi) SendMessageW(MdiClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(nw.hwnd), 0);
          else ShowWindow(nw.hwnd, SW_MAXIMIZE);
        }
      } else if (IsZoomed(nw.hwnd)) {
        if (mdi) SendMessageW(MdiClientHandle(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(nw.hwnd), 0);
        else ShowWindow(nw.hwnd, SW_RESTORE);
      }
      break;
    }
    case Prop::StatusText: StatusApply(nw, index); break;
    case Prop::Handle:
      if (index == 1) ApplyRegion(nw);
      break;
    default: break;
  }
}

void ActivateNative(NativeWindow& nw) {
  if (!nw.hwnd || !IsWindowVisible(nw.hwnd)) return;
  ApplyingScope quiet;
  if (nw.kind == WindowKind::MdiChild && MdiClientHandle()) {
    SendMessageW(MdiClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(nw.hwnd), 0);
  } else {
    SetForegroundWindow(nw.hwnd);
    SetActiveWindow(nw.hwnd);
  }
  if (nw.model) SetNativeFocus(nw, nw.model->Focus());
}

}  // namespace rt::win32
