// Menus: the menu bar built from the window's menus and items (the frame's through the MDI client,
// which adds its list of children to the menu of the window-arrangement items), the status-bar
// texts of menu items while they are highlighted, and popup menus at the mouse.
#include <algorithm>

#include "platform/ui/Keys.h"
#include "platform/ui/win32/ModelAccess.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

bool IsWindowAction(StdAction a) {
  return a == StdAction::TileWindow || a == StdAction::CascadeWindow || a == StdAction::ArrangeIcons;
}

UINT StateFlags(const Window& w, Control c) { return w.IsEnabled(c) ? MF_ENABLED : MF_GRAYED; }

void Fill(NativeWindow& nw, HMENU menu, Control parent, std::vector<int>& shortcuts) {
  const Window& w = *nw.model;
  UINT position = 0;
  for (const MenuEntry& e : EntriesOf(w, parent)) {
    if (e.number == 0 || w.Get(e.number, Prop::Text).ToText() == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      ++position;
      continue;
    }
    if (w.Get(e.number, Prop::Hide).IsTrue()) continue;
    auto it = nw.controls.find(e.number);
    if (it == nw.controls.end()) continue;
    std::wstring text = Wide(w.Get(e.number, Prop::Text).ToText());
    if (w.KindOf(e.number) == ControlKind::Menu) {
      HMENU sub = CreatePopupMenu();
      Fill(nw, sub, e.number, shortcuts);
      AppendMenuW(menu, MF_POPUP | StateFlags(w, e.number), reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      int key = static_cast<int>(w.Get(e.number, Prop::Key).ToInteger());
      if (key != 0) {
        text += L"\t" + KeyName(key);
        shortcuts.push_back(key);
      }
      AppendMenuW(menu, MF_STRING | StateFlags(w, e.number), static_cast<UINT_PTR>(it->second.id), text.c_str());
      if (IsWindowAction(static_cast<StdAction>(w.Get(e.number, Prop::Std).ToInteger()))) nw.windowMenu = menu;
    }
    nw.menuPlaces[e.number] = {menu, position};
    ++position;
  }
}

std::wstring KeyPart(int key) {
  if (key >= F1Key && key <= F12Key) return L"F" + std::to_wstring(key - F1Key + 1);
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::wstring(1, static_cast<wchar_t>(key));
  switch (key) {
    case EnterKey: return L"Enter";
    case EscKey: return L"Esc";
    case TabKey: return L"Tab";
    case SpaceKey: return L"Space";
    case BSKey: return L"Backspace";
    case DeleteKey: return L"Del";
    case InsertKey: return L"Ins";
    case HomeKey: return L"Home";
    case EndKey: return L"End";
    case PgUpKey: return L"PgUp";
    case PgDnKey: return L"PgDn";
    case LeftKey: return L"Left";
    case RightKey: return L"Right";
    case UpKey: return L"Up";
    case DownKey: return L"Down";
    default: {
      UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
      wchar_t name[64] = {};
      if (scan && GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64) > 0) return name;
      return L"#" + std::to_wstring(key);
    }
  }
}

// A 32-bit bitmap of an icon, for a menu item.
HBITMAP IconBitmap(HICON icon, int size) {
  void* bits = nullptr;
  HBITMAP dib = TopDownBitmap(nullptr, size, size, &bits);
  if (!dib) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  SelectObject(dc, old);
  DeleteDC(dc);
  return dib;
}

}  // namespace

std::wstring KeyName(int code) {
  std::wstring s;
  if (code & CtrlKey) s += L"Ctrl+";
  if (code & AltKey) s += L"Alt+";
  if (code & ShiftKey) s += L"Shift+";
  return s + KeyPart(KeyWithoutModifiers(code));
}

void BuildMenuBar(NativeWindow& nw) {
  if (!nw.model || !nw.hwnd || nw.kind == WindowKind::MdiChild) return;
  std::vector<MenuEntry> top = EntriesOf(*nw.model, 0);
  if (top.empty() && !nw.menuBar) return;
  nw.menuPlaces.clear();
  nw.windowMenu = nullptr;
  std::vector<int> shortcuts;
  HMENU bar = CreateMenu();
  Fill(nw, bar, 0, shortcuts);
  HMENU old = nw.menuBar;
  nw.menuBar = bar;
  ApplyingScope quiet;
  if (nw.kind == WindowKind::Frame && nw.mdiClient) {
    HMENU previous = reinterpret_cast<HMENU>(SendMessageW(nw.mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar),
                                                          reinterpret_cast<LPARAM>(nw.windowMenu)));
    if (previous && previous != bar && previous != old) DestroyMenu(previous);
    DrawMenuBar(nw.hwnd);
    // Windows of other threads hand these keys to the frame.
    for (Control c : nw.model->Controls()) {
      int key = static_cast<int>(nw.model->Get(c, Prop::Key).ToInteger());
      if (key != 0 && std::find(shortcuts.begin(), shortcuts.end(), key) == shortcuts.end()) shortcuts.push_back(key);
    }
    SetFrameShortcuts(shortcuts);
  } else {
    SetMenu(nw.hwnd, bar);
  }
  if (old) DestroyMenu(old);
}

