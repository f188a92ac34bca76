#pragma once
// The desktop seam: every call into the window system that the desktop support classes, the
// frame and the send make. Program code never calls the window system itself; it goes through
// CurrentDesktop(), which is the real one on Windows (win32/Desktop.cpp), an empty desktop
// natively (posix/Desktop.cpp), or a FakeDesktop (fake/FakeDesktop.h) that a test installs.
//
// Handles and window procedures are pointer-sized. Texts are UTF-8; the Windows side uses the
// W functions. Message numbers, key codes and flags are the window system's own values.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The calling convention of a window procedure (it matters on 32-bit Windows only).
#if defined(_WIN32) && !defined(_WIN64)
#define RT_WINDOWPROC __stdcall
#else
#define RT_WINDOWPROC
#endif

namespace rt::os {

using WindowHandle = std::uintptr_t;   // 0: no window
using ProcHandle = std::uintptr_t;     // a window procedure as the system gives it; 0: none
using IconHandle = std::uintptr_t;     // 0: no icon
using MessageResult = std::intptr_t;

// A window procedure of ours. Install it with ProcOf(); call a procedure that the system gave
// (a ProcHandle) only through Desktop::CallProc.
using WindowProc = MessageResult(RT_WINDOWPROC*)(WindowHandle window, unsigned message,
                                                 std::uintptr_t wParam, std::intptr_t lParam);
inline ProcHandle ProcOf(WindowProc proc) { return reinterpret_cast<ProcHandle>(proc); }

// Window messages used by the desktop classes and their tests.
namespace msg {
constexpr unsigned SetText = 0x000C;
constexpr unsigned GetText = 0x000D;
constexpr unsigned QueryEndSession = 0x0011;
constexpr unsigned EndSession = 0x0016;
constexpr unsigned NcDestroy = 0x0082;
constexpr unsigned LButtonDown = 0x0201;
constexpr unsigned LButtonUp = 0x0202;
constexpr unsigned LButtonDblClk = 0x0203;
constexpr unsigned RButtonDown = 0x0204;
constexpr unsigned RButtonUp = 0x0205;
constexpr unsigned RButtonDblClk = 0x0206;
constexpr unsigned MButtonDown = 0x0207;
constexpr unsigned MButtonUp = 0x0208;
constexpr unsigned MButtonDblClk = 0x0209;
constexpr unsigned HotKey = 0x0312;
constexpr unsigned User = 0x0400;
}  // namespace msg

// Virtual-key codes that the desktop classes press themselves.
namespace vk {
constexpr unsigned Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                   Menu = 0x12, Capital = 0x14, Escape = 0x1B, Space = 0x20, LWin = 0x5B;
}

// Modifier set of a hot-key registration (the system's values).
namespace hotkeymod {
constexpr unsigned Alt = 1, Control = 2, Shift = 4, Win = 8;
}

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// One simulated input event.
struct InputEvent {
  enum class Type : std::uint8_t {
    Key,    // a virtual key with its scan code
    Char,   // one UTF-16 code unit typed as a character, with no key behind it
    Mouse,  // a button at the current cursor position, no movement
  };
  Type type = Type::Key;
  bool up = false;
  std::uint16_t code = 0;   // Key: virtual-key code; Char: the UTF-16 unit
  std::uint16_t scan = 0;   // Key: scan code
  MouseButton button = MouseButton::Left;

  static InputEvent KeyDown(unsigned vk, unsigned scan) { return {Type::Key, false, Narrow(vk), Narrow(scan)}; }
  static InputEvent KeyUp(unsigned vk, unsigned scan) { return {Type::Key, true, Narrow(vk), Narrow(scan)}; }
  static InputEvent CharDown(char16_t unit) { return {Type::Char, false, unit, 0}; }
  static InputEvent CharUp(char16_t unit) { return {Type::Char, true, unit, 0}; }
  static InputEvent MouseDown(MouseButton b) { return {Type::Mouse, false, 0, 0, b}; }
  static InputEvent MouseUp(MouseButton b) { return {Type::Mouse, true, 0, 0, b}; }

  friend bool operator==(const InputEvent&, const InputEvent&) = default;

 private:
  static std::uint16_t Narrow(unsigned v) { return static_cast<std::uint16_t>(v); }
};

// The notification-area icon data (the system's structure is filled from it, sized by sizeof).
struct TrayIconData {
  WindowHandle window = 0;
  unsigned id = 0;
  unsigned callbackMessage = 0;
  IconHandle icon = 0;
  std::string tip;   // UTF-8; cut to what the notification area takes
};

enum class ShowCommand : std::uint8_t { Hide, Show, Restore, Minimize };

class Desktop {
 public:
  virtual ~Desktop() = default;

