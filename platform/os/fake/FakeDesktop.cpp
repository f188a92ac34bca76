/*
 * Simulates a desktop in memory: windows, foreground and focus, keyboard and mouse input, hot
 * keys, tray icons, messages and the clipboard. A test builds the world with the setters, runs the
 * program's code against the Desktop methods, then reads back what was typed, called, posted or
 * received. SendInput turns events into text on the foreground window through Render, and messages
 * reach a window's procedure through Deliver and CallProc. One mutex guards the state: the helpers
 * Find, Record, AddChildren and Render expect it held, while window procedures are called without
 * it, since they may call back into the desktop.
 */
#include "platform/os/fake/FakeDesktop.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Secret.h"
#include "platform/core/Text.h"

namespace rt::os {

namespace {

// The desktop that OwnWindowProc works on: a window procedure is a plain function and gets no
// object passed. The desktop built last is the one in use.
std::atomic<FakeDesktop*> live{nullptr};

constexpr WindowHandle FakeDesktopWindow = 0x10;

// Without `digits` there is no padding: Hex(9) gives "9", Hex(9, 2) gives "09".
std::string Hex(std::uintmax_t v, int digits = 0) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, digits ? "%0*jX" : "%*jX", digits, v);
  return buffer;
}

// Joins texts by appending (keeps GCC 12's -Wrestrict false positive on "literal" + string away).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

std::string HandleText(WindowHandle w) { return Cat({"0x", Hex(w)}); }

// The US layout: the keys of the characters that are not letters or digits.
struct Punctuation {
  char ch;
  unsigned char vk;
  bool shift;
};
constexpr Punctuation UsPunctuation[] = {
    {'`', 0xC0, false}, {'~', 0xC0, true},  {'-', 0xBD, false}, {'_', 0xBD, true},  {'=', 0xBB, false},
    {'+', 0xBB, true},  {'[', 0xDB, false}, {'{', 0xDB, true},  {']', 0xDD, false}, {'}', 0xDD, true},
    {'\\', 0xDC, false}, {'|', 0xDC, true}, {';', 0xBA, false}, {':', 0xBA, true},  {'\'', 0xDE, false},
    {'"', 0xDE, true},  {',', 0xBC, false}, {'<', 0xBC, true},  {'.', 0xBE, false}, {'>', 0xBE, true},
    {'/', 0xBF, false}, {'?', 0xBF, true},  {'!', 0x31, true},  {'@', 0x32, true},  {'#', 0x33, true},
    {'$', 0x34, true},  {'%', 0x35, true},  {'^', 0x36, true},  {'&', 0x37, true},  {'*', 0x38, true},
    {'(', 0x39, true},  {')', 0x30, true},  {' ', 0x20, false},
};

// The answer has the form of the system's VkKeyScan: the virtual key in the low byte, 0x100 for
// Shift, 0x200 for Ctrl, and -1 when no key gives the character. 'A' gives 0x141, 'a' gives 0x41.
int UsKeyForChar(char16_t ch) {
  if (ch >= u'a' && ch <= u'z') return 0x41 + (ch - u'a');
  if (ch >= u'A' && ch <= u'Z') return 0x100 | (0x41 + (ch - u'A'));
  if (ch >= u'0' && ch <= u'9') return 0x30 + (ch - u'0');
  // These come before the Ctrl+letter rule below, which would otherwise turn a tab (9) into
  // Ctrl+I.
  switch (ch) {
    case u'\t': return 0x09;
    case u'\r': return 0x0D;
    case u'\n': return 0x20D;   // Ctrl+Enter, as the system's layouts answer
    case u'\b': return 0x08;
    case 0x1B: return 0x1B;
    default: break;
  }
  for (const auto& p : UsPunctuation) {
    if (static_cast<char16_t>(p.ch) == ch) return (p.shift ? 0x100 : 0) | p.vk;
  }
  // Character 3 gives 0x243, which is Ctrl+C.
  if (ch >= 1 && ch <= 26) return 0x200 | (0x40 + ch);   // Ctrl+letter
  return -1;
}

