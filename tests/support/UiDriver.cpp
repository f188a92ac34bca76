/*
 * Plays the user for windows that run without a screen. A probe's input is packed into a function,
 * queued to the window's own thread by RunOnWindowThread and followed by a settle, so the test's
 * thread goes on only when the effects are there. Dialogs take another path: the answer goes
 * straight to the headless backend, and the thread that waits in the dialog resumes. The fake
 * clock and the backend are shared by the whole process, so one driver at a time can be in use.
 */
#include "tests/support/UiDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/Date.h"
#include "platform/core/Text.h"
#include "platform/ui/Run.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/WindowImpl.h"

namespace rt::test {

namespace {

using Ms = std::chrono::milliseconds;

// Zero stands for 15 January 2024, which gives tests that name no date the same day on every run.
int DefaultDate(int date) { return date != 0 ? date : DayNumber(2024, 1, 15); }

}  // namespace

// ---------------------------------------------------------------------------------------------

UiDriver::UiDriver(int date, int time) : clock_(DefaultDate(date), time) {
  // The runtime is handed a pointer to this member, so the destructor has to take it out again
  // before the member goes.
  UseClock(&clock_);
  UseBackend(nullptr);
  Headless().Reset();
}

UiDriver::~UiDriver() {
  const auto deadline = std::chrono::steady_clock::now() + Ms(WaitLimitMs);
  // Repeated because a window told to close may first show another dialog, which the next pass
  // answers. Threads that outlast the limit are reported as a test failure instead of hanging the
  // program.
  while (!detail::ThreadsInUse().empty() && std::chrono::steady_clock::now() < deadline) {
    Headless().AnswerAllWithDefaults();
    for (int t : detail::ThreadsInUse()) Post(EventCloseDown, 0, t);
    std::this_thread::sleep_for(Ms(2));
  }
  if (!detail::ThreadsInUse().empty()) ADD_FAILURE() << "runtime threads still running when the test ended";
  UseClock(nullptr);
  Headless().Reset();
}

HeadlessBackend& UiDriver::Backend() { return Headless(); }

int UiDriver::Start(std::function<void()> procedure, std::size_t stackSize) {
  int t = rt::Start(std::move(procedure), stackSize);
  Settle();
  return t;
}

bool UiDriver::Settle(int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + Ms(timeoutMilliseconds);
  for (;;) {
    // Looked at before the deadline, so even a time-out of 0 makes one check.
    if (detail::AllThreadsIdle()) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the runtime threads did not settle";
      return false;
    }
    std::this_thread::sleep_for(Ms(1));
  }
}

WindowProbe UiDriver::ActiveWindow(int thread) {
  Settle();
  return WindowProbe(this, thread, detail::ActiveWindowOf(thread));
}

void UiDriver::Advance(int milliseconds) {
  clock_.Advance(milliseconds);
  // The clock moves without the threads noticing; those asleep until a certain time have to be
  // woken to compare it again.
  detail::WakeAllThreads();
  Settle();
}

std::vector<ShownDialog> UiDriver::Pending() const { return Headless().Pending(); }

std::optional<MessageRequest> UiDriver::PendingMessage(int thread) const {
  for (const ShownDialog& d : Headless().Pending())
    if (d.kind == DialogKind::Message && (thread == 0 || d.thread == thread)) return d.message;
  return std::nullopt;
}

bool UiDriver::Answer(int button, int thread) {
  DialogAnswer a;
  a.button = button;
  bool done = Headless().Answer(a, thread, DialogKind::Message);
  Settle();
  return done;
}

bool UiDriver::AnswerFile(std::string path, int thread) {
  DialogAnswer a;
  a.ok = true;
  a.path = std::move(path);
  bool done = Headless().Answer(a, thread, DialogKind::File);
  Settle();
  return done;
}

bool UiDriver::CancelFile(int thread) {
  bool done = Headless().Answer(DialogAnswer{}, thread, DialogKind::File);
  Settle();
  return done;
}

bool UiDriver::AnswerColor(int colour, int thread) {
  DialogAnswer a;
  a.ok = true;
  a.colour = colour;
  bool done = Headless().Answer(a, thread, DialogKind::Color);
  Settle();
  return done;
}

