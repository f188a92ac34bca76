/*
 * Drives real Win32 windows as a user would, from the test's thread. A probe's input runs on the
 * window's own thread through RunOnWindowThread, where it sends native messages to the controls
 * and often checks in the runtime's window that they took effect. Message boxes are handled from
 * outside instead: they are found among the top-level windows, read and clicked from the test's
 * thread. The order of settling, marking a dialog as answered and clicking matters throughout,
 * because a thread inside a dialog counts as idle.
 */
#include "tests/support/win32/NativeDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/Date.h"
#include "platform/ui/win32/Win32.h"
#include "platform/core/Text.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/Win32Backend.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/UiDriver.h"

namespace rt::test {

namespace {

using Ms = std::chrono::milliseconds;
using win32::NativeControl;
using win32::NativeWindow;

// FindBox also knows the program's own boxes by a child with this id.
constexpr int MessageTextId = 900;     // the text of our message box
// A button's control id is this base plus its button code, so code 4 has id 1004; PendingMessage
// subtracts the base to get the code back.
constexpr int MessageButtonBase = 1000;

int DefaultDate(int date) { return date != 0 ? date : DayNumber(2024, 1, 15); }

// ---- on the window's thread ----

NativeControl* ControlOf(Window& w, Control c) {
  // Null both when the window has no native side and when the control is not in its map, so
  // callers need a single test. The pointer leads into that map and is meant for use within the
  // current input.
  NativeWindow* nw = win32::NativeOf(w);
  if (!nw) return nullptr;
  auto it = nw->controls.find(c);
  return it == nw->controls.end() ? nullptr : &it->second;
}

// IsWindowVisible is also false when a parent window is hidden, while IsWindowEnabled looks at the
// window's own state.
bool Usable(HWND h) { return h && IsWindowVisible(h) && IsWindowEnabled(h); }

HWND EditOf(const NativeControl& nc) {
  // The text of a combo box lies in a child edit window, which is what takes characters and
  // selections; other controls are used directly.
  if (nc.kind == ControlKind::Combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(nc.hwnd, &info) && info.hwndItem) return info.hwndItem;
  }
  return nc.hwnd;
}

void Characters(HWND edit, std::string_view text) {
  // Sent rather than posted, so each character is handled before the next. There is one message
  // per UTF-16 unit: a character beyond the first 65536 arrives as a surrogate pair in two
  // messages.
  for (wchar_t ch : win32::Wide(text)) SendMessageW(edit, WM_CHAR, ch, 1);
}

// A menu item can be chosen when it and every menu it lies in are enabled.
bool MenuItemUsable(NativeWindow& nw, Control c) {
  const Window& w = *nw.model;
  // Climbs from the item to its outermost menu. Each place is a menu handle with a position in
  // that menu, hence MF_BYPOSITION; the value -1 means that no item is there.
  for (Control x = c; x != 0; x = w.ParentOf(x)) {
    auto place = nw.menuPlaces.find(x);
    if (place == nw.menuPlaces.end()) return false;
    UINT state = GetMenuState(place->second.first, place->second.second, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) return false;
  }
  return true;
}

bool PressNative(Window& w, Control c) {
  NativeWindow* nw = win32::NativeOf(w);
  NativeControl* nc = ControlOf(w, c);
  if (!nw || !nc) return false;
  Control parent = w.ParentOf(c);
  // Menu items and toolbar buttons are pressed by sending the window their WM_COMMAND. That
  // message would arrive even for a disabled item, so the state has to be checked by hand first,
  // as a real click would be stopped by it.
  if (nc->kind == ControlKind::Item) {
    if (!MenuItemUsable(*nw, c)) return false;
    SendMessageW(nw->hwnd, WM_COMMAND, MAKEWPARAM(nc->id, 0), 0);
    return true;
  }
  if (nc->kind == ControlKind::Button && parent && w.KindOf(parent) == ControlKind::Toolbar) {
    if (!nw->toolbar || !SendMessageW(nw->toolbar, TB_ISBUTTONENABLED, static_cast<WPARAM>(nc->id), 0) ||
        SendMessageW(nw->toolbar, TB_ISBUTTONHIDDEN, static_cast<WPARAM>(nc->id), 0))
      return false;
    // The toolbar's handle in the last parameter marks this as coming from a control; for a menu
    // item it is 0.
    SendMessageW(nw->hwnd, WM_COMMAND, MAKEWPARAM(nc->id, BN_CLICKED), reinterpret_cast<LPARAM>(nw->toolbar));
    return true;
  }
  if (!Usable(nc->hwnd)) return false;
  switch (nc->kind) {
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio: SendMessageW(nc->hwnd, BM_CLICK, 0, 0); return true;
    case ControlKind::Region:
      // A region is clicked with a button down and up at a point just inside its corner, in place
      // of BM_CLICK.
      SendMessageW(nc->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
      SendMessageW(nc->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
      return true;
    default: return false;
  }
}

bool ChooseNative(Window& w, Control c, int choice) {
  NativeControl* nc = ControlOf(w, c);
  if (!nc) return false;
  switch (nc->kind) {
    case ControlKind::List: {
      if (!Usable(nc->hwnd)) return false;
      int rows = static_cast<int>(SendMessageW(nc->hwnd, LVM_GETITEMCOUNT, 0, 0));
      if (choice < 1 || choice > rows) return false;
      SetFocus(nc->hwnd);
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      // The list view counts items from 0, so choice 3 sets item 2. Comparing with the window's
      // Choice afterwards makes sure that the native change reached the runtime, not just the
      // control.
      SendMessageW(nc->hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(choice - 1), reinterpret_cast<LPARAM>(&item));
      return w.Choice(c) == choice;
    }
    case ControlKind::DropList:
    case ControlKind::Combo: {
      if (!Usable(nc->hwnd)) return false;
      int rows = static_cast<int>(SendMessageW(nc->hwnd, CB_GETCOUNT, 0, 0));
      if (choice < 1 || choice > rows) return false;
      SetFocus(nc->hwnd);
      // CB_SETCURSEL alone sends the parent no selection message. Opening the list before it and
      // closing it after gives the notifications of a user's pick.
      SendMessageW(nc->hwnd, CB_SHOWDROPDOWN, TRUE, 0);
      SendMessageW(nc->hwnd, CB_SETCURSEL, static_cast<WPARAM>(choice - 1), 0);
      SendMessageW(nc->hwnd, CB_SHOWDROPDOWN, FALSE, 0);
      return w.Choice(c) == choice;
    }
    case ControlKind::Sheet: {
      // A wizard sheet may pass although its tab control is hidden or disabled.
      if (!Usable(nc->hwnd) && !w.Get(c, Prop::Wizard).IsTrue()) return false;
      Control tab = w.TabOf(c, choice);
      // The place in the strip is looked up, as it can differ from the choice: if the strip holds
      // only the first and third of three tabs, choice 3 is found at index 1. The click then goes
      // to the middle of that tab's rectangle.
      auto at = std::find(nc->tabItems.begin(), nc->tabItems.end(), tab);
      if (tab == 0 || at == nc->tabItems.end()) return false;
      RECT r{};
      SendMessageW(nc->hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(at - nc->tabItems.begin()), reinterpret_cast<LPARAM>(&r));
      LPARAM point = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      SendMessageW(nc->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      SendMessageW(nc->hwnd, WM_LBUTTONUP, 0, point);
      return w.Choice(c) == choice;
    }
    case ControlKind::Option: {
      // An option has no click of its own here; the radio at the chosen position is looked up and
      // clicked.
      Control radio = static_cast<Control>(w.Get(c, Prop::Child, choice).ToInteger());
      NativeControl* r = ControlOf(w, radio);
      if (!r || !Usable(r->hwnd)) return false;
      SendMessageW(r->hwnd, BM_CLICK, 0, 0);
      return w.Choice(c) == choice;
    }
    default: return false;
  }
}

HWND FocusTarget(Window& w) {
  NativeWindow* nw = win32::NativeOf(w);
  // GetFocus tells only of the calling thread's windows, so this has to run on the window's
  // thread. When the focus is outside this window, the key goes to the window itself.
  HWND f = GetFocus();
  if (nw && f && (f == nw->hwnd || IsChild(nw->hwnd, f))) return f;
  return nw ? nw->hwnd : nullptr;
}

bool KeyNative(Window& w, int code) {
  HWND target = FocusTarget(w);
  if (!target) return false;
  // The backend gets the first chance at the full code with its modifiers. Only a key it does not
  // take is sent on as plain key messages, which carry the virtual key without Shift, Ctrl or Alt.
  // True means that the key was delivered, not that something acted on it.
  if (win32::TranslateKeyCode(target, code)) return true;
  UINT vk = static_cast<UINT>(KeyWithoutModifiers(code));
  SendMessageW(target, WM_KEYDOWN, vk, 1);
  // The last parameter says repeat count 1, key was down before, key is now being released.
  SendMessageW(target, WM_KEYUP, vk, 0xC0000001);
  return true;
}

// ---- message boxes ----

struct BoxSearch {
  // 0 accepts a box of whichever thread.
  int thread;
  HWND found;
};

// Called by EnumWindows for each top-level window; TRUE goes on to the next and FALSE ends the
// search with the box found. A box has to belong to this process, be visible, hold the message
// text control and have the system's dialog class #32770.
BOOL CALLBACK FindBox(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(h, &pid);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(h) || !GetDlgItem(h, MessageTextId)) return TRUE;
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (lstrcmpW(cls, L"#32770")) return TRUE;
  if (s->thread != 0 && win32::RuntimeThreadOf(tid) != s->thread) return TRUE;
  s->found = h;
  return FALSE;
}

bool AnyThreadInDialog() {
  for (int t : detail::ThreadsInUse()) {
    detail::ThreadSlot& s = detail::Slot(t);
    // The activity belongs to another thread, so it is read under the slot's lock.
    std::lock_guard lock(s.mutex);
    if (s.activity == detail::Activity::Dialog) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

NativeDriver::NativeDriver(int date, int time) : clock_(DefaultDate(date), time) {
  UseClock(&clock_);
  UseWin32Backend();
}

NativeDriver::~NativeDriver() {
  const auto deadline = std::chrono::steady_clock::now() + Ms(WaitLimitMs);
  // Closing a window may bring up a new box, so each pass first answers the open boxes and then
  // asks the remaining threads to close.
  while (!detail::ThreadsInUse().empty() && std::chrono::steady_clock::now() < deadline) {
    while (HWND box = MessageWindow(0)) {
      // The default button of every box still open.
      int id = LOWORD(SendMessageW(box, DM_GETDEFID, 0, 0));
      // Marked before the click, as in Answer, so the thread does not look idle while it leaves
      // the box.
      if (int t = win32::RuntimeThreadOf(GetWindowThreadProcessId(box, nullptr))) detail::DialogAnswered(t);
      if (HWND b = GetDlgItem(box, id)) SendMessageW(b, BM_CLICK, 0, 0);
      WaitFor([box] { return !IsWindow(box); });
    }
    for (int t : detail::ThreadsInUse()) Post(EventCloseDown, 0, t);
    std::this_thread::sleep_for(Ms(5));
  }
  if (!detail::ThreadsInUse().empty()) ADD_FAILURE() << "runtime threads still running when the test ended";
  UseClock(nullptr);
}

int NativeDriver::Start(std::function<void()> procedure, std::size_t stackSize) {
  int t = rt::Start(std::move(procedure), stackSize);
  Settle();
  return t;
}

bool NativeDriver::Settle(int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + Ms(timeoutMilliseconds);
  // Counts idle checks in a row and falls back to 0 on a busy one: busy, idle, busy, idle, idle
  // returns true at the fifth check.
  int quiet = 0;
  for (;;) {
    // Idle twice in a row: a thread between two native messages is not taken for idle.
    quiet = detail::AllThreadsIdle() ? quiet + 1 : 0;
    if (quiet >= 2) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the runtime threads did not settle";
      return false;
    }
    std::this_thread::sleep_for(Ms(2));
  }
}

NativeProbe NativeDriver::ActiveWindow(int thread) {
  Settle();
  return NativeProbe(this, thread, detail::ActiveWindowOf(thread));
}

// The probe is taken anew on each try, because the thread may replace its active window while it
// starts up. An empty title accepts whichever window is visible. When time runs out the result is
// an empty probe, not the last window seen.
NativeProbe NativeDriver::Shown(int thread, const std::string& title) {
  NativeProbe w;
  const bool shown = WaitFor([&] {
    Settle();
    w = NativeProbe(this, thread, detail::ActiveWindowOf(thread));
    return w.Exists() && w.Shown() && (title.empty() || w.Title() == title);
  });
  Settle();
  return shown ? w : NativeProbe();
}

void NativeDriver::Advance(int milliseconds) {
  clock_.Advance(milliseconds);
  detail::WakeAllThreads();
  Settle();
}

HWND NativeDriver::MessageWindow(int thread) {
  BoxSearch s{thread, nullptr};
  // The search ends at the first match, so with thread 0 and several boxes it is the one
  // EnumWindows reports first.
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::optional<MessageRequest> NativeDriver::PendingMessage(int thread) {
  Settle();
  HWND box = MessageWindow(thread);
  // A thread in its dialog may not have shown the box yet.
  if (!box && AnyThreadInDialog()) WaitFor([&] { return (box = MessageWindow(thread)) != nullptr; });
  if (!box) return std::nullopt;
  // Once the box's thread answers, the box is complete (its thread is in the dialog's loop).
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_BLOCK, WaitLimitMs, &ignored);
  MessageRequest r;
  r.buttons = 0;
  r.caption = win32::WindowText(box);
  r.text = win32::WindowText(GetDlgItem(box, MessageTextId));
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Recovers the button codes from the control ids: a child with id 1004 adds code 4, while the
    // text, id 900, gives -100 and falls outside the range.
    int b = GetDlgCtrlID(child) - MessageButtonBase;
    if (b >= ButtonOk && b <= ButtonCancel) r.buttons |= b;
  }
  r.defaultButton = LOWORD(SendMessageW(box, DM_GETDEFID, 0, 0)) - MessageButtonBase;
  return r;
}

bool NativeDriver::Answer(int button, int thread) {
  // PendingMessage settles and waits until the box is complete; without it, the button might not
  // exist yet when it is looked up.
  if (!PendingMessage(thread)) return false;
  HWND box = MessageWindow(thread);
  HWND b = box ? GetDlgItem(box, MessageButtonBase + button) : nullptr;
  if (!b) return false;
  // The thread runs again from the answer on, so that it is never seen idle on its way back.
  int t = win32::RuntimeThreadOf(GetWindowThreadProcessId(box, nullptr));
  if (t) detail::DialogAnswered(t);
  SendMessageW(b, BM_CLICK, 0, 0);
  // The box has to be gone before the settle, or a following search could find the same box again.
  bool closed = WaitFor([box] { return !IsWindow(box); });
  Settle();
  return closed;
}

void NativeDriver::AnswerOpenMessages() {
  // An answer may lead to a further box, so it goes on until none is open or one cannot be
  // answered, for five boxes at most.
  for (int i = 0; i < 5; ++i) {
    auto open = PendingMessage();
    if (!open || !Answer(open->defaultButton != 0 ? open->defaultButton : ButtonOk)) break;
  }
}

// Each round either answers a box of the thread or closes its active window. A window that asks
// before it closes takes three rounds: close, answer, then nothing is left and the loop ends.
// Thread 0 stands for one that was not started and counts as ended; an answer of 0 means the box's
// default button.
bool NativeDriver::EndThread(int thread, int answer) {
  if (thread == 0) return true;
  for (int i = 0; i < 8; ++i) {
    if (auto asked = PendingMessage(thread)) {
      Answer(answer != 0 ? answer : asked->defaultButton != 0 ? asked->defaultButton : ButtonOk, thread);
      continue;
    }
    NativeProbe w = ActiveWindow(thread);
    if (!w.Exists()) break;
    w.Close();
  }
  return WaitThreadEnded(thread);
}

// The condition is looked at only after a settle, so it sees finished states rather than work half
// done. A settle that times out still records a failure.
bool NativeDriver::WaitSettled(const std::function<bool()>& condition) {
  return WaitFor([&] {
    Settle();
    return condition();
  });
}

bool NativeDriver::WaitThreadEnded(int thread, int timeoutMilliseconds) {
  return WaitFor([thread] { return !detail::ThreadInUse(thread); }, timeoutMilliseconds);
}

// The condition is tested before the time, so it is tried at least once even with a limit of 0.
// Running out of time records no failure; the caller decides what it means.
bool NativeDriver::WaitFor(const std::function<bool()>& condition, int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + Ms(timeoutMilliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(Ms(2));
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

bool NativeProbe::Exists() const { return window_ && detail::WindowOpenOn(thread_, window_); }

// Exists tells of the runtime's window; this asks Windows whether it can be seen, which may come
// later.
bool NativeProbe::Shown() const {
  HWND h = Handle();
  return h && IsWindowVisible(h);
}

// Inputs have to run on the window's thread because SetFocus works only for windows of the calling
// thread.
bool NativeProbe::OnThread(std::function<bool(Window&)> input) {
  if (!driver_ || !window_) return false;
  return RunOnWindowThread(thread_, window_, [this] { driver_->Settle(); }, std::move(input));
}

bool NativeProbe::Type(Control c, std::string_view text) {
  std::string t(text);
  return OnThread([c, t](Window& w) {
    NativeControl* nc = ControlOf(w, c);
    if (!nc || !win32::IsEditable(nc->kind) || !Usable(nc->hwnd)) return false;
    HWND edit = EditOf(*nc);
    if (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) return false;
    SetFocus(edit);
    // With everything selected, the first character replaces the old contents. Empty text has no
    // such character, so a backspace deletes the selection instead.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    if (t.empty()) SendMessageW(edit, WM_CHAR, VK_BACK, 1);
    else Characters(edit, t);
    return w.InputAccept(c);
  });
}

bool NativeProbe::TypeKeys(Control c, std::string_view text) {
  std::string t(text);
  return OnThread([c, t](Window& w) {
    NativeControl* nc = ControlOf(w, c);
    if (!nc || !win32::IsEditable(nc->kind) || !Usable(nc->hwnd)) return false;
    HWND edit = EditOf(*nc);
    SetFocus(edit);
    int end = GetWindowTextLengthW(edit);
    // An empty selection at the end puts the caret there, so the text is added to what is in the
    // field. Unlike Type, this does not complete the control.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
    Characters(edit, t);
    return true;
  });
}

bool NativeProbe::Key(int code) {
  return OnThread([code](Window& w) { return KeyNative(w, code); });
}

bool NativeProbe::Press(Control c) {
  return OnThread([c](Window& w) { return PressNative(w, c); });
}

bool NativeProbe::Choose(Control c, int choice) {
  return OnThread([c, choice](Window& w) { return ChooseNative(w, c, choice); });
}

bool NativeProbe::ChooseText(Control c, std::string_view text) {
  std::string t(text);
  return OnThread([c, t](Window& w) {
    ListSource* s = w.Source(c);
    if (!s) return false;
    for (int r = 1; r <= s->Rows(); ++r)
      if (SameText(s->Cell(r, 1).ToText(), t)) return ChooseNative(w, c, r);
    return false;
  });
}

bool NativeProbe::Focus(Control c) {
  return OnThread([c](Window& w) {
    NativeControl* nc = ControlOf(w, c);
    if (!nc || !Usable(nc->hwnd) || !CanHaveFocus(nc->kind)) return false;
    SetFocus(nc->hwnd);
    // Asks the runtime's window, so focus that was moved on or refused while SetFocus ran gives
    // false.
    return w.Focus() == c;
  });
}

bool NativeProbe::Scroll(Control c, int direction) {
  return OnThread([c, direction](Window& w) {
    NativeControl* nc = ControlOf(w, c);
    if (!nc || !Usable(nc->hwnd) || direction == 0) return false;
    SetFocus(nc->hwnd);
    // Scrolls with an arrow key. A positive direction is down in a list, but up in a spin control,
    // where up raises the value.
    SendMessageW(nc->hwnd, WM_KEYDOWN, direction > 0 ? (nc->kind == ControlKind::Spin ? VK_UP : VK_DOWN)
                                                     : (nc->kind == ControlKind::Spin ? VK_DOWN : VK_UP), 1);
    return true;
  });
}

bool NativeProbe::Close() {
  return OnThread([](Window& w) {
    NativeWindow* nw = win32::NativeOf(w);
    if (!nw) return false;
    // The same command as the close button's. True means that it was sent: the window may stay
    // open, for instance to ask a question first.
    SendMessageW(nw->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  });
}

bool NativeProbe::Iconize() {
  return OnThread([](Window& w) {
    NativeWindow* nw = win32::NativeOf(w);
    if (!nw) return false;
    SendMessageW(nw->hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return true;
  });
}

bool NativeProbe::Restore() {
  return OnThread([](Window& w) {
    NativeWindow* nw = win32::NativeOf(w);
    if (!nw) return false;
    SendMessageW(nw->hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    return true;
  });
}

Value NativeProbe::Get(Control c, Prop p, int index) const {
  if (driver_) driver_->Settle();
  if (!Exists()) return Value();
  // The runtime's view of the control. NativeText, NativeVisible and NativeEnabled ask the Windows
  // control instead, so a test can compare the two.
  return window_->Get(c, p, index);
}

std::string NativeProbe::Text(Control c) const { return Get(c, Prop::Text).ToText(); }
bool NativeProbe::Visible(Control c) const { return Get(c, Prop::Visible).IsTrue(); }
bool NativeProbe::Enabled(Control c) const { return Get(c, Prop::Enabled).IsTrue(); }
int NativeProbe::Choice(Control c) const { return static_cast<int>(Get(c, Prop::Choice).ToInteger()); }
Control NativeProbe::FocusControl() const { return static_cast<Control>(Get(0, Prop::Focus).ToInteger()); }

std::string NativeProbe::Cell(Control list, int row, int column) const {
  if (driver_) driver_->Settle();
  if (!Exists()) return {};
  return window_->CellText(list, row, column);
}

HWND NativeProbe::Handle() const { return Exists() ? static_cast<HWND>(window_->NativeHandle()) : nullptr; }

HWND NativeProbe::ControlWindow(Control c) const {
  return Exists() ? static_cast<HWND>(win32::ControlHandle(*window_, c)) : nullptr;
}

// Control 0 stands for the window itself and gives its caption.
std::string NativeProbe::NativeText(Control c) const { return win32::WindowText(c == 0 ? Handle() : ControlWindow(c)); }
bool NativeProbe::NativeVisible(Control c) const {
  HWND h = ControlWindow(c);
  return h && IsWindowVisible(h);
}
bool NativeProbe::NativeEnabled(Control c) const {
  HWND h = ControlWindow(c);
  return h && IsWindowEnabled(h);
}

RECT NativeProbe::ScreenRect(Control c) const { return rt::test::ScreenRect(ControlWindow(c)); }

// Finds the controls made while the window runs: those numbered above the highest declared one. If
// the declaration ends at 12, control 13 is listed when its kind fits and control 7 is not.
std::vector<Control> NativeProbe::Made(ControlKind kind) const {
  std::vector<Control> out;
  if (!Exists()) return out;
  Control declared = 0;
  for (const ControlDecl& d : window_->Declaration().controls) declared = std::max(declared, d.number);
  for (Control c : window_->Controls())
    if (c > declared && window_->KindOf(c) == kind) out.push_back(c);
  return out;
}

// ---------------------------------------------------------------------------------------------

bool StartListInFrame(NativeDriver& ui, int frameWidth, int frameHeight, std::function<void()> list, int& frameThread,
                      int& listThread, NativeProbe& shown) {
  // The frame is started first so that it gets thread 1, which the result requires; closing the
  // frame then closes threads 2 and up, the list among them. The thread numbers are filled in even
  // when the result is false, so the caller can still end both threads.
  frameThread = ui.Start([frameWidth, frameHeight] { StandInFrame(frameWidth, frameHeight); });
  listThread = ui.Start(std::move(list), 50000);
  shown = ui.Shown(listThread);
  return frameThread == 1 && shown;
}

}  // namespace rt::test
