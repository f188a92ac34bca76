// Natively there is no window system: an empty desktop with no windows, on which every action
// fails and nothing is typed. Tests install a FakeDesktop instead.
#include "platform/os/Desktop.h"

namespace rt::os {

namespace {

// Holds no state, so no call can change what a later one answers. The answers agree with each
// other: the window lists are empty, the handles are 0, and IsWindow denies every handle, so code
// that walks the windows ends at once.
class EmptyDesktop final : public Desktop {
 public:
  std::vector<WindowHandle> TopLevelWindows() override { return {}; }
  std::vector<WindowHandle> ChildWindows(WindowHandle) override { return {}; }
  std::string WindowCaption(WindowHandle, std::size_t) override { return {}; }
  // Leaves the caller's string as it was, so only the result tells that there is no answer.
  bool AskWindowText(WindowHandle, unsigned, std::size_t, std::string&) override { return false; }
  std::string ClassName(WindowHandle, std::size_t) override { return {}; }
  WindowHandle Parent(WindowHandle) override { return 0; }
  WindowHandle TopChild(WindowHandle) override { return 0; }
  WindowHandle DesktopWindow() override { return 0; }
  bool IsWindow(WindowHandle) override { return false; }
  bool IsVisible(WindowHandle) override { return false; }
  bool IsIconic(WindowHandle) override { return false; }
  bool IsOwnWindow(WindowHandle) override { return false; }
  bool IsShellWindow(WindowHandle) override { return false; }
  bool IsEnabled(WindowHandle) override { return false; }
  void ShowWindow(WindowHandle, ShowCommand) override {}
  WindowHandle Foreground() override { return 0; }
  bool SetForeground(WindowHandle) override { return false; }
  WindowHandle SetFocus(WindowHandle) override { return 0; }
  WindowHandle SetActive(WindowHandle) override { return 0; }
  bool BringToTop(WindowHandle) override { return false; }
  // None of the events is taken: for four events the answer is 0, not 4. An empty span gets 0 as
  // well.
  unsigned SendInput(std::span<const InputEvent>) override { return 0; }
  bool AwaitInput(WindowHandle, unsigned) override { return false; }
  // The answer is -1, not 0, for a character without a key.
  int KeyForChar(char16_t) override { return -1; }
  unsigned ScanCode(unsigned) override { return 0; }
  bool CapsLockOn() override { return false; }
  // Returns at once, so a loop that waits by sleeping gets no delay here and must end by its own
  // count.
  void Sleep(unsigned) override {}
  bool RegisterHotKey(WindowHandle, int, unsigned, unsigned) override { return false; }
  bool UnregisterHotKey(WindowHandle, int) override { return false; }
  IconHandle LoadProgramIcon(std::string_view) override { return 0; }
  bool AddTrayIcon(const TrayIconData&) override { return false; }
  bool DeleteTrayIcon(WindowHandle, unsigned) override { return false; }
  unsigned RegisterMessage(std::string_view) override { return 0; }
  ProcHandle WindowProcOf(WindowHandle) override { return 0; }
  // The new procedure is not kept: WindowProcOf still answers 0 afterwards.
  ProcHandle SetWindowProc(WindowHandle, ProcHandle) override { return 0; }
  // Does not run the procedure it is given, so a message passed along a chain of procedures ends
  // here with 0.
  MessageResult CallProc(ProcHandle, WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
  MessageResult DefaultProc(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
  bool Post(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override { return false; }
  std::string UserName() override { return {}; }
  bool ShellOpen(std::string_view) override { return false; }
  bool RunProgram(std::string_view) override { return false; }
  bool SetClipboardText(std::string_view) override { return false; }
  bool ClipboardText(std::string&) override { return false; }
};

}  // namespace

// The desktop is built on the first call, which C++ makes safe between threads, and every call
// returns the same object. The caller gets a reference and must not delete it.
Desktop& SystemDesktop() {
  static EmptyDesktop desktop;
  return desktop;
}

}  // namespace rt::os
