// The native controls: one per model control (tabs, menu items and toolbar buttons live inside
// their sheet, menu or toolbar). Their notifications become the model's input; the model's
// property changes are mirrored into them.
#include <algorithm>
#include <cstring>

#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/win32/ModelAccess.h"
#include "platform/ui/win32/Native.h"

#include <uxtheme.h>  // after the Windows headers

namespace rt::win32 {

namespace {

// True while the model's state is being written into the native controls. The notifications this
// sets off are echoes and not the user's input, so ControlProc, OnCommand and OnNotify ask here
// before they feed the model.
bool Quiet() { return Applying() > 0; }

// Decides which branch PlaceZ takes. The answer is stored in the control's entry at creation, so
// later siblings are stacked by it without asking the model again.
bool IsBackgroundKind(ControlKind k) {
  return k == ControlKind::Sheet || k == ControlKind::Group || k == ControlKind::Option ||
         k == ControlKind::Panel || k == ControlKind::Image;
}

// A control without a parent gives 0. Exists is asked before KindOf, so a parent that is gone is
// never asked for its kind.
bool InToolbar(const Window& w, Control c) {
  Control p = w.ParentOf(c);
  return p != 0 && w.Exists(p) && w.KindOf(p) == ControlKind::Toolbar;
}

// These parts get no window from CreateNativeControl, and ApplyControlProp sends their changes to
// the menu or toolbar code. A button counts by its parent: its kind is Button whether it lies in a
// toolbar or on the window.
bool IsMenuPart(const Window& w, Control c) {
  ControlKind k = w.KindOf(c);
  return k == ControlKind::Menu || k == ControlKind::Item || k == ControlKind::Toolbar || InToolbar(w, c);
}

// "@s30" allows 30 characters.
int PictureLimit(const std::string& picture) {
  // The result 0 means no limit: EM_SETLIMITTEXT takes 0 as the edit control's own maximum.
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 's' && picture[1] != 'S')) return 0;
  int n = 0;
  // Reads digits up to the first other character: "@s30" goes through 3 to 30, "@s12b" stops at
  // 12, and "@sx" stays 0.
  for (std::size_t i = 2; i < picture.size() && picture[i] >= '0' && picture[i] <= '9'; ++i) n = n * 10 + (picture[i] - '0');
  return n;
}

HWND FocusWindowOf(NativeControl& nc) { return nc.hwnd; }

// Puts a new control into the z-order: background controls (sheets, groups, panels, images) lie
// under every other control, later ones above earlier ones.
void PlaceZ(NativeWindow& nw, NativeControl& nc) {
  // Position and size are left alone, so the zeros passed below mean nothing; only the order
  // changes, and no window is activated.
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (!nc.background) {
    SetWindowPos(nc.hwnd, HWND_TOP, 0, 0, 0, 0, flags);
    // A spin's arrows lie with it, above a sheet it stands on.
    if (nc.buddy) SetWindowPos(nc.buddy, nc.hwnd, 0, 0, 0, 0, flags);
    return;
  }
  // Walks from the bottom of the z-order upwards, past the background controls, to the lowest one
  // in front. With B, A, sheet from top to bottom, a new group stops at A and goes in below it: B,
  // A, group, sheet.
  HWND first = GetWindow(nw.hwnd, GW_CHILD);
  HWND lowestFront = nullptr;
  for (HWND s = first ? GetWindow(first, GW_HWNDLAST) : nullptr; s; s = GetWindow(s, GW_HWNDPREV)) {
    // The new window is already among the children and must not be taken as its own neighbour.
    if (s == nc.hwnd) continue;
    // A child that is no control's main window, such as the arrows of a spin, counts as lying in
    // front.
    NativeControl* other = ControlOfHandle(nw, s);
    if (other && other->background) continue;
    lowestFront = s;
    break;
  }
  // With nothing in front there are background controls at most, and the top is the place above
  // the earlier ones.
  SetWindowPos(nc.hwnd, lowestFront ? lowestFront : HWND_TOP, 0, 0, 0, 0, flags);
}

LRESULT CALLBACK ControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);

// The NativeWindow's address travels as the subclass's reference data, so the object must stay
// where it is while the handle lives. Number 1 is the control's own window, 2 the entry inside a
// combo; ControlProc takes the subclass off under the same number.
void Subclass(NativeWindow& nw, HWND h, UINT_PTR id) {
  SetWindowSubclass(h, ControlProc, id, reinterpret_cast<DWORD_PTR>(&nw));
}

// Null means that the control has no font properties and FontOf falls back to the window's font.
// One property is enough for an own font: with only a size of 12 the name comes from the window's
// declaration and the weight is FW_NORMAL. The caller owns the handle.
HFONT OwnFont(NativeWindow& nw, Control c) {
  const Window& w = *nw.model;
  std::string name = w.Get(c, Prop::FontName).ToText();
  int size = static_cast<int>(w.Get(c, Prop::FontSize).ToInteger());
  int style = static_cast<int>(w.Get(c, Prop::FontStyle).ToInteger());
  if (name.empty() && size <= 0 && style <= 0) return nullptr;
  const WindowDecl& decl = w.Declaration();
  return MakeFont(name.empty() ? decl.fontName : name, size > 0 ? size : decl.fontSize, style > 0 ? style : FW_NORMAL,
                  nw.dpi);
}

void ApplyFont(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  // The control goes on using the old font until WM_SETFONT hands it the next one, so the old
  // handle is deleted last.
  HFONT old = nc.font;
  nc.font = OwnFont(nw, nc.number);
  SendMessageW(nc.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(nw, nc)), TRUE);
  if (nc.buddy) SendMessageW(nc.buddy, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(nw, nc)), TRUE);
  if (old) DeleteObject(old);
}

void ApplyText(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  const Window& w = *nw.model;
  std::string text = w.Get(nc.number, Prop::Text).ToText();
  // What these kinds show does not come from the window text: rows, tabs, pictures, shapes and
  // positions have functions of their own.
  switch (nc.kind) {
    case ControlKind::DropList:
    case ControlKind::List:
    case ControlKind::Sheet:
    case ControlKind::Image:
    case ControlKind::Progress:
    case ControlKind::Region:
    case ControlKind::Box:
    case ControlKind::Ellipse:
    case ControlKind::Line:
    case ControlKind::Panel: return;
    default: break;
  }
  // Text that the user typed is already in the control when the model's change is mirrored.
  // Writing it again would throw the caret to the start.
  if (WindowText(nc.hwnd) == text) return;
  SetWindowTextW(nc.hwnd, Wide(text).c_str());
  if (IsEditable(nc.kind)) {
    // Setting the text puts the caret at the start: put back the model's selection.
    int s = static_cast<int>(w.Get(nc.number, Prop::SelStart).ToInteger());
    int e = static_cast<int>(w.Get(nc.number, Prop::SelEnd).ToInteger());
    // The model counts bytes from 1 and includes the end; EM_SETSEL counts UTF-16 units from 0 and
    // leaves the end out. In "abcdef" a start of 2 and an end of 4 become 1 and 4, which selects
    // "bcd". An end before the start gives a bare caret.
    int from = Utf16Index(text, std::max(0, s - 1));
    int to = e >= s ? Utf16Index(text, e) : from;
    SendMessageW(nc.hwnd, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
  }
  if (nc.kind == ControlKind::Prompt || nc.kind == ControlKind::String) InvalidateRect(nc.hwnd, nullptr, TRUE);
}

void ApplySelection(NativeWindow& nw, NativeControl& nc) {
  // The echo count is up while SyncSelection copies the control's own selection into the model;
  // writing it back then would disturb what the user is doing.
  if (!nc.hwnd || nw.echo > 0 || !IsEditable(nc.kind) || nc.kind == ControlKind::Combo) return;
  const Window& w = *nw.model;
  std::string text = WindowText(nc.hwnd);
  int s = static_cast<int>(w.Get(nc.number, Prop::SelStart).ToInteger());
  int e = static_cast<int>(w.Get(nc.number, Prop::SelEnd).ToInteger());
  int from = Utf16Index(text, std::max(0, s - 1));
  int to = e >= s ? Utf16Index(text, e) : from;
  DWORD cs = 0, ce = 0;
  SendMessageW(nc.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&cs), reinterpret_cast<LPARAM>(&ce));
  // Both ends are compared first, so a selection that already stands is left untouched.
  if (static_cast<int>(cs) == from && static_cast<int>(ce) == to) return;
  SendMessageW(nc.hwnd, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
}

// The user moved the caret or selection of an entry: the model keeps it too.
void SyncSelection(NativeWindow& nw, NativeControl& nc) {
  Window& w = *nw.model;
  std::string text = w.Get(nc.number, Prop::Text).ToText();
  DWORD cs = 0, ce = 0;
  SendMessageW(nc.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&cs), reinterpret_cast<LPARAM>(&ce));
  // The reverse of ApplySelection: a caret at the very start gives start 1 and end 0, and units 1
  // to 4 of plain ASCII text give start 2 and end 4. An end of 0 stands for no selection.
  int s = Utf8Offset(text, static_cast<int>(cs)) + 1;
  int e = ce > cs ? Utf8Offset(text, static_cast<int>(ce)) : 0;
  if (s == w.Get(nc.number, Prop::SelStart).ToInteger() && e == w.Get(nc.number, Prop::SelEnd).ToInteger()) return;
  // Between the two calls the model holds the new start with the old end. The scope keeps
  // ApplySelection from putting that half-way state into the control.
  EchoScope echo(nw);
  w.Set(nc.number, Prop::SelStart, s);
  w.Set(nc.number, Prop::SelEnd, e);
}

