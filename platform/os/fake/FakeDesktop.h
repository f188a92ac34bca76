#pragma once
// A desktop for tests, in every build: a small world of windows that the test builds, and a
// record of everything done to it (input events, foreground changes, hot keys, tray icons,
// messages, programs started). Install it with UseDesktop(&fake) (or a ScopedDesktop) and put the
// system's back afterwards.
//
// The world: top-level windows in the order they were added (which the fake never changes),
// each with children; a foreground window that receives what is typed; a US keyboard layout
// with its scan codes; CapsLock, toggled by pressing it. What arrives in a window is rendered
// by Typed(): characters as they are (Tab "\t", Enter "\n", Backspace "\b"), every other key or
// a key with Ctrl, Alt or Win held as "{" modifiers, hex code "}" (modifiers "+" Shift, "^" Ctrl,
// "%" Alt, "*" Win: "{^%70}" for Ctrl+Alt+F1), clicks as "{MouseLeft}", "{MouseRight}",
// "{MouseMiddle}" (one per button press).
//
// Thread-safe: every operation takes the fake's lock; window procedures run outside it.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Secret.h"
#include "platform/os/Desktop.h"

namespace rt::os {

class FakeDesktop final : public Desktop {
 public:
  struct WindowInfo {
    std::string caption;                 // the caption the system keeps
    std::string className = "FakeWindow";
    WindowHandle parent = 0;             // 0: a top-level window
    bool visible = true;
    bool own = false;                    // a window of this process
    bool shell = false;                  // a window of the shell (taskbar, notification area)
    bool enabled = true;                 // takes input (false: disabled, as under a modal box)
    std::optional<std::string> text;     // what WM_GETTEXT answers, when not the caption
    bool hung = false;                   // answers no message
  };

  struct Message {
    WindowHandle window = 0;
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    friend bool operator==(const Message&, const Message&) = default;
  };

  struct HotKeyRegistration {
    WindowHandle window = 0;
    int id = 0;
    unsigned modifiers = 0;
    unsigned virtualKey = 0;
    friend bool operator==(const HotKeyRegistration&, const HotKeyRegistration&) = default;
  };

  FakeDesktop();
  ~FakeDesktop() override;
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  // --- Building the world
  WindowHandle AddWindow(const WindowInfo& info);
  void RemoveWindow(WindowHandle window);   // with its descendants
  void SetCaption(WindowHandle window, std::string caption);
  void SetEnabled(WindowHandle window, bool enabled);
  void SetText(WindowHandle window, std::string text);   // the WM_GETTEXT answer
  // The user brings a window to the front (0: none is in front).
  void BringToFront(WindowHandle window);
  // After `events` more input events have arrived, the user brings `window` to the front.
  void SwitchForegroundAfter(std::size_t events, WindowHandle window);
  // From now on SetForeground fails (another program keeps the foreground).
  void RefuseForeground(bool refuse);
  // The next `attempts` calls of SetForeground fail, the later ones succeed.
  void RefuseForegroundFor(int attempts);
  // What TopChild answers for a window (instead of its first child); 0 goes back to that.
  void SetTopChild(WindowHandle window, WindowHandle child);
  void SetCapsLock(bool on);
  // Overrides the layout's key for a character (-1: the layout has none).
  void SetKeyForChar(char16_t ch, int key);
  // Another program holds this hot-key combination: registering it fails.
  void HoldHotKey(unsigned modifiers, unsigned virtualKey);
  // What a window's own procedure answers to a message (default 0).
  void SetAnswer(WindowHandle window, unsigned message, MessageResult result);
  void SetUserName(std::string name);
  void FailTrayAdd(bool fail);

  // --- Looking at what happened
  std::vector<InputEvent> Inputs() const;
  // Forgets the events and what each window received (overwritten: it may have been a password).
  void ClearInputs();
  std::string Typed(WindowHandle window) const;
  // Calls that changed something, in order: "SetForeground 0x101", "SetFocus 0x101",
  // "SetActive 0x101", "BringToTop 0x101", "ShowWindow 0x101 Hide", "ShellOpen <target>",
  // "RunProgram <line>", "SetClipboard <text>".
  std::vector<std::string> Calls() const;
  void ClearCalls();
  // The messages a window's own procedure received (after any subclass procedures).
  std::vector<Message> Received(WindowHandle window) const;
  std::vector<Message> Posted() const;
  std::vector<HotKeyRegistration> HotKeys() const;
  std::optional<TrayIconData> TrayIcon(WindowHandle window, unsigned id) const;
  unsigned SleptMilliseconds() const;
  std::string Clipboard() const;

