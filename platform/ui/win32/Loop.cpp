// A runtime thread's wait: it sleeps until something is posted to it (its wake event), native
// input arrives or the time runs out, and hands the native input to its windows. Before the input
// reaches a control, the loop gives the model the keys that are the model's (alerted keys, Tab,
// Enter, Esc, shortcuts, Alt+letter of the window's controls) and hands the mouse wheel to the
// window first.
#include <array>
#include <mutex>
#include <utility>

#include "platform/core/Threads.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

// One auto-reset event per thread number, made on first use and kept for the process's life.
HANDLE WakeEvent(int thread) {
  static std::mutex mutex;
  static std::array<HANDLE, MaxThreads + 1> events{};
  if (thread < 0 || thread > MaxThreads) return nullptr;
  std::lock_guard lock(mutex);
  if (!events[static_cast<std::size_t>(thread)])
    events[static_cast<std::size_t>(thread)] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return events[static_cast<std::size_t>(thread)];
}

bool Usable(const Window& w, Control c) { return w.IsVisible(c) && w.IsEnabled(c); }

bool HasShortcut(const Window& w, int code) {
  for (Control c : w.Controls())
    if (w.Get(c, Prop::Key).ToInteger() == code) return true;
  return false;
}

// What Alt and a prompt's letter reaches: the first control after the prompt that can take the
// focus; 0 when none.
Control AfterPrompt(Window& w, const std::vector<Control>& all, std::size_t i) {
  for (std::size_t j = i + 1; j < all.size(); ++j) {
    Control next = all[j];
    if (CanHaveFocus(w.KindOf(next)) && !w.Get(next, Prop::Skip).IsTrue() && Usable(w, next)) return next;
  }
  return 0;
}

// Alt+letter of the window's own controls (the menu bar's letters stay the system's), as in a
// dialog: a prompt puts the focus on the control after it, a button, check or radio is pressed, a
// tab is chosen. Only controls the user can see and use take a letter (not those of a page not
// shown). When several controls share the letter, none is pressed: the focus moves to the next of
// them after the one that has it, round to the first.
bool TakeMnemonic(Window& w, int code) {
  if ((code & AltKey) == 0 || (code & CtrlKey)) return false;
  char letter = static_cast<char>(KeyWithoutModifiers(code));
  std::vector<Control> all = w.Controls();
  struct Taker {
    Control control;  // the control with the letter
    Control target;   // what it reaches: itself, or the control after a prompt
    std::size_t place;  // its place among the window's controls
  };
  std::vector<Taker> takers;
  for (std::size_t i = 0; i < all.size(); ++i) {
    Control c = all[i];
    ControlKind k = w.KindOf(c);
    if (k != ControlKind::Prompt && k != ControlKind::Button && k != ControlKind::Check && k != ControlKind::Radio &&
        k != ControlKind::Tab)
      continue;
    if (MnemonicOf(w.Get(c, Prop::Text).ToText()) != letter) continue;
    Control parent = w.ParentOf(c);
    if (k == ControlKind::Button && parent && w.KindOf(parent) == ControlKind::Toolbar) continue;
    if (k == ControlKind::Tab) {
      if (w.Get(c, Prop::Hide).IsTrue() || !w.IsEnabled(c)) continue;
      for (int n = 1; n <= w.Get(parent, Prop::Items).ToInteger(); ++n)
        if (w.TabOf(parent, n) == c) {
          w.InputChoose(parent, n);
          return true;
        }
      continue;
    }
    if (!Usable(w, c)) continue;
    Control target = k == ControlKind::Prompt ? AfterPrompt(w, all, i) : c;
    if (target) takers.push_back({c, target, i});
  }
  if (takers.empty()) return false;
  if (takers.size() == 1) {
    const Taker& t = takers.front();
    if (w.KindOf(t.control) == ControlKind::Prompt) {
      w.InputFocus(t.target);
      SelectWholeEntry(w, t.target);
    } else {
      w.InputPress(t.control);
    }
    return true;
  }
  // The next after the focus: after the taker that has it, or after the focused control's place.
  const Control focus = w.Focus();
  std::size_t from = all.size();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == focus) from = i;
  for (const Taker& t : takers)
    if (t.target == focus) from = t.place;
  const Taker* next = &takers.front();
  for (const Taker& t : takers)
    if (from < all.size() && t.place > from) {
      next = &t;
      break;
    }
  w.InputFocus(next->target);
  SelectWholeEntry(w, next->target);
  return true;
}