// The character that a key gives on the US layout, 0 for none.
char UsCharOfKey(unsigned vk, bool shift, bool caps) {
  // Shift and Caps Lock cancel each other: with both on, key 0x41 gives 'a'. Caps Lock has no
  // effect on the other keys.
  if (vk >= 0x41 && vk <= 0x5A) return static_cast<char>((shift != caps ? 'A' : 'a') + (vk - 0x41));
  if (vk >= 0x60 && vk <= 0x69) return static_cast<char>('0' + (vk - 0x60));
  switch (vk) {
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return '.';
    case 0x6F: return '/';
    default: break;
  }
  // With Shift held, the digit keys go on to the table: 0x35 gives '%'.
  if (!shift && vk >= 0x30 && vk <= 0x39) return static_cast<char>('0' + (vk - 0x30));
  for (const auto& p : UsPunctuation) {
    if (p.vk == vk && p.shift == shift) return p.ch;
  }
  return 0;
}

// US scan codes (set 1) of the keys that have one.
unsigned UsScanCode(unsigned vk) {
  static constexpr unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  static constexpr unsigned char pad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (vk >= 0x41 && vk <= 0x5A) return letters[vk - 0x41];
  if (vk >= 0x31 && vk <= 0x39) return 0x02 + (vk - 0x31);
  // The 0 key lies to the right of the 9, so its scan code follows that of the 9 instead of
  // preceding that of the 1.
  if (vk == 0x30) return 0x0B;
  if (vk >= 0x60 && vk <= 0x69) return pad[vk - 0x60];
  if (vk >= 0x70 && vk <= 0x79) return 0x3B + (vk - 0x70);   // F1..F10
  switch (vk) {
    case 0x08: return 0x0E;
    case 0x09: return 0x0F;
    case 0x0D: return 0x1C;
    case 0x10: case 0xA0: return 0x2A;
    case 0xA1: return 0x36;
    case 0x11: case 0xA2: case 0xA3: return 0x1D;
    case 0x12: case 0xA4: case 0xA5: return 0x38;
    case 0x13: return 0x45;
    case 0x14: return 0x3A;
    case 0x1B: return 0x01;
    case 0x20: return 0x39;
    case 0x21: return 0x49;
    case 0x22: return 0x51;
    case 0x23: return 0x4F;
    case 0x24: return 0x47;
    case 0x25: return 0x4B;
    case 0x26: return 0x48;
    case 0x27: return 0x4D;
    case 0x28: return 0x50;
    case 0x2C: return 0x54;
    case 0x2D: return 0x52;
    case 0x2E: return 0x53;
    case 0x5B: return 0x5B;
    case 0x5C: return 0x5C;
    case 0x6A: return 0x37;
    case 0x6B: return 0x4E;
    case 0x6D: return 0x4A;
    case 0x6E: return 0x53;
    case 0x6F: return 0x35;
    case 0x7A: return 0x57;
    case 0x7B: return 0x58;
    case 0xBA: return 0x27;
    case 0xBB: return 0x0D;
    case 0xBC: return 0x33;
    case 0xBD: return 0x0C;
    case 0xBE: return 0x34;
    case 0xBF: return 0x35;
    case 0xC0: return 0x29;
    case 0xDB: return 0x1A;
    case 0xDC: return 0x2B;
    case 0xDD: return 0x1B;
    case 0xDE: return 0x28;
    default: return 0;
  }
}

// Covers the general codes of Shift, Ctrl and Alt, both Windows keys, and the left and right
// variants 0xA0 to 0xA5.
bool IsModifierKey(unsigned vk) {
  return vk == 0x10 || vk == 0x11 || vk == 0x12 || vk == 0x5B || vk == 0x5C || (vk >= 0xA0 && vk <= 0xA5);
}

}  // namespace

FakeDesktop::FakeDesktop() { live.store(this); }

FakeDesktop::~FakeDesktop() {
  FakeDesktop* self = this;
  // Clears the pointer only if it still names this desktop; one built later stays in use. The
  // exchange needs a variable for the expected value, hence `self`.
  live.compare_exchange_strong(self, nullptr);
}