void ApplyCheck(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  const Window& w = *nw.model;
  WPARAM state = BST_UNCHECKED;
  if (nc.kind == ControlKind::Check) {
    state = w.Get(nc.number, Prop::Value).IsTrue() ? BST_CHECKED : BST_UNCHECKED;
  } else if (nc.kind == ControlKind::Radio) {
    // A radio holds no state in the model. Its option's Choice counts the children from 1, so
    // Choice 2 checks the second child and 0 leaves them all unchecked.
    Control option = w.ParentOf(nc.number);
    int choice = static_cast<int>(w.Get(option, Prop::Choice).ToInteger());
    state = choice > 0 && w.Get(option, Prop::Child, choice).ToInteger() == nc.number ? BST_CHECKED : BST_UNCHECKED;
  } else {
    return;
  }
  // BM_SETCHECK makes ControlProc repaint the box, so it is sent only for a real change.
  if (static_cast<WPARAM>(SendMessageW(nc.hwnd, BM_GETCHECK, 0, 0)) != state) SendMessageW(nc.hwnd, BM_SETCHECK, state, 0);
}

// Goes over every radio of the option, not just the chosen one: they are created as
// BS_RADIOBUTTON, which does not clear its neighbours when one is checked.
void ApplyOptionChoice(NativeWindow& nw, Control option) {
  for (auto& [n, nc] : nw.controls)
    if (nc.kind == ControlKind::Radio && nw.model->ParentOf(n) == option) ApplyCheck(nw, nc);
}

void ApplyComboChoice(NativeWindow& nw, NativeControl& nc) {
  // The model counts rows from 1 and the combo box from 0. Choice 0 therefore becomes -1, which
  // clears the selection.
  int choice = static_cast<int>(nw.model->Get(nc.number, Prop::Choice).ToInteger());
  int current = static_cast<int>(SendMessageW(nc.hwnd, CB_GETCURSEL, 0, 0));
  if (current != choice - 1) SendMessageW(nc.hwnd, CB_SETCURSEL, static_cast<WPARAM>(choice - 1), 0);
  // CB_SETCURSEL replaces the text in a combo's entry by that of the row, so the model's text is
  // put back afterwards.
  if (nc.kind == ControlKind::Combo) ApplyText(nw, nc);
}

void ApplyButtonIcon(NativeWindow& nw, NativeControl& nc) {
  if (nc.kind != ControlKind::Button || !nc.hwnd) return;
  std::string file = nw.model->Get(nc.number, Prop::Icon).ToText();
  // The button does not own the image it is given. The old icon is kept until the new one, or
  // none, has taken its place, and is destroyed at the end.
  HICON old = nc.icon;
  nc.icon = nullptr;
  if (!file.empty()) {
    RECT r;
    GetClientRect(nc.hwnd, &r);
    // The shorter side decides: a client area of 120 by 40 takes the 32 pixel icon, one of 120 by
    // 24 the 16 pixel one. The button must have its size before this runs.
    int size = std::min(r.right, r.bottom) >= 40 ? 32 : 16;
    nc.icon = LoadIconFile(file, size);
  }
  LONG_PTR style = GetWindowLongPtrW(nc.hwnd, GWL_STYLE);
  bool textless = nw.model->Get(nc.number, Prop::Text).ToText().empty();
  // An owner-drawn button is painted through OnDrawItem and needs only the repaint below. For the
  // others BS_ICON shows the icon alone, so it is set only when there is no text; without it the
  // button shows icon and text together.
  if ((style & BS_TYPEMASK) != BS_OWNERDRAW) {
    LONG_PTR want = (nc.icon && textless) ? (style | BS_ICON) : (style & ~static_cast<LONG_PTR>(BS_ICON));
    if (want != style) SetWindowLongPtrW(nc.hwnd, GWL_STYLE, want);
    SendMessageW(nc.hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(nc.icon));
  }
  InvalidateRect(nc.hwnd, nullptr, TRUE);
  if (old) DestroyIcon(old);
}

void ApplyButtonStyle(NativeWindow& nw, NativeControl& nc) {
  if (nc.kind != ControlKind::Button || !nc.hwnd) return;
  const Window& w = *nw.model;
  LONG_PTR style = GetWindowLongPtrW(nc.hwnd, GWL_STYLE);
  LONG_PTR type = w.Get(nc.number, Prop::Flat).IsTrue()      ? BS_OWNERDRAW
                  : w.Get(nc.number, Prop::Default).IsTrue() ? BS_DEFPUSHBUTTON
                                                             : BS_PUSHBUTTON;
  // The button type is a number in the low style bits and not a set of flags, so it is compared
  // under its mask and cleared before another one is put in.
  if ((style & BS_TYPEMASK) == type) return;
  // A step into or out of owner drawing rewrites the style and repaints by hand; between a plain
  // and a default button BM_SETSTYLE does both.
  if (type == BS_OWNERDRAW || (style & BS_TYPEMASK) == BS_OWNERDRAW) {
    SetWindowLongPtrW(nc.hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | type);
    InvalidateRect(nc.hwnd, nullptr, TRUE);
  } else {
    SendMessageW(nc.hwnd, BM_SETSTYLE, static_cast<WPARAM>(type), TRUE);
  }
}

void ApplyProgress(NativeWindow& nw, NativeControl& nc, bool range) {
  const Window& w = *nw.model;
  // The range goes first, because the bar cuts a position to the range it has at that moment.
  if (range) {
    SendMessageW(nc.hwnd, PBM_SETRANGE32, static_cast<WPARAM>(w.Get(nc.number, Prop::RangeLow).ToInteger()),
                 static_cast<LPARAM>(w.Get(nc.number, Prop::RangeHigh).ToInteger()));
  }
  SendMessageW(nc.hwnd, PBM_SETPOS, static_cast<WPARAM>(w.Get(nc.number, Prop::Value).ToInteger()), 0);
}