  // --- Windows
  // The top-level windows in the order in which the system enumerates them.
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;
  // Every descendant of a window (children, grandchildren, ...) in the system's order.
  virtual std::vector<WindowHandle> ChildWindows(WindowHandle window) = 0;
  // The caption the system keeps for a window, read without sending the window a message, so a
  // busy or hung window (ours or another program's) never blocks the caller. At most maxBytes.
  virtual std::string WindowCaption(WindowHandle window, std::size_t maxBytes) = 0;
  // Asks the window for its text (WM_GETTEXT), giving up on a hung window and after timeoutMs.
  // False when no answer came.
  virtual bool AskWindowText(WindowHandle window, unsigned timeoutMs, std::size_t maxBytes, std::string& text) = 0;
  virtual std::string ClassName(WindowHandle window, std::size_t maxBytes) = 0;
  virtual WindowHandle Parent(WindowHandle window) = 0;
  virtual WindowHandle TopChild(WindowHandle window) = 0;   // the topmost child window, 0 none
  virtual WindowHandle DesktopWindow() = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  virtual bool IsVisible(WindowHandle window) = 0;
  // False for a disabled window (one that takes no input, such as a window under a modal box).
  virtual bool IsEnabled(WindowHandle window) = 0;
  virtual bool IsIconic(WindowHandle window) = 0;
  // True when the window belongs to this process.
  virtual bool IsOwnWindow(WindowHandle window) = 0;
  // True for a window of the shell, or one it owns: the taskbar, the notification area and its
  // overflow, the desktop. Keystrokes are never meant for them.
  virtual bool IsShellWindow(WindowHandle window) = 0;
  virtual void ShowWindow(WindowHandle window, ShowCommand command) = 0;

  // --- Foreground and focus
  virtual WindowHandle Foreground() = 0;
  virtual bool SetForeground(WindowHandle window) = 0;
  virtual WindowHandle SetFocus(WindowHandle window) = 0;     // the previous focus
  virtual WindowHandle SetActive(WindowHandle window) = 0;    // the previous active window
  virtual bool BringToTop(WindowHandle window) = 0;

  // --- Input
  // Injects the events as one batch; the number injected.
  virtual unsigned SendInput(std::span<const InputEvent> events) = 0;
  // Waits until the thread of `window` has taken the last `events` input events and handled what
  // they gave (a character, a change of focus), so that nothing injected later can reach it, or a
  // window it turned to, before the caller has looked again. False when the window did not answer
  // within a few seconds (it is hung or gone).
  virtual bool AwaitInput(WindowHandle window, unsigned events) = 0;
  // The keyboard layout's key for a character: low byte the virtual key, high byte the shift
  // state (1 Shift, 2 Ctrl, 4 Alt); -1 when the layout has no key for it.
  virtual int KeyForChar(char16_t ch) = 0;
  // The scan code of a virtual key (0 when there is none).
  virtual unsigned ScanCode(unsigned virtualKey) = 0;
  virtual bool CapsLockOn() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;

  // --- Hot keys (modifiers: hotkeymod bits)
  virtual bool RegisterHotKey(WindowHandle window, int id, unsigned modifiers, unsigned virtualKey) = 0;
  virtual bool UnregisterHotKey(WindowHandle window, int id) = 0;

  // --- Notification area
  // An icon resource of the program's own module; 0 when there is none.
  virtual IconHandle LoadProgramIcon(std::string_view resourceName) = 0;
  virtual bool AddTrayIcon(const TrayIconData& data) = 0;
  virtual bool DeleteTrayIcon(WindowHandle window, unsigned id) = 0;
  // The number of a registered window message ("TaskbarCreated"); 0 on failure.
  virtual unsigned RegisterMessage(std::string_view name) = 0;

  // --- Window procedures and messages
  virtual ProcHandle WindowProcOf(WindowHandle window) = 0;
  // Installs a procedure; the one it replaced (0 on failure).
  virtual ProcHandle SetWindowProc(WindowHandle window, ProcHandle proc) = 0;
  virtual MessageResult CallProc(ProcHandle proc, WindowHandle window, unsigned message,
                                 std::uintptr_t wParam, std::intptr_t lParam) = 0;
  // The system's default handling of a message.
  virtual MessageResult DefaultProc(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) = 0;
  virtual bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

  // --- Shell, programs, user, clipboard
  virtual std::string UserName() = 0;                         // the network user name; "" on failure
  virtual bool ShellOpen(std::string_view target) = 0;        // a URL or document, with its program
  virtual bool RunProgram(std::string_view commandLine) = 0;  // started, not waited for
  virtual bool SetClipboardText(std::string_view text) = 0;
  virtual bool ClipboardText(std::string& text) = 0;
};

// The desktop in use: the system's unless a test installed another. UseDesktop(nullptr) goes
// back to the system's. The installed desktop must outlive its use.
Desktop& CurrentDesktop();
void UseDesktop(Desktop* desktop);
// The system's desktop (an empty one where there is no window system).
Desktop& SystemDesktop();

}  // namespace rt::os
