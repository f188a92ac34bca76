// The window procedure of every window the backend makes (frame, MDI child, popup, frameless):
// native messages become the model's input; everything else gets the system's default handling.
// Desktop classes may put their own procedures in front of it (subclassing); it keeps working for
// as long as the window exists, also after the model has closed the window.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ui/Keys.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

ATOM frameAtom = 0, childAtom = 0, popupAtom = 0;

LRESULT DefaultProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ATOM atom = static_cast<ATOM>(GetClassWord(hwnd, GCW_ATOM));
  if (atom == frameAtom) {
    NativeWindow* nw = NativeOfHandle(hwnd);
    return DefFrameProcW(hwnd, nw ? nw->mdiClient : nullptr, msg, wp, lp);
  }
  if (atom == childAtom && (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD))
    return DefMDIChildProcW(hwnd, msg, wp, lp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool Quiet() { return Applying() > 0; }

// The client size and outer position in the model's measure.
void ReportSize(NativeWindow& nw) {
  RECT r;
  GetClientRect(nw.hwnd, &r);
  int h = r.bottom - ClientOrigin(nw).y - nw.scroll.y;
  if (nw.status) {
    RECT s;
    GetWindowRect(nw.status, &s);
    h -= s.bottom - s.top;
  }
  Window& w = *nw.model;
  const bool pixels = w.Get(0, Prop::Pixels).IsTrue();
  int mw = pixels ? static_cast<int>(r.right) : static_cast<int>(DuX(nw, r.right) + 0.5);
  int mh = pixels ? h : static_cast<int>(DuY(nw, h) + 0.5);
  if (mw == w.Get(0, Prop::Width).ToInteger() && mh == w.Get(0, Prop::Height).ToInteger()) return;
  EchoScope echo(nw);
  w.InputSized(mw, mh);
}

void ReportMove(NativeWindow& nw) {
  const POINT at = ModelPlace(nw);
  Window& w = *nw.model;
  if (at.x == w.Get(0, Prop::Xpos).ToInteger() && at.y == w.Get(0, Prop::Ypos).ToInteger()) return;
  EchoScope echo(nw);
  w.InputMoved(at.x, at.y);
}

// The model learns a state the system gave the window without the user asking through the
// system menu (another program, a desktop class, the notification area).
void SyncState(NativeWindow& nw, Prop p, bool on) {
  if (nw.model->Get(0, p).IsTrue() == on) return;
  EchoScope echo(nw);
  nw.model->Set(0, p, on ? 1 : 0);
}

void OnActivated(NativeWindow& nw, bool active) {
  if (!active) {
    if (nw.nativeActive && !Quiet()) nw.model->Post(EventLoseFocus);
    nw.nativeActive = false;
    return;
  }
  const bool was = nw.nativeActive;
  nw.nativeActive = true;
  if (std::exchange(nw.skipGain, false)) return;
  if (!was && nw.everShown && !Quiet()) nw.model->InputGainFocus();
}

void OnSize(NativeWindow& nw, WPARAM kind) {
  LayoutClient(nw);
  if (Quiet() || !nw.everShown) return;
  switch (kind) {
    case SIZE_MINIMIZED: SyncState(nw, Prop::Iconize, true); return;
    case SIZE_MAXIMIZED:
      SyncState(nw, Prop::Iconize, false);
      SyncState(nw, Prop::Maximize, true);
      ReportSize(nw);
      return;
    case SIZE_RESTORED:
      SyncState(nw, Prop::Iconize, false);
      SyncState(nw, Prop::Maximize, false);
      if (!nw.inSizeMove || nw.model->Get(0, Prop::ImmediateMoves).IsTrue()) ReportSize(nw);
      return;
    default: return;
  }
}

void OnMove(NativeWindow& nw) {
  if (Quiet() || !nw.everShown || IsIconic(nw.hwnd) || IsZoomed(nw.hwnd)) return;
  if (!nw.inSizeMove || nw.model->Get(0, Prop::ImmediateMoves).IsTrue()) ReportMove(nw);
}

void OnMinMaxInfo(NativeWindow& nw, MINMAXINFO* mm) {
  Window& w = *nw.model;
  int minW = PxX(nw, ModelToDu(nw, w.Get(0, Prop::MinWidth), true));
  int minH = PxY(nw, ModelToDu(nw, w.Get(0, Prop::MinHeight), false));
  if (minW <= 0 && minH <= 0) return;
  RECT r{0, 0, minW, minH};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(nw.hwnd, GWL_STYLE)),
                     nw.kind != WindowKind::MdiChild && GetMenu(nw.hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongPtrW(nw.hwnd, GWL_EXSTYLE)));
  if (minW > 0) mm->ptMinTrackSize.x = std::max<LONG>(mm->ptMinTrackSize.x, r.right - r.left);
  if (minH > 0) mm->ptMinTrackSize.y = std::max<LONG>(mm->ptMinTrackSize.y, r.bottom - r.top);
}

