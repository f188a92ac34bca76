#pragma once
// The headless test driver: runs window procedures on real runtime threads without native windows
// and drives them as a user would, from the test's own thread.
//
//   rt::test::UiDriver ui;                       // a fake clock and the headless backend
//   int t = ui.Start([] { UpdateOVCAT(); });     // the procedure on a runtime thread
//   auto w = ui.ActiveWindow(t);
//   w.Type(CategoryEntry, "Banking");
//   w.Press(OkButton);
//   ui.Answer(rt::ButtonYes);                    // the message box it showed
//   EXPECT_TRUE(ui.WaitThreadEnded(t));
//
// Every input waits until all runtime threads have nothing left to do (each is in an event loop
// with empty queues, in a dialog, or asleep until the clock moves) before it returns, so a test
// reads the results of its input at once. Time moves only with Advance.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Value.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/support/WaitLimit.h"

namespace rt::test {

class UiDriver;

// Runs `input` on the window's own thread as its next queued work, between two settles of a
// driver; false when the window is not its thread's active window or `input` says so. Both the
// headless and the native driver put their inputs through here.
bool RunOnWindowThread(int thread, Window* window, const std::function<void()>& settle,
                       std::function<bool(Window&)> input);

// A window open on a runtime thread. Inputs go to it only while it is its thread's active window.
class WindowProbe {
 public:
  WindowProbe() = default;
  WindowProbe(UiDriver* driver, int thread, Window* window) : driver_(driver), thread_(thread), window_(window) {}

  // True while the window is open.
  bool Exists() const;
  explicit operator bool() const { return Exists(); }
  int Thread() const { return thread_; }

  // ---- input; false when it cannot happen (window gone or not active, control hidden or disabled) ----
  // Focuses the control, replaces its contents and completes it (as Tab would).
  bool Type(Control c, std::string_view text);
  // Focuses the control and types the text character by character (immediate mode sees each one).
  bool TypeKeys(Control c, std::string_view text);
  // A key on the focused control (codes of Keys.h, with ShiftKey, CtrlKey, AltKey).
  bool Key(int code, char32_t character = 0);
  // Clicks a button, menu item, toolbar button, region, check box or radio.
  bool Press(Control c);
  // Clicks a control with the mouse at a point of the window, in the window's measure (pixels when
  // it counts in them) from the top-left corner of its client area.
  bool PressAt(Control c, int x, int y);
  // Picks a row of a list, drop list or combo, a tab of a sheet, a radio of an option.
  bool Choose(Control c, int choice);
  // Picks the row of a drop list or combo whose text is `text`.
  bool ChooseText(Control c, std::string_view text);
  bool Focus(Control c);
  bool Scroll(Control c, int direction);
  // Drags the scroll thumb of a page-loaded list to a place from 1 (top) to 100 (bottom).
  bool DragThumb(Control list, int position);
  // Drags row `row` of list `from` onto list `to` and drops it over the row `dropRow` there (0:
  // below its last row).
  bool Drag(Control from, int row, Control to, int dropRow);
  bool Close();
  bool Move(int x, int y);
  bool Size(int width, int height);
  bool Iconize();
  bool Restore();

  // ---- reading (after the threads have settled) ----
  Value Get(Control c, Prop p, int index = 0) const;
  std::string Text(Control c = 0) const;
  std::string Title() const { return Text(0); }
  bool Visible(Control c) const;
  bool Enabled(Control c) const;
  int Choice(Control c) const;
  Control FocusControl() const;
  std::string Cell(Control list, int row, int column) const;
  // The window itself, for reading anything else; valid while Exists().
  const Window* Raw() const { return window_; }

 private:
  bool Do(std::function<bool(Window&)> input);

  UiDriver* driver_ = nullptr;
  int thread_ = 0;
  Window* window_ = nullptr;
};

class UiDriver {
 public:
  // Installs a fake clock (date as a day number, time in hundredths) and the headless backend.
  explicit UiDriver(int date = 0, int time = 12 * 360000);
  // Answers every waiting dialog with its default, closes the windows still open, waits for the
  // runtime threads to end, and puts the clock back.
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  FakeClock& Clock() { return clock_; }
  HeadlessBackend& Backend();

  // Starts a procedure on a runtime thread and waits until it settles; its thread number.
  int Start(std::function<void()> procedure, std::size_t stackSize = 0);
  // Waits until every runtime thread has nothing left to do; false after the time-out.
  bool Settle(int timeoutMilliseconds = WaitLimitMs);
  // The thread's active window (an empty probe when it has none).
  WindowProbe ActiveWindow(int thread);
  // Moves the clock, lets every thread look at it (timers, waits), and settles.
  void Advance(int milliseconds);

  // ---- dialogs ----
  std::vector<ShownDialog> Pending() const;
  // The oldest message box waiting for an answer (of a thread, 0 any).
  std::optional<MessageRequest> PendingMessage(int thread = 0) const;
  // Answers the oldest waiting message box (of a thread, 0 any) and settles.
  bool Answer(int button, int thread = 0);
  bool AnswerFile(std::string path, int thread = 0);
  bool CancelFile(int thread = 0);
  bool AnswerColor(int colour, int thread = 0);
  // Chooses a popup item by position (0: none) or by its text.
  bool AnswerPopup(int item, int thread = 0);
  bool AnswerPopup(std::string_view text, int thread = 0);
  // The next message box takes this button as soon as it shows.
  void ScriptAnswer(int button);
  // Every message box shown so far, oldest first.
  std::vector<MessageRequest> Messages() const;

  // Waits until a runtime thread has ended.
  bool WaitThreadEnded(int thread, int timeoutMilliseconds = WaitLimitMs);

 private:
  FakeClock clock_;
};

}  // namespace rt::test