bool DroppedCombo(HWND focus) {
  for (HWND h = focus; h; h = GetParent(h)) {
    wchar_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    if (!lstrcmpiW(cls, WC_COMBOBOXW)) return SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

// The check boxes show their field's value as it is now (the model does not report a change of
// a bound field it did not make itself).
void RefreshChecks() {
  for (NativeWindow* nw : ThreadWindows()) {
    if (!nw->model) continue;
    for (auto& [c, nc] : nw->controls) {
      if (nc.kind != ControlKind::Check || !nc.hwnd) continue;
      WPARAM want = nw->model->Get(c, Prop::Value).IsTrue() ? BST_CHECKED : BST_UNCHECKED;
      if (static_cast<WPARAM>(SendMessageW(nc.hwnd, BM_GETCHECK, 0, 0)) != want) {
        ApplyingScope quiet;
        SendMessageW(nc.hwnd, BM_SETCHECK, want, 0);
      }
    }
  }
}

// The model learns where the mouse is over its windows before any click there is handled, so
// that a click's handler reads the place of that click.
void NoteMouse(const MSG& m) {
  if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONDOWN && m.message != WM_RBUTTONDOWN &&
      m.message != WM_MBUTTONDOWN && m.message != WM_LBUTTONDBLCLK && m.message != WM_RBUTTONDBLCLK &&
      m.message != WM_MBUTTONDBLCLK)
    return;
  NativeWindow* nw = OwnerOf(m.hwnd);
  if (!nw || !nw->model || !nw->hwnd) return;
  POINT at = m.pt;
  ScreenToClient(nw->hwnd, &at);
  const POINT origin = ClientOrigin(*nw);
  nw->model->InputMouse(DuX(*nw, at.x - origin.x), DuY(*nw, at.y - origin.y));
}

// A window inside the frame that belongs to another thread than the frame's: the system's menu
// loop for the frame's menu bar would run on this thread, which the frame's menus do not belong to.
HWND FrameOfOtherThread(HWND target) {
  HWND frame = FrameHandle();
  NativeWindow* nw = OwnerOf(target);
  if (!frame || !nw || nw->kind != WindowKind::MdiChild || !MdiClientHandle()) return nullptr;
  return GetWindowThreadProcessId(frame, nullptr) != GetCurrentThreadId() ? frame : nullptr;
}

// The keys that open the menu bar. In a window inside the frame on another thread they go to the
// frame, whose thread runs the menu loop: Alt and a letter (once the window's own controls and
// shortcuts did not take it), F10, and Alt pressed and released alone. Alt alone is told by the
// loop itself in every window of ours: the system's default handling never hears of a key the
// model took with Alt held (Alt and a prompt's letter), and would take the release of Alt for
// Alt alone.
bool MenuKeys(const MSG& m) {
  const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  const bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
  const UINT vk = static_cast<UINT>(m.wParam);
  if (down && vk == VK_MENU) {
    if (!(m.lParam & (1 << 30))) AltAlone() = true;  // not a repeat
    return false;
  }
  if (down || (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK)) AltAlone() = false;
  if (up && vk == VK_MENU) {
    NativeWindow* nw = OwnerOf(m.hwnd);
    if (!nw || !nw->model) return false;
    if (!std::exchange(AltAlone(), false)) return true;
    if (HWND frame = FrameOfOtherThread(m.hwnd)) PostMessageW(frame, MsgFrameMenu, 0, 0);
    else SendMessageW(GetAncestor(m.hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
    return true;
  }
  if (m.message == WM_SYSKEYDOWN && vk == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    HWND frame = FrameOfOtherThread(m.hwnd);
    if (frame) PostMessageW(frame, MsgFrameMenu, 0, 0);
    return frame != nullptr;
  }
  // Alt and a character; Alt+Space and Alt+- are the child's own system menu.
  if (m.message == WM_SYSCHAR && (HIWORD(m.lParam) & KF_ALTDOWN) && m.wParam > L' ' && m.wParam != L'-' &&
      m.wParam != 0x7F) {
    HWND frame = FrameOfOtherThread(m.hwnd);
    if (frame) PostMessageW(frame, MsgFrameMenu, m.wParam, 0);
    return frame != nullptr;
  }
  return false;
}

bool PreTranslate(MSG& m) {
  NoteMouse(m);
  if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
    // Esc while a row is dragged ends the drag, not the window.
    NativeWindow* nw = OwnerOf(m.hwnd);
    if (nw && CancelRowDrag(*nw)) return true;
  }
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    if (TranslateKey(m)) {
      AltAlone() = false;
      return true;
    }
  }
  if (MenuKeys(m)) return true;
  if (m.message == WM_MOUSEWHEEL) {
    NativeWindow* nw = OwnerOf(m.hwnd);
    if (nw && nw->model && nw->hwnd && nw->hwnd != m.hwnd) {
      WheelSource() = m.hwnd;
      SendMessageW(nw->hwnd, WM_MOUSEWHEEL, m.wParam, m.lParam);
      WheelSource() = nullptr;
      return true;
    }
  }
  if (HWND client = MdiClientHandle(); client && (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)) {
    NativeWindow* nw = OwnerOf(m.hwnd);
    if (nw && nw->kind == WindowKind::MdiChild && TranslateMDISysAccel(client, &m)) return true;
  }
  return false;
}

void Pump() {
  MSG m;
  for (int n = 0; n < 256 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    if (PreTranslate(m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace

int KeyCodeOf(UINT vk) {
  int code = static_cast<int>(vk & 0xFF);
  if (GetKeyState(VK_SHIFT) < 0) code |= ShiftKey;
  if (GetKeyState(VK_CONTROL) < 0) code |= CtrlKey;
  if (GetKeyState(VK_MENU) < 0) code |= AltKey;
  return code;
}

bool TranslateKey(const MSG& m) {
  const UINT vk = static_cast<UINT>(m.wParam);
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
  return TranslateKeyCode(m.hwnd, KeyCodeOf(vk));
}

bool TranslateKeyCode(HWND target, int code) {
  NativeWindow* nw = OwnerOf(target);
  if (!nw || !nw->model || !nw->hwnd || !IsWindowEnabled(nw->hwnd)) return false;
  Window& w = *nw->model;
  const int vk = KeyWithoutModifiers(code);
  const Control f = w.Focus();
  const ControlKind focusKind = f ? w.KindOf(f) : ControlKind::Region;
  const bool plain = (code & (CtrlKey | AltKey)) == 0;
  bool takes = w.IsAlerted(f, code) || w.IsAlerted(0, code) || HasShortcut(w, code);
  if (!takes && vk == VK_TAB && plain) takes = true;
  // Ctrl+Tab and Ctrl+Shift+Tab step the pages of a sheet (the model says whether it has one).
  if (!takes && vk == VK_TAB && (code & (CtrlKey | AltKey)) == CtrlKey && w.InputKey(code)) return true;
  if (!takes && code == EscKey) takes = !DroppedCombo(target);
  if (!takes && code == EnterKey) takes = focusKind != ControlKind::Text && !DroppedCombo(target);
  if (takes) {
    w.InputKey(code);
    return true;
  }
  if (TakeMnemonic(w, code)) return true;
  // The frame's menu shortcuts work from the windows inside it too.
  if (!plain || (vk >= VK_F1 && vk <= VK_F12)) {
    HWND frame = FrameHandle();
    if (frame && frame != nw->hwnd && FrameHasShortcut(code)) {
      PostMessageW(frame, MsgFrameKey, static_cast<WPARAM>(code), 0);
      return true;
    }
  }
  return false;
}

void Wake(int thread) {
  if (HANDLE e = WakeEvent(thread)) SetEvent(e);
}

namespace {

// While the thread shows its windows or hands native input to them it is busy, not waiting; it
// waits again only when that gave the model nothing to do.
class BusyWhile {
 public:
  explicit BusyWhile(int thread) : slot_(detail::Slot(thread)) {
    std::lock_guard lock(slot_.mutex);
    before_ = slot_.activity;
    slot_.activity = detail::Activity::Running;
    detail::Touch();
  }
  ~BusyWhile() {
    // Only the active window takes its events: one under a modal window keeps what it has queued
    // until the modal one closes, and the thread waits meanwhile.
    bool work = false;
    for (NativeWindow* nw : ThreadWindows()) {
      if (!nw->model || !nw->model->IsActive()) continue;
      Window::Impl& d = nw->model->Internals();
      work = work || !d.immediate.empty() || !d.acceptAll.empty() || d.closing;
    }
    if (work) return;
    std::lock_guard lock(slot_.mutex);
    if (slot_.activity == detail::Activity::Running) slot_.activity = before_;
    detail::Touch();
  }
  BusyWhile(const BusyWhile&) = delete;
  BusyWhile& operator=(const BusyWhile&) = delete;

 private:
  detail::ThreadSlot& slot_;
  detail::Activity before_ = detail::Activity::Running;
};

}  // namespace

void WaitForWork(int thread, int milliseconds) {
  {
    BusyWhile busy(thread);
    DestroyBuried();
    ShowPending();
    RefreshChecks();
    for (NativeWindow* nw : ThreadWindows())
      if (nw->model) UpdateScrollBars(*nw);
  }
  HANDLE e = WakeEvent(thread);
  DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  MsgWaitForMultipleObjectsEx(e ? 1 : 0, e ? &e : nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  BusyWhile busy(thread);
  Pump();
}

}  // namespace rt::win32