void OnDpiChanged(NativeWindow& nw, int dpi, const RECT* suggested) {
  const WindowDecl& decl = nw.model->Declaration();
  nw.dpi = dpi;
  nw.units = MeasureUnits(decl.fontName, decl.fontSize, dpi);
  HFONT old = nw.font;
  nw.font = MakeFont(decl.fontName, decl.fontSize, FW_NORMAL, dpi);
  {
    ApplyingScope quiet;
    SetWindowPos(nw.hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    RelayoutAll(nw);
  }
  if (old) DeleteObject(old);
}

// Messages of a window whose model is open. True when handled (result in `result`).
bool Handle(NativeWindow& nw, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  Window& w = *nw.model;
  result = 0;
  if (RowDragMessage(nw, msg, wp, lp)) return true;
  switch (msg) {
    case WM_ACTIVATE: {
      if (nw.kind == WindowKind::MdiChild && MdiClientHandle()) return false;
      // A window of the same thread opening over this one is no loss of the focus: this window
      // takes no events until that one has closed, and then it gains the focus again.
      NativeWindow* other = NativeOfHandle(reinterpret_cast<HWND>(lp));
      const bool sameThread = other && other->thread == nw.thread && other != &nw;
      if (LOWORD(wp) == WA_INACTIVE && sameThread) nw.nativeActive = false;
      else OnActivated(nw, LOWORD(wp) != WA_INACTIVE);
      if (nw.kind == WindowKind::Frame) return false;  // the focus goes to the active MDI child
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
        SetNativeFocus(nw, w.Focus());
        return true;
      }
      return false;
    }
    case WM_MDIACTIVATE:
      if (reinterpret_cast<HWND>(lp) == hwnd) OnActivated(nw, true);
      else if (reinterpret_cast<HWND>(wp) == hwnd) OnActivated(nw, false);
      return false;
    case WM_SETFOCUS:
      if (nw.kind == WindowKind::Frame) return false;  // the MDI client takes it
      result = DefaultProc(hwnd, msg, wp, lp);
      SetNativeFocus(nw, w.Focus());
      return true;
    case WM_CLOSE:
      if (!Quiet()) w.InputClose();
      return true;
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_MINIMIZE: w.InputIconize(); return true;
        case SC_MAXIMIZE: w.InputMaximize(); return true;
        case SC_RESTORE:
          if (!IsIconic(hwnd) && !IsZoomed(hwnd)) return false;
          w.InputRestore();
          return true;
        case SC_CLOSE: w.InputClose(); return true;
        default: return false;
      }
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The scroll bar of a page-loaded list; else the window's own scroll bars (a spin's arrows
      // notify otherwise).
      if (lp != 0) return msg == WM_VSCROLL && ListBarScrolled(nw, reinterpret_cast<HWND>(lp), LOWORD(wp), HIWORD(wp));
      OnWindowScroll(nw, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wp));
      return true;
    case WM_SHOWWINDOW:
      // Windows of other threads inside a frame that comes on the screen (the lists in the MDI
      // client) may have painted while it was hidden, and Wine does not always draw them again:
      // once the showing is over, the frame draws itself and everything inside it again.
      if (wp && nw.kind == WindowKind::Frame) PostMessageW(hwnd, MsgRedrawTree, 0, 0);
      return false;
    case MsgRedrawTree:
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      return true;
    case WM_SIZE:
      OnSize(nw, wp);
      if (!Quiet()) UpdateScrollBars(nw);
      return nw.kind == WindowKind::Frame;  // the frame lays out its client itself
    case WM_MOVE:
      OnMove(nw);
      return false;
    case WM_ENTERSIZEMOVE:
      nw.inSizeMove = true;
      return false;
    case WM_EXITSIZEMOVE:
      nw.inSizeMove = false;
      if (!Quiet() && !IsIconic(hwnd) && !IsZoomed(hwnd)) {
        ReportMove(nw);
        ReportSize(nw);
      }
      return false;
    case WM_GETMINMAXINFO:
      result = DefaultProc(hwnd, msg, wp, lp);
      OnMinMaxInfo(nw, reinterpret_cast<MINMAXINFO*>(lp));
      return true;
    case WM_COMMAND:
      return OnCommand(nw, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (TipNotify(nw, hdr)) return true;
      return OnNotify(nw, hdr, result);
    }
    case WM_DRAWITEM:
      if (!OnDrawItem(nw, reinterpret_cast<DRAWITEMSTRUCT*>(lp))) return false;
      result = TRUE;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (HBRUSH b = OnControlColour(nw, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
        result = reinterpret_cast<LRESULT>(b);
        return true;
      }
      return false;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
      // The sheets paint their pages anew in the new colours.
      for (auto& [c, nc] : nw.controls)
        if (nc.kind == ControlKind::Sheet) SheetRelease(nc);
      return false;
    case WM_MENUSELECT:
      MenuSelect(nw, LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(lp));
      return false;
    case WM_EXITMENULOOP:
      MenuClosed(nw);
      return false;
    case WM_SETCURSOR:
      if (ThreadBusy() > 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
      }
      return false;
    case WM_MOUSEWHEEL:
      // The loop hands the wheel to the window first (a desktop class may take it); what the
      // window leaves goes back to the control it was meant for.
      if (HWND source = std::exchange(WheelSource(), nullptr); source && source != hwnd && IsWindow(source)) {
        result = SendMessageW(source, WM_MOUSEWHEEL, wp, lp);
        return true;
      }
      return false;
    case WM_DPICHANGED:
      OnDpiChanged(nw, HIWORD(wp), reinterpret_cast<const RECT*>(lp));
      return true;
    case MsgFrameKey:
      // A shortcut pressed in a window of another thread, for the frame's menu.
      w.InputKey(static_cast<int>(wp));
      return true;
    case MsgFrameMenu:
      OpenMenuByKey(nw, static_cast<wchar_t>(wp));
      return true;
    case MsgStatusText: {
      std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lp));
      if (!text) StatusApply(nw, 1);
      else if (nw.status) SendMessageW(nw.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text->c_str()));
      return true;
    }
    case MsgFixFocus:
      HandleFixFocus(nw);
      return true;
    case MsgDialogShown:
      if (HWND frame = GetAncestor(hwnd, GA_ROOT); frame && frame != hwnd) {
        EnableWindow(frame, TRUE);
        EnableWindow(hwnd, FALSE);
      }
      return true;
    case MsgRebuildSheet: {
      auto it = nw.controls.find(static_cast<Control>(wp));
      if (it != nw.controls.end() && it->second.kind == ControlKind::Sheet) {
        SheetRebuild(nw, it->second);
        RefreshStates(nw);
      }
      return true;
    }
    default: return false;
  }
}

LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  NativeWindow* nw = NativeOfHandle(hwnd);
  if (msg == WM_NCCREATE && !nw) {
    nw = Creating();
    if (nw && !nw->hwnd) {
      nw->hwnd = hwnd;
      SetPropW(hwnd, PropName(), nw);
    }
  }
  if (msg == WM_NCDESTROY) {
    LRESULT r = DefaultProc(hwnd, msg, wp, lp);
    RemovePropW(hwnd, PropName());
    if (FrameHandle() == hwnd) SetFrame(nullptr, nullptr);
    if (nw) nw->hwnd = nullptr;
    return r;
  }
  if (msg == MsgWithdraw) {
    EndThreadDialogs();
    return 0;
  }
  if (msg == MsgStatusText && (!nw || !nw->model)) {
    delete reinterpret_cast<std::wstring*>(lp);
    return 0;
  }
  LRESULT result = 0;
  if (nw && nw->model && nw->hwnd == hwnd && Handle(*nw, hwnd, msg, wp, lp, result)) return result;
  return DefaultProc(hwnd, msg, wp, lp);
}

ATOM Register(const wchar_t* name, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = RuntimeModule();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  ATOM a = RegisterClassExW(&wc);
  if (!a) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    a = static_cast<ATOM>(GetClassInfoExW(RuntimeModule(), name, &existing));
  }
  return a;
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return Dispatch(hwnd, msg, wp, lp); }

const wchar_t* FrameClass() { return L"OrvalisFrame"; }
const wchar_t* ChildClass() { return L"OrvalisChild"; }
const wchar_t* PopupClass() { return L"OrvalisWindow"; }

void RegisterClasses() {
  static const bool done = [] {
    frameAtom = Register(FrameClass(), 0);
    childAtom = Register(ChildClass(), CS_DBLCLKS);
    popupAtom = Register(PopupClass(), CS_DBLCLKS);
    RegisterDrawnClasses();
    return true;
  }();
  (void)done;
}

}  // namespace rt::win32