FakeDesktop::Window* FakeDesktop::Find(WindowHandle window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const FakeDesktop::Window* FakeDesktop::Find(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

void FakeDesktop::Record(std::string call) { calls_.push_back(std::move(call)); }

// --- Building the world

WindowHandle FakeDesktop::AddWindow(const WindowInfo& info) {
  std::lock_guard lock(mutex_);
  // Handles count up and are not given out again, so a handle kept after RemoveWindow does not
  // come to mean another window.
  WindowHandle h = nextHandle_++;
  Window w;
  w.info = info;
  // The window starts with the recording procedure; SetWindowProc can put another in front of it.
  w.proc = ProcOf(&FakeDesktop::OwnWindowProc);
  windows_.emplace(h, std::move(w));
  // Every handle in order_ must have its entry in windows_, because the walks over order_ use
  // at(), which throws for a missing one. The order is that of creation.
  order_.push_back(h);
  return h;
}

void FakeDesktop::RemoveWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  std::vector<WindowHandle> gone{window};
  // The descendants are collected before anything is erased, as the walk needs the parent links of
  // the windows.
  AddChildren(window, gone);
  for (WindowHandle h : gone) {
    windows_.erase(h);
    order_.erase(std::remove(order_.begin(), order_.end(), h), order_.end());
    if (foreground_ == h) foreground_ = 0;
    if (focus_ == h) focus_ = 0;
    if (active_ == h) active_ = 0;
  }
}

void FakeDesktop::SetCaption(WindowHandle window, std::string caption) {
  std::lock_guard lock(mutex_);
  if (Window* w = Find(window)) w->info.caption = std::move(caption);
}

void FakeDesktop::SetEnabled(WindowHandle window, bool enabled) {
  std::lock_guard lock(mutex_);
  if (Window* w = Find(window)) w->info.enabled = enabled;
}

void FakeDesktop::SetText(WindowHandle window, std::string text) {
  std::lock_guard lock(mutex_);
  if (Window* w = Find(window)) w->info.text = std::move(text);
}

// The test's own way to move the foreground: unlike SetForeground it is not recorded, cannot be
// refused and does not check the handle, so 0 leaves no window in front.
void FakeDesktop::BringToFront(WindowHandle window) {
  std::lock_guard lock(mutex_);
  foreground_ = window;
  focus_ = window;
  active_ = window;
}

void FakeDesktop::SwitchForegroundAfter(std::size_t events, WindowHandle window) {
  std::lock_guard lock(mutex_);
  // SendInput counts this down. With 2, the first two events still go to the old window and the
  // third goes to the new one, as when another window pops up in the middle of typing.
  switchAfter_ = events;
  switchTo_ = window;
  if (events == 0) foreground_ = window;
}

void FakeDesktop::RefuseForeground(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseForeground_ = refuse;
}

void FakeDesktop::RefuseForegroundFor(int attempts) {
  std::lock_guard lock(mutex_);
  // Used up by SetForeground calls that name an existing window while RefuseForeground is off;
  // after that many failures the next such call succeeds.
  refuseAttempts_ = attempts;
}

void FakeDesktop::SetTopChild(WindowHandle window, WindowHandle child) {
  std::lock_guard lock(mutex_);
  // Child 0 takes the override away, and TopChild goes back to the first child created.
  if (child == 0) topChildren_.erase(window);
  else topChildren_[window] = child;
}

void FakeDesktop::SetCapsLock(bool on) {
  std::lock_guard lock(mutex_);
  capsLock_ = on;
}

void FakeDesktop::SetKeyForChar(char16_t ch, int key) {
  std::lock_guard lock(mutex_);
  // The override wins over the US layout in KeyForChar; -1 plays a layout that has no key for the
  // character.
  keyOverrides_[ch] = key;
}

void FakeDesktop::HoldHotKey(unsigned modifiers, unsigned virtualKey) {
  std::lock_guard lock(mutex_);
  // Plays a combination that another program owns: RegisterHotKey then refuses it for every
  // window.
  heldElsewhere_.emplace_back(modifiers, virtualKey);
}

void FakeDesktop::SetAnswer(WindowHandle window, unsigned message, MessageResult result) {
  std::lock_guard lock(mutex_);
  // OwnWindowProc returns this for the message; messages without an answer get 0.
  if (Window* w = Find(window)) w->answers[message] = result;
}

void FakeDesktop::SetUserName(std::string name) {
  std::lock_guard lock(mutex_);
  userName_ = std::move(name);
}

void FakeDesktop::FailTrayAdd(bool fail) {
  std::lock_guard lock(mutex_);
  failTrayAdd_ = fail;
}

// --- Looking at what happened

std::vector<InputEvent> FakeDesktop::Inputs() const {
  std::lock_guard lock(mutex_);
  return inputs_;
}

void FakeDesktop::ClearInputs() {
  std::lock_guard lock(mutex_);
  // clear() drops the events but keeps the buffer with their bytes, so the bytes are wiped first.
  WipeBytes(inputs_.data(), inputs_.capacity() * sizeof(InputEvent));
  inputs_.clear();
  // What was typed may have been a password: nothing of it stays behind.
  for (auto& [h, w] : windows_) w.typed.clear();
}

std::string FakeDesktop::Typed(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  // An unknown window gives an empty text, the same as one that nothing was typed into.
  return w ? std::string(w->typed.view()) : std::string();
}

std::vector<std::string> FakeDesktop::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeDesktop::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::vector<FakeDesktop::Message> FakeDesktop::Received(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w ? w->received : std::vector<Message>();
}

std::vector<FakeDesktop::Message> FakeDesktop::Posted() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

std::vector<FakeDesktop::HotKeyRegistration> FakeDesktop::HotKeys() const {
  std::lock_guard lock(mutex_);
  return hotKeys_;
}

std::optional<TrayIconData> FakeDesktop::TrayIcon(WindowHandle window, unsigned id) const {
  std::lock_guard lock(mutex_);
  auto it = tray_.find({window, id});
  if (it == tray_.end()) return std::nullopt;
  return it->second;
}

unsigned FakeDesktop::SleptMilliseconds() const {
  std::lock_guard lock(mutex_);
  return slept_;
}

std::string FakeDesktop::Clipboard() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

// --- Driving the world

MessageResult FakeDesktop::Deliver(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  // The procedure is looked up under the lock but called after its release, because OwnWindowProc
  // takes the mutex itself. A window that has gone since its message was posted gives 0.
  ProcHandle proc = 0;
  {
    std::lock_guard lock(mutex_);
    Window* w = Find(window);
    if (!w) return 0;
    proc = w->proc;
  }
  return CallProc(proc, window, message, wParam, lParam);
}

void FakeDesktop::DispatchPosted() {
  std::vector<Message> batch;
  {
    std::lock_guard lock(mutex_);
    // Takes the whole queue at once: messages that the handlers post while the batch is delivered
    // wait for the next DispatchPosted, so a window that keeps posting to itself cannot hold this
    // call forever.
    batch.swap(posted_);
  }
  for (const Message& m : batch) Deliver(m.window, m.message, m.wParam, m.lParam);
}

bool FakeDesktop::PressHotKey(unsigned modifiers, unsigned virtualKey) {
  HotKeyRegistration found;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const HotKeyRegistration& r) {
      return r.modifiers == modifiers && r.virtualKey == virtualKey;
    });
    if (it == hotKeys_.end()) return false;
    // A copy, because the list may change once the lock is released.
    found = *it;
  }
  // wParam carries the id, lParam the key in its high half and the modifiers in its low half:
  // modifiers 2 with key 0x41 give 0x410002.
  Deliver(found.window, msg::HotKey, static_cast<std::uintptr_t>(found.id),
          static_cast<std::intptr_t>((virtualKey << 16) | modifiers));
  return true;
}