bool UiDriver::AnswerPopup(int item, int thread) {
  DialogAnswer a;
  a.item = item;
  bool done = Headless().Answer(a, thread, DialogKind::Popup);
  Settle();
  return done;
}

// Looks only at the first waiting popup that fits the thread; when that one lacks the text, later
// popups are not tried. Positions count from 1, so a match at index 2 is answered as item 3. The
// answer names the popup's own thread, so that with thread 0 it cannot go to a popup of another
// thread.
bool UiDriver::AnswerPopup(std::string_view text, int thread) {
  for (const ShownDialog& d : Headless().Pending()) {
    if (d.kind != DialogKind::Popup || (thread != 0 && d.thread != thread)) continue;
    for (std::size_t i = 0; i < d.popup.size(); ++i)
      if (d.popup[i].text == text) return AnswerPopup(static_cast<int>(i + 1), d.thread);
    return false;
  }
  return false;
}

void UiDriver::ScriptAnswer(int button) {
  DialogAnswer a;
  a.button = button;
  Headless().Script(DialogKind::Message, a);
}

std::vector<MessageRequest> UiDriver::Messages() const {
  std::vector<MessageRequest> out;
  for (const ShownDialog& d : Headless().Shown())
    if (d.kind == DialogKind::Message) out.push_back(d.message);
  return out;
}