// The brush belongs to the control's entry. No fill colour leaves it null, and OnControlColour
// then looks for another background.
void ApplyBrush(NativeWindow& nw, NativeControl& nc) {
  if (nc.brush) DeleteObject(nc.brush);
  nc.brush = nullptr;
  int fill = static_cast<int>(nw.model->Get(nc.number, Prop::Color, ColorFill).ToInteger());
  if (fill != ColorNone) nc.brush = CreateSolidBrush(ColourOf(fill, 0));
  if (nc.hwnd) InvalidateRect(nc.hwnd, nullptr, TRUE);
}

// The focus left a control that cannot hold it any more: it goes on to the next one.
void FixFocus(NativeWindow& nw) {
  Window& w = *nw.model;
  Control f = w.Focus();
  // The focus may have moved or become usable again since the message was posted; then nothing is
  // to be done.
  if (f == 0 || (w.IsVisible(f) && w.IsEnabled(f))) return;
  std::vector<Control> order = w.Controls();
  auto at = std::find(order.begin(), order.end(), f);
  std::size_t start = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
  // Starts behind the old control, wraps round and ends at the old one itself. With four controls
  // and the focus at index 2 the order is 3, 0, 1, 2. When none qualifies, the model's focus stays
  // as it is.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    Control c = order[(start + i) % order.size()];
    if (!CanHaveFocus(w.KindOf(c)) || w.Get(c, Prop::Skip).IsTrue() || !w.IsVisible(c) || !w.IsEnabled(c)) continue;
    w.InputFocus(c);
    return;
  }
}

void OnFocus(NativeWindow& nw, Control c) {
  Window& w = *nw.model;
  // When the model moved the focus itself it already names this control, and only the status
  // message remains to be shown.
  if (w.Focus() != c) w.InputFocus(c);
  std::string msg = w.Get(c, Prop::Msg).ToText();
  ShowStatusMessage(nw, msg);
}

// Returns 0 for a message that is no press. Shift and Ctrl come with the message, but Alt does not
// and is read from the keyboard state, where a negative value means held down.
int MouseCode(UINT msg, WPARAM wp) {
  int key = 0;
  switch (msg) {
    case WM_LBUTTONDOWN: key = MouseLeft; break;
    case WM_RBUTTONDOWN: key = MouseRight; break;
    case WM_MBUTTONDOWN: key = MouseCenter; break;
    case WM_LBUTTONDBLCLK: key = MouseLeft2; break;
    case WM_RBUTTONDBLCLK: key = MouseRight2; break;
    case WM_MBUTTONDBLCLK: key = MouseCenter2; break;
    default: return 0;
  }
  if (wp & MK_SHIFT) key |= ShiftKey;
  if (wp & MK_CONTROL) key |= CtrlKey;
  if (GetKeyState(VK_MENU) < 0) key |= AltKey;
  return key;
}