void FakeDesktop::RecreateTaskbar() {
  // Called before the lock is taken, since RegisterMessage takes it too.
  unsigned message = RegisterMessage("TaskbarCreated");
  {
    std::lock_guard lock(mutex_);
    // The icons are gone before the windows hear of it, as when the Windows shell restarts; a
    // program that wants its icon back has to add it again on this message.
    tray_.clear();
  }
  // TopLevelWindows returns a list of its own, so a handler may add or remove windows during the
  // loop.
  for (WindowHandle w : TopLevelWindows()) Deliver(w, message, 0, 0);
}

MessageResult RT_WINDOWPROC FakeDesktop::OwnWindowProc(WindowHandle window, unsigned message,
                                                       std::uintptr_t wParam, std::intptr_t lParam) {
  FakeDesktop* self = live.load();
  if (!self) return 0;
  std::lock_guard lock(self->mutex_);
  Window* w = self->Find(window);
  if (!w) return 0;
  // A window whose procedure was replaced gets a message recorded here only when the new procedure
  // passes it on.
  w->received.push_back({window, message, wParam, lParam});
  auto it = w->answers.find(message);
  return it == w->answers.end() ? 0 : it->second;
}

// --- Desktop: windows

std::vector<WindowHandle> FakeDesktop::TopLevelWindows() {
  std::lock_guard lock(mutex_);
  std::vector<WindowHandle> all;
  for (WindowHandle h : order_) {
    // Parent 0 marks a top-level window.
    if (windows_.at(h).info.parent == 0) all.push_back(h);
  }
  return all;
}