// Running out of time is only returned as false here, whereas Settle also records a test failure.
bool UiDriver::WaitThreadEnded(int thread, int timeoutMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + Ms(timeoutMilliseconds);
  while (detail::ThreadInUse(thread)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(Ms(1));
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

bool WindowProbe::Exists() const { return window_ && detail::WindowOpenOn(thread_, window_); }

// The window is compared after the settle, because work still under way may have opened or closed
// one. The result starts at -1 and becomes 0 or 1 when the input has run, so an input that never
// ran counts as false. It is held by a shared pointer: if the second settle times out, the queued
// function may still run after this call has returned and needs somewhere to write.
bool RunOnWindowThread(int thread, Window* window, const std::function<void()>& settle,
                       std::function<bool(Window&)> input) {
  settle();
  if (detail::ActiveWindowOf(thread) != window) return false;
  auto result = std::make_shared<int>(-1);
  bool queued =
      detail::PostToWindow(thread, window, detail::QueuedItem{0, 0, [window, result, input] { *result = input(*window) ? 1 : 0; }});
  if (!queued) return false;
  settle();
  return *result == 1;
}

bool WindowProbe::Do(std::function<bool(Window&)> input) {
  if (!driver_ || !window_) return false;
  return RunOnWindowThread(thread_, window_, [this] { driver_->Settle(); }, std::move(input));
}

bool WindowProbe::Type(Control c, std::string_view text) {
  // Copied into the queued function, which may outlive the caller's text when a settle times out.
  std::string t(text);
  return Do([c, t](Window& w) { return w.InputText(c, t) && w.InputAccept(c); });
}

// Stops at the first key that is refused; the characters before it stay typed.
bool WindowProbe::TypeKeys(Control c, std::string_view text) {
  if (!Focus(c)) return false;
  // One key at a time, each handled before the next, as a user types.
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the UTF-8 sequence, and each following byte adds six bits.
    // For C3 A9, n is 2, ch starts as 3 and becomes (3 << 6) | 29 hex = E9 hex. Text that ends
    // within a sequence is decoded from the bytes it has.
    std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t ch = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) ch = (ch << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    int code = 0;
    // Key codes use the capital letter, with ShiftKey only for a typed capital: 'a' gives 'A', 'A'
    // gives 'A' with ShiftKey. Other characters, such as punctuation or accented letters, go with
    // code 0 and are known by the character alone.
    if (ch >= 'a' && ch <= 'z') code = static_cast<int>(ch - 'a' + 'A');
    else if (ch >= 'A' && ch <= 'Z') code = static_cast<int>(ch) | ShiftKey;
    else if (ch >= '0' && ch <= '9') code = static_cast<int>(ch);
    else if (ch == ' ') code = SpaceKey;
    if (!Key(code, ch)) return false;
    i += n;
  }
  return true;
}

bool WindowProbe::Key(int code, char32_t character) {
  return Do([code, character](Window& w) { return w.InputKey(code, character); });
}

bool WindowProbe::Press(Control c) {
  return Do([c](Window& w) { return w.InputPress(c); });
}

bool WindowProbe::PressAt(Control c, int x, int y) {
  return Do([c, x, y](Window& w) {
    double dx = x, dy = y;
    // A window that counts in pixels has its point turned into dialog units, quarters of the base
    // width and eighths of the base height. With base units of 8 by 16, the pixel 40, 32 becomes
    // 20, 16. The mouse is placed before the press, so the press happens with the new position
    // known.
    if (w.Get(0, Prop::Pixels).IsTrue()) {
      const BaseUnits u = w.Internals().units;
      dx = x * 4.0 / u.x;
      dy = y * 8.0 / u.y;
    }
    w.InputMouse(dx, dy);
    return w.InputPress(c);
  });
}

bool WindowProbe::Choose(Control c, int choice) {
  return Do([c, choice](Window& w) { return w.InputChoose(c, choice); });
}

bool WindowProbe::ChooseText(Control c, std::string_view text) {
  std::string t(text);
  return Do([c, t](Window& w) {
    ListSource* s = w.Source(c);
    if (!s) return false;
    // Rows count from 1 and only the first column is compared; of several equal rows the first is
    // chosen.
    for (int r = 1; r <= s->Rows(); ++r)
      if (SameText(s->Cell(r, 1).ToText(), t)) return w.InputChoose(c, r);
    return false;
  });
}

bool WindowProbe::Focus(Control c) {
  return Do([c](Window& w) { return w.InputFocus(c); });
}

bool WindowProbe::Scroll(Control c, int direction) {
  return Do([c, direction](Window& w) { return w.InputScroll(c, direction); });
}

bool WindowProbe::DragThumb(Control c, int position) {
  return Do([c, position](Window& w) { return w.InputThumb(c, position); });
}

bool WindowProbe::Drag(Control from, int row, Control to, int dropRow) {
  return Do([from, row, to, dropRow](Window& w) { return w.InputDrop(from, row, to, dropRow); });
}

bool WindowProbe::Close() {
  return Do([](Window& w) { return w.InputClose(); });
}

// True says that the move was handed to the window; InputMoved reports nothing back. Size, Iconize
// and Restore work the same way.
bool WindowProbe::Move(int x, int y) {
  return Do([x, y](Window& w) {
    w.InputMoved(x, y);
    return true;
  });
}

bool WindowProbe::Size(int width, int height) {
  return Do([width, height](Window& w) {
    w.InputSized(width, height);
    return true;
  });
}

bool WindowProbe::Iconize() {
  return Do([](Window& w) {
    w.InputIconize();
    return true;
  });
}

bool WindowProbe::Restore() {
  return Do([](Window& w) {
    w.InputRestore();
    return true;
  });
}

// Reads the window directly from the test's thread, without queueing, so it settles first to keep
// the window's thread from changing it meanwhile. A closed window gives an empty Value.
Value WindowProbe::Get(Control c, Prop p, int index) const {
  if (driver_) driver_->Settle();
  if (!Exists()) return Value();
  return window_->Get(c, p, index);
}

std::string WindowProbe::Text(Control c) const { return Get(c, Prop::Text).ToText(); }
bool WindowProbe::Visible(Control c) const { return Get(c, Prop::Visible).IsTrue(); }
bool WindowProbe::Enabled(Control c) const { return Get(c, Prop::Enabled).IsTrue(); }
int WindowProbe::Choice(Control c) const { return static_cast<int>(Get(c, Prop::Choice).ToInteger()); }
Control WindowProbe::FocusControl() const { return static_cast<Control>(Get(0, Prop::Focus).ToInteger()); }

std::string WindowProbe::Cell(Control list, int row, int column) const {
  if (driver_) driver_->Settle();
  if (!Exists()) return {};
  return window_->CellText(list, row, column);
}

}  // namespace rt::test