// Works in stages: the end of the window first, then painting, which must go on while the model is
// being mirrored, and last the user's input, which must not be taken then. What is not handled
// goes on to the control's own procedure.
LRESULT CALLBACK ControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  auto* nw = reinterpret_cast<NativeWindow*>(ref);
  // The last message a window gets. The subclass comes off here, before the model or the control
  // table is looked at.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(h, ControlProc, id);
    return DefSubclassProc(h, msg, wp, lp);
  }
  if (msg == WM_ERASEBKGND && nw->model) {
    // A frame lies around other controls and draws only its border and caption: what lies
    // inside it is painted here, as the window under it would.
    NativeControl* frame = ControlOfHandle(*nw, h);
    if (frame && (frame->kind == ControlKind::Group || frame->kind == ControlKind::Option)) {
      PaintBackdrop(h, reinterpret_cast<HDC>(wp));
      // A result other than 0 tells Windows that the background is done, so the button does not
      // erase it again.
      return 1;
    }
  }
  if (nw->model) {
    // Check boxes and radios are painted by the backend (PaintBox); what the button draws
    // straight away (a new state, the focus) is painted over once more.
    NativeControl* box = ControlOfHandle(*nw, h);
    if (box && (box->kind == ControlKind::Check || box->kind == ControlKind::Radio)) {
      switch (msg) {
        case WM_PAINT: {
          PAINTSTRUCT ps;
          HDC dc = BeginPaint(h, &ps);
          PaintBox(*nw, *box, dc);
          // Ends the paint that BeginPaint opened. The message does not go on to the button, which
          // would otherwise draw its own box over this one.
          EndPaint(h, &ps);
          return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_SETTEXT:
        case WM_UPDATEUISTATE:
        case BM_SETCHECK:
        // Only marks the box as stale. The message still goes on to the button below, and the
        // WM_PAINT that follows covers what the button drew.
        case BM_SETSTATE: InvalidateRect(h, nullptr, FALSE); break;
        default: break;
      }
    }
  }
  if (!nw->model || Quiet()) return DefSubclassProc(h, msg, wp, lp);
  Control c = ControlNumberOf(h);
  if (c == 0) c = ControlNumberOf(GetParent(h));  // the entry inside a combo
  auto it = nw->controls.find(c);
  if (it == nw->controls.end()) return DefSubclassProc(h, msg, wp, lp);
  NativeControl& nc = it->second;
  Window& w = *nw->model;
  switch (msg) {
    case WM_SETFOCUS: {
      // The control takes the focus first, so that code run by the model's focus change finds it
      // in place. The model and the quiet state are tested again afterwards, as other messages may
      // have run in between.
      LRESULT r = DefSubclassProc(h, msg, wp, lp);
      if (nw->model && !Quiet() && CanHaveFocus(nc.kind)) OnFocus(*nw, c);
      return r;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // The control scrolls what it shows by itself: the model has no event for it, but it is
      // the user's input all the same.
      w.InputNoted();
      break;
    case WM_KEYDOWN:
      w.InputNoted();
      // The arrow keys step a spin's value by one through the model. Returning here keeps the
      // entry from moving its caret as well.
      if (nc.kind == ControlKind::Spin && (wp == VK_UP || wp == VK_DOWN)) {
        w.InputScroll(c, wp == VK_UP ? 1 : -1);
        return 0;
      }
      // A key that an entry handles itself is still the thread's last key, with the character
      // it types (WM_CHAR below): type-ahead tells typing from moving the caret by it.
      if (IsEditable(nc.kind)) rt::detail::RecordKey(KeyCodeOf(static_cast<UINT>(wp)), 0);
      break;
    case WM_CHAR:
      if (IsEditable(nc.kind)) {
        // A character that types something is typing whatever keys made it (AltGr included); a
        // control character keeps the key that made it (Ctrl+C), Backspace its own.
        const auto ch = static_cast<wchar_t>(wp);
        // Starts from the key that WM_KEYDOWN recorded, which is what a control character other
        // than Backspace keeps.
        int code = rt::KeyCode();
        if (ch == L'\b') {
          code = KeyCodeOf(VK_BACK);
        } else if (ch >= 0x20) {
          // The low byte is the key that types the character in the current layout, and -1 means
          // that no key does, which leaves 0. The high byte, with the modifiers the layout asks
          // for, is dropped; Shift is added only when it is really held.
          const SHORT vk = VkKeyScanW(ch);
          code = (vk == -1 ? 0 : LOBYTE(vk)) | (GetKeyState(VK_SHIFT) < 0 ? ShiftKey : 0);
        }
        rt::detail::RecordKey(code, static_cast<int>(ch));
      }
      break;
    case WM_KEYUP:
    case WM_LBUTTONUP: {
      // The entry handles the release first, so SyncSelection reads the caret and selection as
      // they stand afterwards.
      LRESULT r = DefSubclassProc(h, msg, wp, lp);
      if (nw->model && IsEditable(nc.kind) && nc.kind != ControlKind::Combo) SyncSelection(*nw, nc);
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      w.InputNoted();
      // The code with its modifiers is looked up twice, for this control and for number 0, so an
      // alert can be set without naming a control.
      int code = MouseCode(msg, wp);
      if (w.IsAlerted(c, code) || w.IsAlerted(0, code)) {
        // The focus moves before the alert is reported, so its handler finds the clicked control
        // focused. The change of focus can itself run handlers, hence the test of the model right
        // after it.
        if (CanHaveFocus(nc.kind) && w.Focus() != c) {
          SetFocus(nc.hwnd);
          if (!nw->model) return 0;
        }
        w.InputKey(code);
        // The alert takes the click; only the left button still does the control's own work.
        if (msg != WM_LBUTTONDOWN) return 0;
      }
      break;
    }
    case WM_MOUSEMOVE:
      // Only the first move over a flat button gets here. TrackMouseEvent announces a single
      // leave, so it is asked for again each time the pointer comes in; WM_MOUSELEAVE clears the
      // mark.
      if (nc.kind == ControlKind::Button && !nc.hot && w.Get(c, Prop::Flat).IsTrue()) {
        nc.hot = true;
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
        TrackMouseEvent(&t);
        InvalidateRect(h, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      if (nc.hot) {
        nc.hot = false;
        InvalidateRect(h, nullptr, FALSE);
      }
      break;
    default: break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// The window is made without a size, which PlaceControl gives it later. The number passed in the
// menu argument is the child's identifier: it comes back with WM_COMMAND, where OnCommand looks it
// up in byId.
HWND CreateChild(NativeWindow& nw, NativeControl& nc, DWORD ex, const wchar_t* cls, const std::wstring& text,
                 DWORD style) {
  return CreateWindowExW(ex, cls, text.c_str(), style, 0, 0, 0, 0, nw.hwnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(nc.id)), RuntimeModule(), nullptr);
}

}  // namespace

bool IsEditable(ControlKind k) {
  return k == ControlKind::Entry || k == ControlKind::Text || k == ControlKind::Spin || k == ControlKind::Combo;
}

HFONT FontOf(const NativeWindow& nw, const NativeControl& nc) { return nc.font ? nc.font : nw.font; }

// The number on the handle is not enough: the entry must hold this very window. Thus the entry
// inside a combo is not taken for the combo; callers that want that ask again with its parent.
NativeControl* ControlOfHandle(NativeWindow& nw, HWND hwnd) {
  Control c = ControlNumberOf(hwnd);
  if (c == 0) return nullptr;
  auto it = nw.controls.find(c);
  return it == nw.controls.end() || it->second.hwnd != hwnd ? nullptr : &it->second;
}

// Plain colours are laid out as 0x00BBGGRR, so 0x00FF0000 is blue. The value 0x8000000F is a
// system colour instead: index 15, the button face.
COLORREF ColourOf(int colour, COLORREF fallback) {
  if (colour == ColorNone) return fallback;
  // A system colour carries its index with the high bit set.
  if (static_cast<unsigned>(colour) & 0x80000000u) return GetSysColor(colour & 0xFF);
  return static_cast<COLORREF>(colour & 0xFFFFFF);
}

void CreateNativeControl(NativeWindow& nw, Control c) {
  Window& w = *nw.model;
  // A second call for the same control changes nothing, so callers need not keep track of what was
  // made.
  if (c == 0 || nw.controls.count(c) || !w.Exists(c)) return;
  NativeControl nc;
  nc.number = c;
  nc.kind = w.KindOf(c);
  nc.background = IsBackgroundKind(nc.kind);
  // These get an entry without a window. It is still needed, for property changes find their
  // target in it.
  if (IsMenuPart(w, c) || nc.kind == ControlKind::Tab) {
    // Menus, items and toolbar buttons get command numbers; tabs live in their sheet.
    if (nc.kind != ControlKind::Tab && nc.kind != ControlKind::Toolbar) {
      nc.id = nw.nextId++;
      nw.byId[nc.id] = c;
    }
    nw.controls[c] = std::move(nc);
    return;
  }
  nc.id = nw.nextId++;
  std::wstring text = Wide(w.Get(c, Prop::Text).ToText());
  // WS_VISIBLE is left out: RefreshStates shows a control once the model says it is visible.
  // WS_CLIPSIBLINGS keeps a sheet or frame from painting over the controls that lie above it.
  const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
  const bool readOnly = w.Get(c, Prop::ReadOnly).IsTrue();
  switch (nc.kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
      nc.hwnd = CreateChild(nw, nc, 0, LabelClass(), text, child);
      break;
    case ControlKind::Entry: {
      DWORD s = child | ES_AUTOHSCROLL | WS_TABSTOP;
      if (w.Get(c, Prop::Password).IsTrue()) s |= ES_PASSWORD;
      if (readOnly) s |= ES_READONLY;
      // Created empty: the text is written by ApplyAllControlProps, after the length limit.
      nc.hwnd = CreateChild(nw, nc, WS_EX_CLIENTEDGE, WC_EDITW, L"", s);
      if (w.Get(c, Prop::Password).IsTrue()) SendMessageW(nc.hwnd, EM_SETPASSWORDCHAR, L'*', 0);
      break;
    }
    case ControlKind::Text: {
      // ES_WANTRETURN lets Enter begin a new line where dialog key handling would otherwise press
      // the default button.
      DWORD s = child | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP;
      if (readOnly) s |= ES_READONLY;
      nc.hwnd = CreateChild(nw, nc, WS_EX_CLIENTEDGE, WC_EDITW, L"", s);
      break;
    }
    case ControlKind::Spin: {
      DWORD s = child | ES_AUTOHSCROLL | WS_TABSTOP;
      if (readOnly) s |= ES_READONLY;
      nc.hwnd = CreateChild(nw, nc, WS_EX_CLIENTEDGE, WC_EDITW, L"", s);
      // The arrows are not tied to the entry by any buddy style, so they never write into it.
      // Their clicks arrive as UDN_DELTAPOS in OnNotify. The range set next matters only for its
      // direction, since by default the up arrow counts down.
      nc.buddy = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, child | UDS_HOTTRACK, 0, 0, 0, 0, nw.hwnd, nullptr,
                                 RuntimeModule(), nullptr);
      // Up is +1: the model steps the value, the arrows only ask.
      SendMessageW(nc.buddy, UDM_SETRANGE32, 0, 100);
      break;
    }
    case ControlKind::Button: {
      DWORD s = child | WS_TABSTOP | BS_PUSHBUTTON;
      if (w.Get(c, Prop::Flat).IsTrue()) s = child | WS_TABSTOP | BS_OWNERDRAW;
      else if (w.Get(c, Prop::Default).IsTrue()) s = child | WS_TABSTOP | BS_DEFPUSHBUTTON;
      nc.hwnd = CreateChild(nw, nc, 0, WC_BUTTONW, text, s);
      break;
    }
    case ControlKind::Check:
      // BS_CHECKBOX does not toggle itself on a click. OnCommand passes the click to the model,
      // and ApplyCheck shows the value that results; the radios below work the same way.
      nc.hwnd = CreateChild(nw, nc, 0, WC_BUTTONW, text, child | WS_TABSTOP | BS_CHECKBOX);
      break;
    case ControlKind::Radio:
      nc.hwnd = CreateChild(nw, nc, 0, WC_BUTTONW, text, child | WS_TABSTOP | BS_RADIOBUTTON);
      break;
    case ControlKind::Option:
      // An option shows a frame only when it has a caption; its radios are controls of their own.
      if (!text.empty()) nc.hwnd = CreateChild(nw, nc, 0, WC_BUTTONW, text, child | BS_GROUPBOX);
      break;
    case ControlKind::Group:
      nc.hwnd = CreateChild(nw, nc, 0, WC_BUTTONW, text, child | BS_GROUPBOX);
      break;
    case ControlKind::DropList:
      nc.hwnd = CreateChild(nw, nc, 0, WC_COMBOBOXW, L"", child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
      break;
    case ControlKind::Combo:
      nc.hwnd = CreateChild(nw, nc, 0, WC_COMBOBOXW, L"",
                            child | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP);
      break;
    case ControlKind::List:
      nc.hwnd = CreateList(nw, nc, child);
      break;
    case ControlKind::Sheet:
      nc.hwnd = CreateChild(nw, nc, 0, WC_TABCONTROLW, L"", child | TCS_FOCUSNEVER);
      // The page takes the window's face, as the prompts, check boxes and frames on it do (a
      // themed page is lighter, and every control on it would stand on a patch of its own).
      if (nc.hwnd) SetWindowTheme(nc.hwnd, L" ", L" ");
      break;
    case ControlKind::Box:
    case ControlKind::Ellipse:
    case ControlKind::Line:
    case ControlKind::Panel:
      nc.hwnd = CreateChild(nw, nc, 0, ShapeClass(), L"", child);
      break;
    case ControlKind::Image:
      nc.hwnd = CreateChild(nw, nc, 0, ImageClass(), L"", child);
      break;
    case ControlKind::Progress:
      nc.hwnd = CreateChild(nw, nc, 0, PROGRESS_CLASSW, L"", child);
      break;
    case ControlKind::Region:
      nc.hwnd = CreateChild(nw, nc, 0, RegionClass(), L"", child);
      break;
    default: break;
  }
  // From here on the entry in the table is used, as the local one has been moved from. A control
  // that got no window, such as an option without a caption, keeps its entry but no command number
  // in byId.
  auto [slot, added] = nw.controls.emplace(c, std::move(nc));
  NativeControl& made = slot->second;
  if (!made.hwnd) return;
  nw.byId[made.id] = c;
  // The mark goes on before the subclass, because ControlProc finds the control by the number on
  // the handle.
  MarkControl(made.hwnd, c);
  Subclass(nw, made.hwnd, 1);
  // Focus and typing go to the entry inside a combo and not to the combo itself, so that entry is
  // subclassed as well. ControlProc finds its control through the parent.
  if (made.kind == ControlKind::Combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(made.hwnd, &info) && info.hwndItem) Subclass(nw, info.hwndItem, 2);
  }
  if (made.kind == ControlKind::Prompt) SetWindowLongPtrW(made.hwnd, sizeof(LONG_PTR), 1);  // "&" marks a letter
  // The order is fixed once here; the later moves in PlaceControl leave it alone.
  PlaceZ(nw, made);
  ApplyAllControlProps(nw, made);
  if (made.kind == ControlKind::Sheet) SheetRebuild(nw, made);
}

void DestroyNativeControl(NativeWindow& nw, Control c) {
  auto it = nw.controls.find(c);
  if (it == nw.controls.end()) return;
  NativeControl& nc = it->second;
  // Destroying a window that has the focus sends focus messages to others. They must not reach the
  // model as the user's doing.
  ApplyingScope quiet;
  RemoveTip(nw, nc);
  // The windows go before the font, brush, icon and bitmap that they may still be using.
  if (nc.hwnd) DestroyWindow(nc.hwnd);
  if (nc.buddy) DestroyWindow(nc.buddy);
  if (nc.font) DeleteObject(nc.font);
  if (nc.brush) DeleteObject(nc.brush);
  if (nc.icon) DestroyIcon(nc.icon);
  if (nc.bitmap) DeleteObject(nc.bitmap);
  ListRelease(nc);
  SheetRelease(nc);
  nw.byId.erase(nc.id);
  // Copied because erasing the entry ends the life of nc. The menu bar and toolbar are rebuilt
  // only after that, so they no longer find the removed control.
  ControlKind kind = nc.kind;
  nw.controls.erase(it);
  if (kind == ControlKind::Menu || kind == ControlKind::Item) BuildMenuBar(nw);
  if (kind == ControlKind::Button || kind == ControlKind::Toolbar) BuildToolbar(nw);
}

namespace {

bool BoxBeside(const NativeControl& nc) { return nc.kind == ControlKind::Check || nc.kind == ControlKind::Radio; }

// The width a check box's or radio's box and text take on the screen: the text as it is drawn
// (under Wine a few pixels wider than the font's measure says).
int DrawnBoxWidth(NativeWindow& nw, NativeControl& nc) {
  // The ampersands are taken out before measuring, as they mark a letter and take no room on the
  // screen.
  std::wstring text = WithoutAmpersands(nw.model->Get(nc.number, Prop::Text).ToText());
  HDC dc = GetDC(nc.hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(nw, nc));
  const int width = DrawnWidth(dc, text);
  // The font must be out of the device context before that is released, since ApplyFont may delete
  // it later.
  SelectObject(dc, old);
  ReleaseDC(nc.hwnd, dc);
  // With a text of 80 pixels and a check mark of 15 this gives 80 + 2 + 15 + 6 = 103.
  return width + 2 + GetSystemMetrics(SM_CXMENUCHECK) + 6;
}

// The size a control without a declared size takes: its text's, and a check box's or radio's
// box beside it.
SIZE NaturalSize(NativeWindow& nw, NativeControl& nc) {
  std::wstring text = Wide(nw.model->Get(nc.number, Prop::Text).ToText());
  HDC dc = GetDC(nc.hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(nw, nc));
  RECT r{0, 0, 0, 0};
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | (nc.kind == ControlKind::Prompt ? 0 : DT_NOPREFIX);
  // An empty text would measure nothing; a blank keeps the height of one line.
  if (text.empty()) text = L" ";
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
  SelectObject(dc, old);
  ReleaseDC(nc.hwnd, dc);
  SIZE s{r.right + 2, r.bottom};
  // The measured width is replaced by that of box and text together; the height is the larger of
  // the text's and the check mark's.
  if (BoxBeside(nc)) {
    s.cx = DrawnBoxWidth(nw, nc);
    s.cy = std::max<LONG>(s.cy, GetSystemMetrics(SM_CYMENUCHECK));
  } else if (nc.kind == ControlKind::Button) {
    // Room for the button's edge: a text of 40 by 13 has become 42 by 13 above and ends as 58 by
    // 23.
    s.cx += 16;
    s.cy += 10;
  }
  return s;
}

}  // namespace

// The first switch settles the size and the second places the windows. It needs the control's font
// in place, because missing sizes are measured with it.
void PlaceControl(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  RECT r = ControlRect(nw, nc.number);
  int cw = r.right - r.left, ch = r.bottom - r.top;
  switch (nc.kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Button:
      // Width and height are filled in separately, so a declared width stays when only the height
      // is missing.
      if (cw <= 0 || ch <= 0) {
        SIZE natural = NaturalSize(nw, nc);
        if (cw <= 0) cw = natural.cx;
        if (ch <= 0) ch = natural.cy;
      } else if (BoxBeside(nc)) {
        // A text that its declared width would cut is given the width it is drawn in, as far as
        // the window reaches.
        RECT client{};
        GetClientRect(GetParent(nc.hwnd), &client);
        // The limit is never less than the declared width. At x 10 with width 60 and a drawn width
        // of 75, a client area 200 wide gives 75, while one 80 wide stops at 70.
        const int reach = std::max<int>(cw, client.right - r.left);
        cw = std::max(cw, std::min(DrawnBoxWidth(nw, nc), reach));
      }
      break;
    default: break;
  }
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  switch (nc.kind) {
    case ControlKind::Spin: {
      // With a scroll bar width of 17 the arrows take 19 of 100 pixels and the entry 81. In a spin
      // only 20 wide each gets half, so the entry never ends up with a negative width.
      int arrows = std::min(cw / 2, GetSystemMetrics(SM_CXVSCROLL) + 2);
      SetWindowPos(nc.hwnd, nullptr, r.left, r.top, cw - arrows, ch, flags);
      SetWindowPos(nc.buddy, nullptr, r.left + cw - arrows, r.top, arrows, ch, flags);
      return;
    }
    case ControlKind::List:
      if (nc.buddy) {
        // The model's scroll bar of a page-loaded list stands at its right edge.
        int bar = std::min(cw / 2, GetSystemMetrics(SM_CXVSCROLL));
        SetWindowPos(nc.hwnd, nullptr, r.left, r.top, cw - bar, ch, flags);
        SetWindowPos(nc.buddy, nullptr, r.left + cw - bar, r.top, bar, ch, flags);
        return;
      }
      SetWindowPos(nc.hwnd, nullptr, r.left, r.top, cw, ch, flags);
      return;
    case ControlKind::DropList:
    case ControlKind::Combo: {
      // The height given is the closed box's; the list drops below it.
      int item = static_cast<int>(SendMessageW(nc.hwnd, CB_GETITEMHEIGHT, 0, 0));
      // Windows takes the height of a combo box with its list dropped. This leaves room for ten
      // rows: 16 pixel rows add 164. The floor of 8 also covers a failed query, which gives -1.
      SetWindowPos(nc.hwnd, nullptr, r.left, r.top, cw, ch + 10 * std::max(item, 8) + 4, flags);
      return;
    }
    case ControlKind::Image:
      // Without a size of its own the image takes that of its picture, so the picture has to be
      // loaded before the window can be placed.
      if (!HasOwnSize(*nw.model, nc.number)) {
        if (!nc.bitmap) ImageReload(nw, nc);
        cw = nc.natural.cx;
        ch = nc.natural.cy;
      }
      SetWindowPos(nc.hwnd, nullptr, r.left, r.top, cw, ch, flags);
      // The bitmap is kept for one size, so it is made again when the control's size differs from
      // it.
      if (nc.bitmapSize.cx != cw || nc.bitmapSize.cy != ch) ImageReload(nw, nc);
      InvalidateRect(nc.hwnd, nullptr, TRUE);
      return;
    case ControlKind::Line: {
      // From the top-left corner to the bottom-right one; a negative width or height turns it.
      nc.lineRising = (cw < 0) != (ch < 0);
      // A line from (100, 50) with width -40 and height 20 becomes a window at (60, 50), 40 by 20,
      // and is marked as rising. The line width is the least extent, so a level line of height 0
      // still has room to be drawn.
      int width = std::max(1, static_cast<int>(nw.model->Get(nc.number, Prop::LineWidth).ToInteger()));
      RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
      SetWindowPos(nc.hwnd, nullptr, n.left, n.top, std::max<LONG>(n.right - n.left, width),
                   std::max<LONG>(n.bottom - n.top, width), flags);
      ShapeRegion(nw, nc);
      InvalidateRect(nc.hwnd, nullptr, TRUE);
      return;
    }
    default:
      SetWindowPos(nc.hwnd, nullptr, r.left, r.top, cw, ch, flags);
      if (nc.kind == ControlKind::Box || nc.kind == ControlKind::Ellipse) ShapeRegion(nw, nc);
      if (nc.kind == ControlKind::Prompt || nc.kind == ControlKind::String || nc.kind == ControlKind::Region ||
          (nc.kind == ControlKind::Button && nw.model->Get(nc.number, Prop::Flat).IsTrue()))
        InvalidateRect(nc.hwnd, nullptr, TRUE);
      return;
  }
}

// The order counts: PlaceControl measures with the font, and ApplyButtonIcon picks its icon by the
// size that PlaceControl gave.
void ApplyAllControlProps(NativeWindow& nw, NativeControl& nc) {
  ApplyingScope quiet;
  ApplyFont(nw, nc);
  ApplyBrush(nw, nc);
  PlaceControl(nw, nc);
  switch (nc.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
      SendMessageW(nc.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(PictureLimit(nw.model->Get(nc.number, Prop::Picture).ToText())), 0);
      ApplyText(nw, nc);
      break;
    case ControlKind::Button:
      ApplyButtonIcon(nw, nc);
      break;
    case ControlKind::Check:
    case ControlKind::Radio:
      ApplyCheck(nw, nc);
      break;
    case ControlKind::DropList:
    case ControlKind::Combo:
      ComboRowsChanged(nw, nc);
      break;
    case ControlKind::List:
      ListScrollBar(nw, nc);
      ListRowsChanged(nw, nc);
      break;
    case ControlKind::Progress:
      ApplyProgress(nw, nc, true);
      break;
    case ControlKind::Image:
      ImageReload(nw, nc);
      break;
    default: break;
  }
  if (!nw.model->Get(nc.number, Prop::Tip).ToText().empty()) AddTip(nw, nc);
}

void ApplyControlProp(NativeWindow& nw, NativeControl& nc, Prop p, int index) {
  Window& w = *nw.model;
  // Menu and toolbar parts have no window, so they are sorted out before the code that sends
  // messages to one.
  if (IsMenuPart(w, nc.number)) {
    if (InToolbar(w, nc.number) || nc.kind == ControlKind::Toolbar) ToolbarApply(nw, nc.number, p);
    else MenuApply(nw, nc.number, p);
    return;
  }
  ApplyingScope quiet;
  switch (p) {
    case Prop::Text:
      // A tab has no window either. Its caption, font and colour changes go to the sheet that
      // shows it.
      if (nc.kind == ControlKind::Tab) {
        if (NativeControl* sheet = SheetOfTab(nw, nc.number)) SheetRebuild(nw, *sheet);
      } else {
        ApplyText(nw, nc);
        // Whether a button has text decides between the icon alone and the icon beside the text,
        // so the icon is settled again.
        if (nc.kind == ControlKind::Button) ApplyButtonIcon(nw, nc);
      }
      break;
    case Prop::Picture:
      if (nc.hwnd && IsEditable(nc.kind) && nc.kind != ControlKind::Combo)
        SendMessageW(nc.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(PictureLimit(w.Get(nc.number, Prop::Picture).ToText())), 0);
      break;
    case Prop::Tip:
      if (!w.Get(nc.number, Prop::Tip).ToText().empty()) AddTip(nw, nc);
      break;
    case Prop::Icon: ApplyButtonIcon(nw, nc); break;
    case Prop::Xpos:
    case Prop::Ypos:
    case Prop::Width:
    case Prop::Height:
      if (nc.kind == ControlKind::Sheet || nc.kind == ControlKind::List || nc.hwnd) PlaceControl(nw, nc);
      break;
    case Prop::Hide:
    case Prop::Disable:
    case Prop::Wizard:
      if (nc.kind == ControlKind::Tab)
        if (NativeControl* sheet = SheetOfTab(nw, nc.number)) SheetRebuild(nw, *sheet);
      // All controls of the window are asked again, not just this one, since hiding or disabling a
      // tab or group can also change the controls on it.
      RefreshStates(nw);
      break;
    case Prop::Default:
    case Prop::Flat: ApplyButtonStyle(nw, nc); break;
    case Prop::Password:
      if (nc.kind == ControlKind::Entry && nc.hwnd) {
        SendMessageW(nc.hwnd, EM_SETPASSWORDCHAR, w.Get(nc.number, Prop::Password).IsTrue() ? L'*' : 0, 0);
        InvalidateRect(nc.hwnd, nullptr, TRUE);
      }
      break;
    case Prop::ReadOnly:
      if (nc.hwnd && IsEditable(nc.kind) && nc.kind != ControlKind::Combo)
        SendMessageW(nc.hwnd, EM_SETREADONLY, w.Get(nc.number, Prop::ReadOnly).IsTrue() ? TRUE : FALSE, 0);
      break;
    case Prop::FontName:
    case Prop::FontSize:
    case Prop::FontStyle:
      if (nc.kind == ControlKind::Tab) {
        if (NativeControl* sheet = SheetOfTab(nw, nc.number)) SheetApply(nw, *sheet, p);
      } else {
        ApplyFont(nw, nc);
        if (nc.kind == ControlKind::List) ListApply(nw, nc, p, index);
      }
      break;
    case Prop::FontColor:
    case Prop::Color:
      if (nc.kind == ControlKind::Tab) {
        if (NativeControl* sheet = SheetOfTab(nw, nc.number)) SheetApply(nw, *sheet, p);
      } else if (nc.kind == ControlKind::List) {
        ListApply(nw, nc, p, index);
      } else {
        ApplyBrush(nw, nc);
      }
      break;
    case Prop::Value:
    case Prop::UseValue:
      if (nc.kind == ControlKind::Check) ApplyCheck(nw, nc);
      else if (nc.kind == ControlKind::Progress) ApplyProgress(nw, nc, false);
      else if (nc.kind == ControlKind::Option) ApplyOptionChoice(nw, nc.number);
      else ApplyText(nw, nc);
      break;
    case Prop::Choice:
      switch (nc.kind) {
        case ControlKind::List: ListApply(nw, nc, p, index); break;
        case ControlKind::DropList:
        case ControlKind::Combo: ApplyComboChoice(nw, nc); break;
        case ControlKind::Sheet: SheetApply(nw, nc, p); break;
        case ControlKind::Option: ApplyOptionChoice(nw, nc.number); break;
        default: break;
      }
      break;
    case Prop::SelStart:
    case Prop::SelEnd: ApplySelection(nw, nc); break;
    case Prop::Thumb:
    case Prop::Immediate:
    case Prop::VScroll:
      if (nc.kind == ControlKind::List) ListApply(nw, nc, p, index);
      break;
    case Prop::RangeLow:
    case Prop::RangeHigh:
      // The position is sent again with the range, so a value that the old range had cut is shown
      // right.
      if (nc.kind == ControlKind::Progress) ApplyProgress(nw, nc, true);
      break;
    case Prop::LineWidth:
      if (nc.hwnd) {
        ShapeRegion(nw, nc);
        InvalidateRect(nc.hwnd, nullptr, TRUE);
      }
      break;
    case Prop::Image:
      nc.imageFile.clear();
      ImageReload(nw, nc);
      // An image without a size of its own takes the new picture's size, so it is placed after
      // loading.
      PlaceControl(nw, nc);
      break;
    default: break;
  }
}

void RefreshStates(NativeWindow& nw) {
  if (!nw.model) return;
  Window& w = *nw.model;
  ApplyingScope quiet;
  for (auto& [c, nc] : nw.controls) {
    // Entries without a window are skipped; menus and toolbar buttons get their states from the
    // two calls after the loop.
    if (!nc.hwnd) continue;
    bool visible = w.IsVisible(c);
    // A wizard's sheet hides only its own window with the tabs. The controls on its pages have
    // entries of their own and are judged by themselves.
    if (nc.kind == ControlKind::Sheet && w.Get(c, Prop::Wizard).IsTrue()) visible = false;
    bool enabled = w.IsEnabled(c);
    // The last state is remembered in the entry, and Windows is called only for a change. A window
    // shown, hidden or disabled elsewhere would leave this memory out of step.
    if (visible != nc.shown) {
      ShowWindow(nc.hwnd, visible ? SW_SHOWNA : SW_HIDE);
      if (nc.buddy) ShowWindow(nc.buddy, visible ? SW_SHOWNA : SW_HIDE);
      nc.shown = visible;
    }
    if (enabled != nc.enabled) {
      EnableWindow(nc.hwnd, enabled);
      if (nc.buddy) EnableWindow(nc.buddy, enabled);
      nc.enabled = enabled;
    }
  }
  MenuApply(nw, 0, Prop::Disable);
  ToolbarApply(nw, 0, Prop::Disable);
  Control f = w.Focus();
  // Posted and not done here, because moving the focus counts as input to the model while this
  // scope is still mirroring it. HandleFixFocus does it when the message arrives.
  if (f != 0 && w.Exists(f) && (!w.IsVisible(f) || !w.IsEnabled(f)) && nw.hwnd)
    PostMessageW(nw.hwnd, MsgFixFocus, 0, 0);
}

void RelayoutAll(NativeWindow& nw) {
  LayoutClient(nw);
  for (auto& [c, nc] : nw.controls) {
    if (!nc.hwnd) continue;
    ApplyFont(nw, nc);
    PlaceControl(nw, nc);
    // A list gets the change as if its font size had been set.
    if (nc.kind == ControlKind::List) ListApply(nw, nc, Prop::FontSize, 0);
  }
  LayoutClient(nw);
}

void SetNativeFocus(NativeWindow& nw, Control c) {
  if (!nw.hwnd || !nw.everShown || !IsWindowVisible(nw.hwnd)) return;  // the activation sets it
  // The window itself takes the focus when the control has no window or is hidden or disabled.
  HWND target = nw.hwnd;
  auto it = nw.controls.find(c);
  if (it != nw.controls.end() && it->second.hwnd && IsWindowVisible(it->second.hwnd) && IsWindowEnabled(it->second.hwnd))
    target = FocusWindowOf(it->second);
  // Taking the focus would also activate the window, so it is taken only where the window is
  // active already. For an MDI child the active window is the frame, and the MDI client has to be
  // asked which child is in front.
  if (nw.kind == WindowKind::MdiChild && MdiClientHandle()) {
    if (reinterpret_cast<HWND>(SendMessageW(MdiClientHandle(), WM_MDIGETACTIVE, 0, 0)) != nw.hwnd) return;
  } else if (GetActiveWindow() != nw.hwnd) {
    return;
  }
  HWND f = GetFocus();
  // The focus may be in a part of the target, such as the entry inside a combo; moving it would
  // take the user out of that entry.
  if (f == target || (target != nw.hwnd && IsChild(target, f))) return;
  ApplyingScope quiet;
  SetFocus(target);
}

void FocusBeforeShowing(NativeWindow& nw) {
  // MDI children are left out here; SetNativeFocus serves them once they are visible.
  if (!nw.hwnd || !nw.model || nw.kind == WindowKind::MdiChild) return;
  HWND target = nw.hwnd;
  auto it = nw.controls.find(nw.model->Focus());
  // The window is not shown yet, so neither are its controls: their own styles say whether they
  // will be.
  if (it != nw.controls.end() && it->second.hwnd && (GetWindowLongW(it->second.hwnd, GWL_STYLE) & WS_VISIBLE) &&
      IsWindowEnabled(it->second.hwnd))
    target = FocusWindowOf(it->second);
  // The model already names this control, so the focus message must not come back to it as input.
  ApplyingScope quiet;
  SetFocus(target);
}

bool OnCommand(NativeWindow& nw, int id, int code, HWND from) {
  if (id == 0 && from == nullptr) return false;
  auto it = nw.byId.find(id);
  if (it == nw.byId.end()) return false;
  Control c = it->second;
  auto ct = nw.controls.find(c);
  if (ct == nw.controls.end()) return false;
  // Reports the command as handled but passes nothing on: it was set off by mirroring and not by
  // the user.
  if (Quiet()) return true;
  NativeControl& nc = ct->second;
  Window& w = *nw.model;
  // Windows sends code 0 for a menu item and 1 for an accelerator; only these count as a press.
  if (from == nullptr || from == nw.toolbar) {
    // A menu item, toolbar button or accelerator.
    if (code == 0 || code == 1) w.InputPress(c);
    return true;
  }
  switch (nc.kind) {
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio:
      if (code == BN_CLICKED) {
        w.InputPress(c);
        // The press may have ended the window, so the model is tested first. Then the box is set
        // to the model's value, whatever the handlers made of the click.
        if (nw.model && nc.kind == ControlKind::Check) {
          ApplyingScope quiet;
          ApplyCheck(nw, nc);
        }
      }
      return true;
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
      if (code == EN_CHANGE) {
        w.InputText(c, WindowText(nc.hwnd));
        // The caret stands where the edit put it, not at the end of the text.
        if (nw.model) SyncSelection(nw, nc);
      }
      return true;
    case ControlKind::Combo:
    case ControlKind::DropList: {
      if (code == CBN_EDITCHANGE) {
        w.InputText(c, WindowText(nc.hwnd));
        return true;
      }
      // While the list is open the selection follows the pointer and the arrow keys. The choice is
      // taken once, when the list closes; with a closed list each change counts at once.
      const bool dropped = SendMessageW(nc.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
      if ((code == CBN_SELCHANGE && !dropped) || code == CBN_CLOSEUP) {
        int sel = static_cast<int>(SendMessageW(nc.hwnd, CB_GETCURSEL, 0, 0));
        if (sel >= 0 && sel + 1 != w.Get(c, Prop::Choice).ToInteger()) w.InputChoose(c, sel + 1);
        // The model may have kept or changed its choice, or the list may have closed with no row
        // selected. The combo then goes back to the model's row: a selection of -1 with choice 3
        // shows row 3 again.
        if (nw.model && w.Get(c, Prop::Choice).ToInteger() != sel + 1) {
          ApplyingScope quiet;
          ApplyComboChoice(nw, nc);
        }
      }
      return true;
    }
    default: return true;
  }
}

bool OnNotify(NativeWindow& nw, NMHDR* hdr, LRESULT& result) {
  NativeControl* nc = ControlOfHandle(nw, hdr->hwndFrom);
  if (!nc) {
    // The arrows of a spin report for their spin.
    for (auto& [c, x] : nw.controls)
      if (x.buddy && x.buddy == hdr->hwndFrom) nc = &x;
    if (!nc) return false;
    if (hdr->code == static_cast<UINT>(UDN_DELTAPOS)) {
      auto* ud = reinterpret_cast<NMUPDOWN*>(hdr);
      if (!Quiet()) {
        Window& w = *nw.model;
        // A click on the arrows does not move the focus by itself. The entry takes it first, and
        // as that can run handlers, the model is tested before the step.
        if (w.Focus() != nc->number) SetFocus(nc->hwnd);
        if (nw.model) w.InputScroll(nc->number, ud->iDelta > 0 ? 1 : -1);
      }
      result = 1;  // the model changes the value
      return true;
    }
    // Other notifications of the arrows are left to the caller.
    return false;
  }
  switch (nc->kind) {
    case ControlKind::List: return ListNotify(nw, *nc, hdr, result);
    case ControlKind::Sheet: return SheetNotify(nw, *nc, hdr, result);
    default: return false;
  }
}

bool OnDrawItem(NativeWindow& nw, DRAWITEMSTRUCT* di) {
  NativeControl* nc = ControlOfHandle(nw, di->hwndItem);
  if (!nc) return false;
  switch (nc->kind) {
    case ControlKind::List: ListDrawItem(nw, *nc, di); return true;
    case ControlKind::Sheet: SheetDrawItem(nw, *nc, di); return true;
    case ControlKind::Button: DrawFlatButton(nw, *nc, di); return true;
    default: return false;
  }
}

namespace {

// Check boxes, radios and the captions of groups take the page of a sheet they lie on as their
// background: the tab control's picture of the page, placed where the control lies on it.
HBRUSH PageUnder(NativeWindow& nw, NativeControl& nc, HWND control, HDC dc) {
  if (nc.kind != ControlKind::Check && nc.kind != ControlKind::Radio && nc.kind != ControlKind::Group &&
      nc.kind != ControlKind::Option)
    return nullptr;
  // Both rectangles are turned from screen into window coordinates, so the sheet and the control
  // can be compared.
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, nw.hwnd, reinterpret_cast<POINT*>(&r), 2);
  NativeControl* sheet = SheetUnder(nw, r);
  HBRUSH page = sheet ? SheetPageBrush(nw, *sheet) : nullptr;
  if (!page) return nullptr;
  RECT s;
  GetWindowRect(sheet->hwnd, &s);
  MapWindowPoints(nullptr, nw.hwnd, reinterpret_cast<POINT*>(&s), 2);
  // The pattern must begin at the sheet's corner as seen from the control. With the sheet at (10,
  // 30) and the control at (25, 70) that is (-15, -40), and the picture runs on without a seam.
  AlignPattern(dc, s.left - r.left, s.top - r.top, sheet->pageSize);
  // Without this the text would stand on a plain patch of the background colour.
  SetBkMode(dc, TRANSPARENT);
  return page;
}

}  // namespace

// Picks the background in a fixed order: the control's own fill, then the sheet's page under it,
// then a system colour when only the text is coloured. Null means that the control has no colours
// of its own.
HBRUSH OnControlColour(NativeWindow& nw, HWND control, HDC dc) {
  NativeControl* nc = ControlOfHandle(nw, control);
  // The entry and the list inside a combo ask with their own handles and take the colours of the
  // combo.
  if (!nc) nc = ControlOfHandle(nw, GetParent(control));
  if (!nc) return nullptr;
  const Window& w = *nw.model;
  int text = static_cast<int>(w.Get(nc->number, Prop::FontColor).ToInteger());
  // FontColor wins; the text part of Color counts only when that is not set.
  if (text == ColorNone) text = static_cast<int>(w.Get(nc->number, Prop::Color, ColorText).ToInteger());
  int fill = static_cast<int>(w.Get(nc->number, Prop::Color, ColorFill).ToInteger());
  if (fill != ColorNone) {
    if (text != ColorNone) SetTextColor(dc, ColourOf(text, 0));
    SetBkColor(dc, ColourOf(fill, 0));
    // Made on first use if ApplyBrush has not done so, and kept in the entry. Whoever gets it must
    // not delete it, as the control paints with it again.
    if (!nc->brush) nc->brush = CreateSolidBrush(ColourOf(fill, 0));
    return nc->brush;
  }
  if (HBRUSH page = PageUnder(nw, *nc, control, dc)) {
    SetTextColor(dc, text != ColorNone ? ColourOf(text, 0) : GetSysColor(COLOR_WINDOWTEXT));
    return page;
  }
  if (text == ColorNone) return nullptr;
  SetTextColor(dc, ColourOf(text, 0));
  // An entry that can be typed in keeps the usual window background; a read-only one and all other
  // kinds take the button face.
  const bool window = IsEditable(nc->kind) && !w.Get(nc->number, Prop::ReadOnly).IsTrue();
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  // The text background and the brush have to match, or the letters would stand on patches. System
  // brushes belong to Windows and are not deleted.
  return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
}

// Runs for the message posted by RefreshStates. The window may have lost its model by the time it
// arrives.
void HandleFixFocus(NativeWindow& nw) {
  if (nw.model) FixFocus(nw);
}

}  // namespace rt::win32