// Depth first, each child directly before its own descendants: when A holds B and C, and B holds
// D, the result for A is B, D, C. The parent itself is not added.
void FakeDesktop::AddChildren(WindowHandle parent, std::vector<WindowHandle>& out) const {
  for (WindowHandle h : order_) {
    if (windows_.at(h).info.parent == parent) {
      out.push_back(h);
      AddChildren(h, out);
    }
  }
}

std::vector<WindowHandle> FakeDesktop::ChildWindows(WindowHandle window) {
  std::lock_guard lock(mutex_);
  std::vector<WindowHandle> all;
  // Window 0 is kept out because top-level windows have parent 0, so the walk would return every
  // window reached from them.
  if (window != 0 && Find(window)) AddChildren(window, all);
  return all;
}

std::string FakeDesktop::WindowCaption(WindowHandle window, std::size_t maxBytes) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  if (!w) return {};
  return w->info.caption.substr(0, CutPoint(w->info.caption, maxBytes));
}

bool FakeDesktop::AskWindowText(WindowHandle window, unsigned timeoutMs, std::size_t maxBytes, std::string& text) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  if (!w) return false;
  // A hung window costs the caller no real time: the timeout is added to the slept total, and
  // `text` stays as it was.
  if (w->info.hung) {
    slept_ += timeoutMs;   // the time the caller would have waited at most
    return false;
  }
  // A window without a text of its own answers with its caption; a text that was set to "" counts
  // as a text.
  const std::string& t = w->info.text ? *w->info.text : w->info.caption;
  text = t.substr(0, CutPoint(t, maxBytes));
  return true;
}

std::string FakeDesktop::ClassName(WindowHandle window, std::size_t maxBytes) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  if (!w) return {};
  return w->info.className.substr(0, CutPoint(w->info.className, maxBytes));
}

WindowHandle FakeDesktop::Parent(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w ? w->info.parent : 0;
}

WindowHandle FakeDesktop::TopChild(WindowHandle window) {
  std::lock_guard lock(mutex_);
  // The override is returned as it was set, without a check that the window exists or is a child.
  if (auto it = topChildren_.find(window); it != topChildren_.end()) return it->second;
  for (WindowHandle h : order_) {
    if (windows_.at(h).info.parent == window) return h;
  }
  return 0;
}

WindowHandle FakeDesktop::DesktopWindow() { return FakeDesktopWindow; }

bool FakeDesktop::IsWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return Find(window) != nullptr;
}

bool FakeDesktop::IsVisible(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w && w->info.visible;
}

bool FakeDesktop::IsIconic(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w && w->iconic;
}

bool FakeDesktop::IsOwnWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w && w->info.own;
}

