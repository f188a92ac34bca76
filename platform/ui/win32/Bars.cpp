// The toolbar (its buttons with icons and tips) and the status bar (its zones) of a window, and
// the tooltips of the window's controls (several lines where the text has line breaks).
#include <algorithm>

#include "platform/ui/win32/ModelAccess.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

// The first toolbar in the window's control list, or 0 when it has none; a second toolbar would be
// ignored.
Control ToolbarControl(const Window& w) {
  for (Control c : w.Controls())
    if (w.KindOf(c) == ControlKind::Toolbar) return c;
  return 0;
}

// Used both when buttons are built and when their state is refreshed, so the two agree. The result
// replaces the button's whole state, which is why both flags are worked out afresh.
BYTE ButtonState(const Window& w, Control c) {
  BYTE s = 0;
  if (w.IsEnabled(c)) s |= TBSTATE_ENABLED;
  if (w.Get(c, Prop::Hide).IsTrue()) s |= TBSTATE_HIDDEN;
  return s;
}

// In pixels at 96 dpi; at 144 dpi tips may be 400 * 144 / 96 = 600 pixels wide. Setting a maximum
// width is also what makes a tooltip control honour line breaks.
constexpr int TipWidth = 400;

// The text a tooltip shows now.
std::wstring TipText(HWND tip) {
  // The length leaves out the closing null, so the buffer has one character more. WM_GETTEXT
  // returns the count it copied without the null, and the resize cuts the text to that.
  const int length = static_cast<int>(SendMessageW(tip, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(SendMessageW(tip, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// How many pixels the longest line of a tip is drawn wider than the font's measure says.
int TipShortfall(HWND tip, const std::wstring& text) {
  HDC dc = GetDC(tip);
  // A fresh device context has the system font selected, so the tip's own font must be selected
  // before measuring, and the old one put back before the context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0)));
  int shortfall = 0;
  // Takes the text line by line, dropping the carriage return of a CR LF pair. If one line
  // measures 100 and is drawn 103 wide, and another 60 and 61, the result is 3. It starts from 0,
  // so a tip is not made narrower.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    SIZE measured{};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &measured);
    shortfall = std::max<int>(shortfall, DrawnWidth(dc, line) - measured.cx);
    start = end + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  return shortfall;
}

// What a tooltip was last widened for: the same tip sized again at the width it was given keeps it.
struct TipWidening {
  std::wstring text;
  // The width after widening, not the one the tip asked for.
  int width = 0;
};

// A tooltip sizes itself by the font's measure of its text, and under Wine the text is drawn a
// few pixels wider: the last letters were cut. Whenever it sizes itself, it takes the width its
// text is drawn in.
LRESULT CALLBACK TipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* last = reinterpret_cast<TipWidening*>(data);
  if (message == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
    // With SWP_NOSIZE the width in the structure has no meaning and is left alone.
    if (!(pos->flags & SWP_NOSIZE) && pos->cx > 0) {
      std::wstring text = TipText(tip);
      // Without this check a tip would grow each time it is positioned. A tip that asks for 120
      // and falls 4 short gets 124; when 124 comes back with the same text it passes unchanged,
      // while a new text or a fresh 120 is widened again.
      if (text != last->text || pos->cx != last->width) {
        pos->cx += TipShortfall(tip, text);
        last->text = std::move(text);
        last->width = pos->cx;
      }
    }
  } else if (message == WM_NCDESTROY) {
    // The last message a window gets, so the record can be freed here. The message still goes on
    // to the default handling below, which does not use the record.
    RemoveWindowSubclass(tip, TipProc, 0);
    delete last;
  }
  return DefSubclassProc(tip, message, wParam, lParam);
}

// Once the subclass is installed, the record belongs to it and TipProc frees it when the tip is
// destroyed. If installing fails, no one else would free it, so it is deleted here.
void SizeTipsByTheirDrawing(HWND tip) {
  if (!tip) return;
  auto* last = new TipWidening;
  if (!SetWindowSubclass(tip, TipProc, 0, reinterpret_cast<DWORD_PTR>(last))) delete last;
}

}  // namespace

// Brings the native toolbar in line with the model: creates it when needed, empties it and adds
// the buttons again from the toolbar's entries. When the model has no toolbar any more, the native
// one is destroyed and the window laid out again. On the other paths the layout is left to the
// caller.
void BuildToolbar(NativeWindow& nw) {
  if (!nw.model || !nw.hwnd) return;
  const Window& w = *nw.model;
  Control bar = ToolbarControl(w);
  if (!bar) {
    if (nw.toolbar) {
      DestroyWindow(nw.toolbar);
      nw.toolbar = nullptr;
      RelayoutAll(nw);
    }
    return;
  }
  ApplyingScope quiet;
  if (!nw.toolbar) {
    nw.toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | CCS_TOP,
                                 0, 0, 0, 0, nw.hwnd, nullptr, RuntimeModule(), nullptr);
    if (!nw.toolbar) return;
    // The toolbar must know the size of the button structure before buttons are added.
    SendMessageW(nw.toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // With TBSTYLE_LIST this keeps text off the buttons unless they carry BTNS_SHOWTEXT, so
    // buttons with a picture show just the picture.
    SendMessageW(nw.toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    SendMessageW(nw.toolbar, WM_SETFONT, reinterpret_cast<WPARAM>(nw.font), FALSE);
    if (HWND tips = reinterpret_cast<HWND>(SendMessageW(nw.toolbar, TB_GETTOOLTIPS, 0, 0)))
{
      SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, MulDiv(TipWidth, nw.dpi, 96));
      SizeTipsByTheirDrawing(tips);
    }
  }
  while (SendMessageW(nw.toolbar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(nw.toolbar, TB_DELETEBUTTON, 0, 0);
  const int size = MulDiv(16, nw.dpi, 96);
  HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 16, 4);
  std::vector<TBBUTTON> buttons;
  std::vector<std::wstring> texts;
  texts.reserve(64);
  for (const MenuEntry& e : EntriesOf(w, bar)) {
    TBBUTTON b{};
    if (e.number == 0 || w.Get(e.number, Prop::Text).ToText() == "-") {
      // For a separator this field is its width in pixels, not an image index.
      b.iBitmap = 8;
      b.fsStyle = BTNS_SEP;
      buttons.push_back(b);
      continue;
    }
    auto it = nw.controls.find(e.number);
    // Without a native record there is no command id to give the button, so the entry is left out.
    if (it == nw.controls.end()) continue;
    b.idCommand = it->second.id;
    b.fsState = ButtonState(w, e.number);
    b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    b.iBitmap = I_IMAGENONE;
    std::string icon = w.Get(e.number, Prop::Icon).ToText();
    if (HICON h = icon.empty() ? nullptr : LoadIconFile(icon, size)) {
      b.iBitmap = ImageList_AddIcon(images, h);
      // The image list keeps its own copy of the icon, so this handle is ours to destroy.
      DestroyIcon(h);
    }
    if (b.iBitmap == I_IMAGENONE) {
      // A button without its picture shows its text (or the first line of its tip).
      std::string text = w.Get(e.number, Prop::Text).ToText();
      // A tip of "Save", CR LF and a second line gives "Save"; a tip without a carriage return is
      // used whole.
      if (text.empty()) text = w.Get(e.number, Prop::Tip).ToText().substr(0, w.Get(e.number, Prop::Tip).ToText().find('\r'));
      texts.push_back(WithoutAmpersands(text));
      b.iString = reinterpret_cast<INT_PTR>(texts.back().c_str());
      b.fsStyle |= BTNS_SHOWTEXT;
    }
    buttons.push_back(b);
  }
  // The new list is set before the old one is destroyed, so the toolbar does not point at a freed
  // list in between. The control hands back the list it had but does not free it.
  HIMAGELIST old = reinterpret_cast<HIMAGELIST>(SendMessageW(nw.toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
  if (old && old != images) ImageList_Destroy(old);
  // After the toolbar was destroyed and created anew, the new control hands back no list, and the
  // one kept from the earlier toolbar is freed here.
  if (nw.toolbarImages && nw.toolbarImages != old) ImageList_Destroy(nw.toolbarImages);
  nw.toolbarImages = images;
  if (!buttons.empty()) SendMessageW(nw.toolbar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  SendMessageW(nw.toolbar, TB_AUTOSIZE, 0, 0);
  ShowWindow(nw.toolbar, w.Get(bar, Prop::Hide).IsTrue() ? SW_HIDE : SW_SHOWNA);
}

// Carries one property change to the native toolbar by the cheapest way that is enough: state
// changes are sent to the existing buttons, while a new icon, text or kind needs a rebuild.
// Control 0 stands for the window itself and refreshes the states of the buttons. If there is no
// native toolbar yet, a change to a control tries to build one.
void ToolbarApply(NativeWindow& nw, Control c, Prop p) {
  if (!nw.toolbar || !nw.model) {
    if (c != 0 && nw.model && nw.hwnd) {
      BuildToolbar(nw);
      RelayoutAll(nw);
    }
    return;
  }
  const Window& w = *nw.model;
  if (c == 0 || p == Prop::Disable || p == Prop::Hide) {
    Control bar = ToolbarControl(w);
    // Showing or hiding the bar itself changes the room left for the controls, so the window is
    // laid out again.
    if (c == bar && p == Prop::Hide) {
      ShowWindow(nw.toolbar, w.Get(bar, Prop::Hide).IsTrue() ? SW_HIDE : SW_SHOWNA);
      RelayoutAll(nw);
      return;
    }
    for (const MenuEntry& e : EntriesOf(w, bar)) {
      auto it = nw.controls.find(e.number);
      if (e.number == 0 || it == nw.controls.end()) continue;
      SendMessageW(nw.toolbar, TB_SETSTATE, static_cast<WPARAM>(it->second.id), MAKELPARAM(ButtonState(w, e.number), 0));
    }
    return;
  }
  if (p == Prop::Icon || p == Prop::Text || p == Prop::Kind) {
    BuildToolbar(nw);
    RelayoutAll(nw);
  }
}

// Does nothing when the window declares no zones or already has its bar. The parts must be laid
// out before the texts are set, because a text is addressed to a part by its index.
void BuildStatusBar(NativeWindow& nw) {
  if (!nw.model || nw.model->Declaration().statusZones.empty() || nw.status) return;
  const WindowDecl& decl = nw.model->Declaration();
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (decl.isResizable || nw.kind == WindowKind::Frame) style |= SBARS_SIZEGRIP;
  nw.status = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, style, 0, 0, 0, 0, nw.hwnd, nullptr, RuntimeModule(), nullptr);
  SendMessageW(nw.status, WM_SETFONT, reinterpret_cast<WPARAM>(nw.font), FALSE);
  LayoutStatusBar(nw);
  for (std::size_t i = 1; i <= decl.statusZones.size(); ++i) StatusApply(nw, static_cast<int>(i));
}

// A positive zone is a width in dialog units; the others share what remains equally. In a client
// area 500 pixels wide, zones of 100 pixels, 0 and 0 give a share of (500 - 100) / 2 = 200 and
// right edges at 100, 300 and 500. If the fixed zones already fill the width, the share is 0.
void LayoutStatusBar(NativeWindow& nw) {
  if (!nw.status || !nw.model) return;
  const std::vector<int>& zones = nw.model->Declaration().statusZones;
  RECT r;
  GetClientRect(nw.hwnd, &r);
  int fixed = 0, flexible = 0;
  for (int z : zones) {
    if (z > 0) fixed += PxX(nw, z);
    else ++flexible;
  }
  int share = flexible ? std::max(0, static_cast<int>(r.right) - fixed) / flexible : 0;
  std::vector<int> edges;
  int x = 0;
  for (int z : zones) {
    // The status bar wants the right edge of each part, not its width, so the widths are summed
    // up.
    x += z > 0 ? PxX(nw, z) : share;
    edges.push_back(x);
  }
  if (!edges.empty() && flexible == 0) edges.back() = -1;  // the last zone takes what is left
  if (!edges.empty()) SendMessageW(nw.status, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusApply(NativeWindow& nw, int zone) {
  if (!nw.status || !nw.model || zone < 1 || zone > static_cast<int>(nw.model->Declaration().statusZones.size())) return;
  std::wstring text = Wide(nw.model->Get(0, Prop::StatusText, zone).ToText());
  // Zones count from 1 in the model, parts from 0 in the control.
  SendMessageW(nw.status, SB_SETTEXTW, static_cast<WPARAM>(zone - 1), reinterpret_cast<LPARAM>(text.c_str()));
}

void CreateTooltips(NativeWindow& nw) {
  if (nw.tooltip || !nw.hwnd) return;
  // TTS_NOPREFIX keeps ampersands in a tip as they are written; TTS_ALWAYSTIP shows tips even
  // while the owner window is inactive.
  nw.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nw.hwnd, nullptr,
                               RuntimeModule(), nullptr);
  if (!nw.tooltip) return;
  SendMessageW(nw.tooltip, TTM_SETMAXTIPWIDTH, 0, MulDiv(TipWidth, nw.dpi, 96));
  SizeTipsByTheirDrawing(nw.tooltip);
}

// Registers the control's window as a tool. tipAdded is set only if the tooltip accepted it, so a
// failed attempt can be repeated by a later call.
void AddTip(NativeWindow& nw, NativeControl& nc) {
  if (!nw.tooltip || !nc.hwnd || nc.tipAdded) return;
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  // The id is a window handle rather than a rectangle's number, and the tooltip watches that
  // window's mouse messages itself, so no one has to relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = nw.hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(nc.hwnd);
  // The text is asked for when the tip is about to show and answered by TipNotify, so a changed
  // tip needs no update here.
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  nc.tipAdded = SendMessageW(nw.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

// The tooltip finds the tool by owner window and id, so both must be the values AddTip gave, and
// the control's handle must still be in nc.
void RemoveTip(NativeWindow& nw, NativeControl& nc) {
  if (!nw.tooltip || !nc.hwnd || !nc.tipAdded) return;
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = nw.hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(nc.hwnd);
  SendMessageW(nw.tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  nc.tipAdded = false;
}

// Supplies the text when a tooltip asks for it, for the window's controls and the toolbar's
// buttons alike. Returns false for other notifications and when no existing control belongs to the
// id, so the caller can treat them as not handled.
bool TipNotify(NativeWindow& nw, NMHDR* hdr) {
  if (hdr->code != TTN_GETDISPINFOW) return false;
  auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
  const Window& w = *nw.model;
  Control c = 0;
  // For a tool that is a window the id is its handle; for a toolbar button it is the command id,
  // which byId turns into the control number.
  if (di->uFlags & TTF_IDISHWND) {
    c = ControlNumberOf(reinterpret_cast<HWND>(hdr->idFrom));
  } else {
    auto it = nw.byId.find(static_cast<int>(hdr->idFrom));
    if (it != nw.byId.end()) c = it->second;
  }
  if (c == 0 || !w.Exists(c)) return false;
  std::string tip = w.Get(c, Prop::Tip).ToText();
  // A control without a tip shows its caption, less the ampersands that mark its access key. The
  // text is kept in nw because the tooltip reads the pointer after this function returns; the next
  // request overwrites it.
  nw.tipText = tip.empty() ? WithoutAmpersands(w.Get(c, Prop::Text).ToText()) : Wide(tip);
  di->lpszText = nw.tipText.data();
  di->szText[0] = L'\0';
  di->hinst = nullptr;
  return true;
}

}  // namespace rt::win32
