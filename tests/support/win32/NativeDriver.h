#pragma once
// The test driver for real windows: the same operations as the headless driver
// (tests/support/UiDriver.h), but every input goes through the native controls as a user's would:
// a button gets BM_CLICK, an entry gets its characters as WM_CHAR, a list row is selected in the
// list view, a tab is clicked, a menu item sends its command. The native notifications then reach
// the model through the Win32 backend. Message boxes are real dialogs, found on the screen and
// answered by pressing their buttons.
//
// Each input runs on the window's own thread and returns once every runtime thread has nothing
// left to do, so a test reads the results at once. Time moves only with Advance.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"
#include "platform/ui/win32/Win32.h"
#include "tests/support/win32/RealWindows.h"

namespace rt::test {

class NativeDriver;

class NativeProbe {
 public:
  NativeProbe() = default;
  NativeProbe(NativeDriver* driver, int thread, Window* window) : driver_(driver), thread_(thread), window_(window) {}

  bool Exists() const;
  explicit operator bool() const { return Exists(); }
  int Thread() const { return thread_; }
  // True while the native window is on the screen.
  bool Shown() const;

  // ---- input through the native controls; false when a user could not give it ----
  bool Type(Control c, std::string_view text);      // focus, replace the contents, complete
  bool TypeKeys(Control c, std::string_view text);  // focus, one character at a time
  bool Key(int code);                               // a key on the focused control
  bool Press(Control c);
  bool Choose(Control c, int choice);
  bool ChooseText(Control c, std::string_view text);
  bool Focus(Control c);
  bool Scroll(Control c, int direction);
  bool Close();
  bool Iconize();
  bool Restore();

  // ---- the model, read after the threads settled ----
  Value Get(Control c, Prop p, int index = 0) const;
  std::string Text(Control c = 0) const;
  std::string Title() const { return Text(0); }
  bool Visible(Control c) const;
  bool Enabled(Control c) const;
  int Choice(Control c) const;
  Control FocusControl() const;
  std::string Cell(Control list, int row, int column) const;
  const Window* Raw() const { return window_; }

  // ---- the native side ----
  HWND Handle() const;
  HWND ControlWindow(Control c) const;
  std::string NativeText(Control c) const;
  bool NativeVisible(Control c) const;
  bool NativeEnabled(Control c) const;
  // Where a control lies on the screen.
  RECT ScreenRect(Control c) const;
  // The controls the window made at run time of a kind, in the order it made them.
  std::vector<Control> Made(ControlKind kind) const;

 private:
  // Runs an input on the window's thread (while it is its thread's active window) and settles.
  bool OnThread(std::function<bool(Window&)> input);

  NativeDriver* driver_ = nullptr;
  int thread_ = 0;
  Window* window_ = nullptr;
};

class NativeDriver {
 public:
  // A fake clock and the Win32 backend.
  explicit NativeDriver(int date = 0, int time = 12 * 360000);
  // Answers the message boxes still open, closes the windows, waits for the threads, puts the
  // clock back.
  ~NativeDriver();
  NativeDriver(const NativeDriver&) = delete;
  NativeDriver& operator=(const NativeDriver&) = delete;

  FakeClock& Clock() { return clock_; }

  int Start(std::function<void()> procedure, std::size_t stackSize = 0);
  bool Settle(int timeoutMilliseconds = WaitLimitMs);
  NativeProbe ActiveWindow(int thread);
  // The thread's active window once it is on the screen (with this title, when one is given), the
  // threads settled; an empty probe when it never came.
  NativeProbe Shown(int thread, const std::string& title = {});
  void Advance(int milliseconds);

  // ---- message boxes on the screen ----
  std::optional<MessageRequest> PendingMessage(int thread = 0);
  // Presses the button of the oldest message box (of a thread, 0 any) and settles.
  bool Answer(int button, int thread = 0);
  // The message box's window, nullptr when none is shown.
  HWND MessageWindow(int thread = 0);
  // Answers the message boxes a test left open with their default buttons (OK when they have
  // none), so that their windows can close.
  void AnswerOpenMessages();
  // Closes the thread's windows one after the other (a message box asking on the way gets
  // `answer`, its default button when 0) and waits until the thread has ended.
  bool EndThread(int thread, int answer = 0);

  bool WaitThreadEnded(int thread, int timeoutMilliseconds = WaitLimitMs);
  // Waits until the condition holds (checked every few milliseconds); false after the time-out.
  static bool WaitFor(const std::function<bool()>& condition, int timeoutMilliseconds = WaitLimitMs);
  // Waits until the condition holds once the threads have settled.
  bool WaitSettled(const std::function<bool()>& condition);

 private:
  FakeClock clock_;
};

// Starts the stand-in frame (ProgramFolder.h's StandInFrame) on thread 1 and a list window's
// procedure on a thread of its own inside it, as the program starts them, and waits until the list
// is on the screen; false when the frame did not get thread 1 or the list never showed.
bool StartListInFrame(NativeDriver& ui, int frameWidth, int frameHeight, std::function<void()> list, int& frameThread,
                      int& listThread, NativeProbe& shown);

}  // namespace rt::test