bool FakeDesktop::IsEnabled(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w && w->info.enabled;
}

bool FakeDesktop::IsShellWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w && w->info.shell;
}

void FakeDesktop::ShowWindow(WindowHandle window, ShowCommand command) {
  // Indexed by the value of the command, so the names must stay in the order of ShowCommand.
  static constexpr const char* names[] = {"Hide", "Show", "Restore", "Minimize"};
  std::lock_guard lock(mutex_);
  // Recorded before the window is looked up, so Calls() also shows calls on windows that do not
  // exist.
  Record(Cat({"ShowWindow ", HandleText(window), " ", names[static_cast<int>(command)]}));
  Window* w = Find(window);
  if (!w) return;
  switch (command) {
    case ShowCommand::Hide: w->info.visible = false; break;
    case ShowCommand::Show: w->info.visible = true; break;
    case ShowCommand::Restore: w->info.visible = true; w->iconic = false; break;
    // A minimized window still counts as visible, as it does on Windows; IsIconic tells it apart.
    case ShowCommand::Minimize: w->info.visible = true; w->iconic = true; break;
  }
}

// --- Desktop: foreground and focus

WindowHandle FakeDesktop::Foreground() {
  std::lock_guard lock(mutex_);
  return foreground_;
}

bool FakeDesktop::SetForeground(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Record(Cat({"SetForeground ", HandleText(window)}));
  // The attempt is already recorded at this point, so a test can count refused ones. A lasting
  // refusal or an unknown window does not use up refuseAttempts_.
  if (refuseForeground_ || !Find(window)) return false;
  if (refuseAttempts_ > 0) {
    --refuseAttempts_;
    return false;
  }
  foreground_ = window;
  active_ = window;
  focus_ = window;
  return true;
}

// Moves the focus only; input still goes to the foreground window. An unknown window changes
// nothing, and the previous focus is returned either way.
WindowHandle FakeDesktop::SetFocus(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Record(Cat({"SetFocus ", HandleText(window)}));
  WindowHandle previous = focus_;
  if (Find(window)) focus_ = window;
  return previous;
}

WindowHandle FakeDesktop::SetActive(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Record(Cat({"SetActive ", HandleText(window)}));
  WindowHandle previous = active_;
  if (Find(window)) active_ = window;
  return previous;
}

bool FakeDesktop::BringToTop(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Record(Cat({"BringToTop ", HandleText(window)}));
  // Stacking is not modelled: the call is recorded and neither the window order nor the foreground
  // changes.
  return Find(window) != nullptr;
}

// --- Desktop: input