void MenuApply(NativeWindow& nw, Control c, Prop p) {
  if (!nw.menuBar || !nw.model) {
    if (c != 0 && nw.model) BuildMenuBar(nw);
    return;
  }
  if (c == 0 || p == Prop::Disable) {
    // Only the enabled states: every menu and item where it is.
    bool barChanged = false;
    for (auto& [ctl, place] : nw.menuPlaces) {
      if (!nw.model->Exists(ctl)) continue;
      UINT want = StateFlags(*nw.model, ctl);
      UINT now = GetMenuState(place.first, place.second, MF_BYPOSITION);
      if (now == static_cast<UINT>(-1) || ((now & MF_GRAYED) != 0) == (want == MF_GRAYED)) continue;
      EnableMenuItem(place.first, place.second, MF_BYPOSITION | want);
      barChanged = barChanged || place.first == nw.menuBar;
    }
    if (barChanged) DrawMenuBar(nw.hwnd);
    return;
  }
  switch (p) {
    case Prop::Text:
    case Prop::Key:
    case Prop::Hide:
    case Prop::Std:
    case Prop::Kind: BuildMenuBar(nw); break;
    default: break;
  }
}

void MenuSelect(NativeWindow& nw, UINT item, UINT flags, HMENU menu) {
  if (flags == 0xFFFF && menu == nullptr) {
    MenuClosed(nw);
    return;
  }
  Control c = 0;
  if (flags & MF_POPUP) {
    for (auto& [ctl, place] : nw.menuPlaces)
      if (place.first == menu && place.second == item) c = ctl;
  } else {
    auto it = nw.byId.find(static_cast<int>(item));
    if (it != nw.byId.end()) c = it->second;
  }
  ShowStatusMessage(nw, c ? nw.model->Get(c, Prop::Msg).ToText() : std::string());
}

void MenuClosed(NativeWindow& nw) {
  // Back to the message of the control with the focus, or the window's own text.
  Control f = nw.model ? nw.model->Focus() : 0;
  ShowStatusMessage(nw, f ? nw.model->Get(f, Prop::Msg).ToText() : std::string());
}

void OpenMenuByKey(NativeWindow& frame, wchar_t letter) {
  HWND h = frame.hwnd;
  if (!h || !GetMenu(h) || !IsWindowEnabled(h) || GetActiveWindow() != h) return;
  // The keyboard focus is in a control of the child's thread, so the keys would go on reaching that
  // thread while the menu loop runs here. With no focus the keys go to the active window, the
  // frame, and so to its menu loop.
  HWND before = GetFocus();
  SetFocus(nullptr);
  SendMessageW(h, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(letter));
  // The control that had the focus takes it back, unless a window took it meanwhile (else the
  // frame passes it on to its active child).
  if (GetFocus() || GetActiveWindow() != h) return;
  const bool usable = before && IsWindow(before) && IsWindowVisible(before) && IsWindowEnabled(before);
  SetFocus(usable ? before : h);
}

int RunPopupMenu(const std::vector<PopupItem>& items) {
  HWND owner = DialogOwner();
  HWND own = nullptr;
  if (!owner) {
    // A menu needs a window of the calling thread to belong to.
    own = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, RuntimeModule(), nullptr);
    owner = own;
  }
  HMENU menu = CreatePopupMenu();
  std::vector<HBITMAP> bitmaps;
  const int iconSize = GetSystemMetrics(SM_CXSMICON);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PopupItem& item = items[i];
    if (item.text == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::wstring text = Wide(item.text);
    UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) | (item.checked ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuW(menu, flags, i + 1, text.c_str());
    if (!item.icon.empty()) {
      if (HICON icon = LoadIconFile(item.icon, iconSize)) {
        HBITMAP b = IconBitmap(icon, iconSize);
        DestroyIcon(icon);
        if (b) {
          MENUITEMINFOW mii{};
          mii.cbSize = sizeof mii;
          mii.fMask = MIIM_BITMAP;
          mii.hbmpItem = b;
          SetMenuItemInfoW(menu, static_cast<UINT>(i + 1), FALSE, &mii);
          bitmaps.push_back(b);
        }
      }
    }
  }
  POINT at;
  GetCursorPos(&at);
  // A menu shown for the notification area closes when the user clicks elsewhere only while its
  // window is in front.
  SetForegroundWindow(owner);
  InDialog waiting(false);
  int chosen = static_cast<int>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  for (HBITMAP b : bitmaps) DeleteObject(b);
  if (own) DestroyWindow(own);
  return chosen;
}

void ShowStatusMessage(NativeWindow& nw, const std::string& text) {
  if (nw.status) {
    if (text.empty()) {
      StatusApply(nw, 1);
    } else {
      std::wstring w = Wide(text);
      SendMessageW(nw.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(w.c_str()));
    }
    return;
  }
  HWND frame = FrameHandle();
  if (nw.kind != WindowKind::MdiChild || !frame || frame == nw.hwnd) return;
  auto* message = text.empty() ? nullptr : new std::wstring(Wide(text));
  if (!PostMessageW(frame, MsgStatusText, 0, reinterpret_cast<LPARAM>(message))) delete message;
}

}  // namespace rt::win32