  // --- Driving the world
  // Sends a message through the window's current procedure, as the system would.
  MessageResult Deliver(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  // Delivers the posted messages, oldest first.
  void DispatchPosted();
  // The user presses a registered hot key: WM_HOTKEY to its window. False when none is registered.
  bool PressHotKey(unsigned modifiers, unsigned virtualKey);
  // The taskbar is re-created: every icon is gone and "TaskbarCreated" goes to every top-level
  // window.
  void RecreateTaskbar();

  // A window's own procedure, as the fake installs it. Compare procedures with WindowProcOf of a
  // window, never with &OwnWindowProc: across a DLL boundary a function's address differs.
  static MessageResult RT_WINDOWPROC OwnWindowProc(WindowHandle window, unsigned message,
                                                   std::uintptr_t wParam, std::intptr_t lParam);

  // --- Desktop
  std::vector<WindowHandle> TopLevelWindows() override;
  std::vector<WindowHandle> ChildWindows(WindowHandle window) override;
  std::string WindowCaption(WindowHandle window, std::size_t maxBytes) override;
  bool AskWindowText(WindowHandle window, unsigned timeoutMs, std::size_t maxBytes, std::string& text) override;
  std::string ClassName(WindowHandle window, std::size_t maxBytes) override;
  WindowHandle Parent(WindowHandle window) override;
  WindowHandle TopChild(WindowHandle window) override;
  WindowHandle DesktopWindow() override;
  bool IsWindow(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  bool IsIconic(WindowHandle window) override;
  bool IsOwnWindow(WindowHandle window) override;
  bool IsShellWindow(WindowHandle window) override;
  bool IsEnabled(WindowHandle window) override;
  void ShowWindow(WindowHandle window, ShowCommand command) override;
  WindowHandle Foreground() override;
  bool SetForeground(WindowHandle window) override;
  WindowHandle SetFocus(WindowHandle window) override;
  WindowHandle SetActive(WindowHandle window) override;
  bool BringToTop(WindowHandle window) override;
  unsigned SendInput(std::span<const InputEvent> events) override;
  bool AwaitInput(WindowHandle window, unsigned events) override;
  int KeyForChar(char16_t ch) override;
  unsigned ScanCode(unsigned virtualKey) override;
  bool CapsLockOn() override;
  void Sleep(unsigned milliseconds) override;
  bool RegisterHotKey(WindowHandle window, int id, unsigned modifiers, unsigned virtualKey) override;
  bool UnregisterHotKey(WindowHandle window, int id) override;
  IconHandle LoadProgramIcon(std::string_view resourceName) override;
  bool AddTrayIcon(const TrayIconData& data) override;
  bool DeleteTrayIcon(WindowHandle window, unsigned id) override;
  unsigned RegisterMessage(std::string_view name) override;
  ProcHandle WindowProcOf(WindowHandle window) override;
  ProcHandle SetWindowProc(WindowHandle window, ProcHandle proc) override;
  MessageResult CallProc(ProcHandle proc, WindowHandle window, unsigned message, std::uintptr_t wParam,
                         std::intptr_t lParam) override;
  MessageResult DefaultProc(WindowHandle window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam) override;
  bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
  std::string UserName() override;
  bool ShellOpen(std::string_view target) override;
  bool RunProgram(std::string_view commandLine) override;
  bool SetClipboardText(std::string_view text) override;
  bool ClipboardText(std::string& text) override;

 private:
  struct Window {
    WindowInfo info;
    bool iconic = false;
    ProcHandle proc = 0;
    std::vector<Message> received;
    std::map<unsigned, MessageResult> answers;
    SecretString typed;  // a password perhaps: its storage is overwritten as it grows or goes
  };

  Window* Find(WindowHandle window);
  const Window* Find(WindowHandle window) const;
  void AddChildren(WindowHandle parent, std::vector<WindowHandle>& out) const;
  void Record(std::string call);
  void Render(const InputEvent& e);

  mutable std::mutex mutex_;
  std::map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> order_;   // creation order
  WindowHandle nextHandle_ = 0x100;
  WindowHandle foreground_ = 0;
  WindowHandle focus_ = 0;
  WindowHandle active_ = 0;
  bool refuseForeground_ = false;
  int refuseAttempts_ = 0;
  std::map<WindowHandle, WindowHandle> topChildren_;
  bool capsLock_ = false;
  bool failTrayAdd_ = false;
  std::map<unsigned, bool> held_;      // keys down
  std::map<char16_t, int> keyOverrides_;
  std::vector<std::pair<unsigned, unsigned>> heldElsewhere_;
  std::vector<HotKeyRegistration> hotKeys_;
  std::map<std::pair<WindowHandle, unsigned>, TrayIconData> tray_;
  std::map<std::string, unsigned, std::less<>> registered_;
  std::vector<InputEvent> inputs_;
  std::vector<std::string> calls_;
  std::vector<Message> posted_;
  std::vector<std::string> icons_;
  unsigned slept_ = 0;
  std::string userName_ = "tester";
  std::string clipboard_;
  char16_t pendingHigh_ = 0;
  std::size_t switchAfter_ = 0;       // input events until the switch; 0: none pending
  WindowHandle switchTo_ = 0;   // a high surrogate typed as a character, waiting for its partner
};

// Installs a desktop for the life of a scope.
class ScopedDesktop {
 public:
  explicit ScopedDesktop(Desktop& desktop) { UseDesktop(&desktop); }
  ~ScopedDesktop() { UseDesktop(nullptr); }
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;
};

}  // namespace rt::os