void FakeDesktop::Render(const InputEvent& e) {
  // True when one of the keys is held. Each modifier is asked for by its general code and its left
  // and right codes, since events may use either.
  auto down = [&](std::initializer_list<unsigned> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](unsigned k) { return held_.count(k) > 0; });
  };
  const bool shift = down({0x10, 0xA0, 0xA1});
  const bool ctrl = down({0x11, 0xA2, 0xA3});
  const bool alt = down({0x12, 0xA4, 0xA5});
  const bool win = down({0x5B, 0x5C});
  // The prefix has a fixed order: + for Shift, ^ for Ctrl, % for Alt, * for the Windows key.
  auto modifiers = [&](bool withShift) {
    std::string m;
    if (withShift && shift) m += '+';
    if (ctrl) m += '^';
    if (alt) m += '%';
    if (win) m += '*';
    return m;
  };

  std::string out;
  switch (e.type) {
    case InputEvent::Type::Key: {
      // A release writes nothing; it only ends the hold, so a modifier counts from its press up to
      // its release.
      if (e.up) {
        held_.erase(e.code);
        return;
      }
      held_[e.code] = true;
      // Each press toggles the state, and the releases do not matter.
      if (e.code == 0x14) {
        capsLock_ = !capsLock_;
        return;
      }
      if (IsModifierKey(e.code)) return;
      // With Ctrl, Alt or the Windows key held, a key is a command and not text, so it goes to the
      // braced form below.
      if (!ctrl && !alt && !win) {
        if (e.code == 0x09) { out = "\t"; break; }
        if (e.code == 0x0D) { out = "\n"; break; }
        if (e.code == 0x08) { out = "\b"; break; }
        if (char c = UsCharOfKey(e.code, shift, capsLock_)) { out = std::string(1, c); break; }
      }
      // Ctrl+Shift+A is written as "{+^41}", and F5 alone as "{74}", since it gives no character.
      out = Cat({"{", modifiers(true), Hex(e.code, 2), "}"});
      break;
    }
    case InputEvent::Type::Char: {
      // Releases are skipped before the surrogate handling, so the release of a high half that
      // comes ahead of the low half does not disturb the pair.
      if (e.up) return;
      char16_t unit = e.code;
      // A character above U+FFFF comes as two events; the first half waits in pendingHigh_ and
      // writes nothing yet.
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHigh_ = unit;
        return;
      }
      char32_t c = unit;
      if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh_) {
        // For 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((static_cast<char32_t>(pendingHigh_) - 0xD800) << 10) + (unit - 0xDC00);
      }
      // A high half that is followed by anything but a low half is dropped.
      pendingHigh_ = 0;
      AppendUtf8(out, c);
      break;
    }
    case InputEvent::Type::Mouse: {
      if (e.up) return;
      // Indexed by the button's value, so the names must stay in the order of that enum.
      static constexpr const char* names[] = {"MouseLeft", "MouseRight", "MouseMiddle"};
      out = Cat({"{", modifiers(true), names[static_cast<int>(e.button)], "}"});
      break;
    }
  }
  // Without a window in front the text is lost, but the held keys and Caps Lock have been updated
  // all the same.
  if (Window* w = Find(foreground_)) w->typed += out;
}

unsigned FakeDesktop::SendInput(std::span<const InputEvent> events) {
  std::lock_guard lock(mutex_);
  for (const InputEvent& e : events) {
    inputs_.push_back(e);
    Render(e);
    // Checked after the event is rendered, so the event that ends the countdown still reaches the
    // old window. The switch can fall in the middle of one SendInput call.
    if (switchAfter_ > 0 && --switchAfter_ == 0) foreground_ = focus_ = active_ = switchTo_;
  }
  // Every event is reported as taken, even when no window received its text.
  return static_cast<unsigned>(events.size());
}

// The fake's windows take their input at once; a hung one never answers.
bool FakeDesktop::AwaitInput(WindowHandle window, unsigned) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w && !w->info.hung;
}

int FakeDesktop::KeyForChar(char16_t ch) {
  std::lock_guard lock(mutex_);
  auto it = keyOverrides_.find(ch);
  return it != keyOverrides_.end() ? it->second : UsKeyForChar(ch);
}

// Needs no lock, as the table is constant. 0 means that the key has no scan code there.
unsigned FakeDesktop::ScanCode(unsigned virtualKey) { return UsScanCode(virtualKey); }

bool FakeDesktop::CapsLockOn() {
  std::lock_guard lock(mutex_);
  return capsLock_;
}

void FakeDesktop::Sleep(unsigned milliseconds) {
  std::lock_guard lock(mutex_);
  // Nothing really waits; a test reads the total from SleptMilliseconds, which also holds the
  // timeouts spent on hung windows.
  slept_ += milliseconds;
}

// --- Desktop: hot keys

bool FakeDesktop::RegisterHotKey(WindowHandle window, int id, unsigned modifiers, unsigned virtualKey) {
  std::lock_guard lock(mutex_);
  if (!Find(window)) return false;
  for (const auto& [m, k] : heldElsewhere_) {
    if (m == modifiers && k == virtualKey) return false;
  }
  for (const auto& r : hotKeys_) {
    // An id may be used once per window, and a combination once among all windows.
    if ((r.window == window && r.id == id) || (r.modifiers == modifiers && r.virtualKey == virtualKey)) return false;
  }
  hotKeys_.push_back({window, id, modifiers, virtualKey});
  return true;
}

bool FakeDesktop::UnregisterHotKey(WindowHandle window, int id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(),
                         [&](const HotKeyRegistration& r) { return r.window == window && r.id == id; });
  if (it == hotKeys_.end()) return false;
  hotKeys_.erase(it);
  return true;
}

// --- Desktop: notification area

IconHandle FakeDesktop::LoadProgramIcon(std::string_view resourceName) {
  std::lock_guard lock(mutex_);
  auto it = std::find(icons_.begin(), icons_.end(), resourceName);
  // A new name goes to the end, so the handles given earlier stay valid: the first name gets
  // 0x1C0, the second 0x1C1, and asking for a name again gives the same handle.
  if (it == icons_.end()) it = icons_.insert(icons_.end(), std::string(resourceName));
  return 0x1C0 + static_cast<IconHandle>(it - icons_.begin());
}

bool FakeDesktop::AddTrayIcon(const TrayIconData& data) {
  std::lock_guard lock(mutex_);
  if (failTrayAdd_ || !Find(data.window)) return false;
  // emplace does not overwrite: adding the same window and id twice returns false and keeps the
  // first icon's data.
  return tray_.emplace(std::make_pair(data.window, data.id), data).second;
}

bool FakeDesktop::DeleteTrayIcon(WindowHandle window, unsigned id) {
  std::lock_guard lock(mutex_);
  return tray_.erase({window, id}) > 0;
}

unsigned FakeDesktop::RegisterMessage(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto it = registered_.find(name);
  if (it != registered_.end()) return it->second;
  // Registered messages lie from 0xC000 up, as on Windows. Entries are not removed, so the map's
  // size gives a new number each time: 0xC000, then 0xC001.
  unsigned number = 0xC000 + static_cast<unsigned>(registered_.size());
  registered_.emplace(std::string(name), number);
  return number;
}

// --- Desktop: window procedures and messages

ProcHandle FakeDesktop::WindowProcOf(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w ? w->proc : 0;
}

ProcHandle FakeDesktop::SetWindowProc(WindowHandle window, ProcHandle proc) {
  std::lock_guard lock(mutex_);
  Window* w = Find(window);
  if (!w || proc == 0) return 0;
  // The caller needs the old procedure to pass messages on to it through CallProc. A result of 0
  // means that nothing was replaced.
  ProcHandle previous = w->proc;
  w->proc = proc;
  return previous;
}

MessageResult FakeDesktop::CallProc(ProcHandle proc, WindowHandle window, unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
  if (proc == 0) return 0;
  // The handle must come from a function with the WindowProc signature. No lock is held here, so
  // the procedure may use the desktop freely.
  return reinterpret_cast<WindowProc>(proc)(window, message, wParam, lParam);
}

MessageResult FakeDesktop::DefaultProc(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) { return 0; }

bool FakeDesktop::Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  std::lock_guard lock(mutex_);
  if (!Find(window)) return false;
  // Only queued; the window sees the message when the test calls DispatchPosted.
  posted_.push_back({window, message, wParam, lParam});
  return true;
}

// --- Desktop: shell, programs, user, clipboard

std::string FakeDesktop::UserName() {
  std::lock_guard lock(mutex_);
  return userName_;
}

bool FakeDesktop::ShellOpen(std::string_view target) {
  std::lock_guard lock(mutex_);
  // Nothing is opened; the recorded call is the whole effect, and the same holds for RunProgram.
  Record(Cat({"ShellOpen ", target}));
  return true;
}

bool FakeDesktop::RunProgram(std::string_view commandLine) {
  std::lock_guard lock(mutex_);
  Record(Cat({"RunProgram ", commandLine}));
  return true;
}

bool FakeDesktop::SetClipboardText(std::string_view text) {
  std::lock_guard lock(mutex_);
  Record(Cat({"SetClipboard ", text}));
  // The clipboard is a string in this object, so the system's own stays untouched.
  clipboard_ = std::string(text);
  return true;
}

bool FakeDesktop::ClipboardText(std::string& text) {
  std::lock_guard lock(mutex_);
  text = clipboard_;
  return true;
}

}  // namespace rt::os
