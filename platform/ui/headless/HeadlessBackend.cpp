/*
 * Stands in for the windowing system in tests by recording what the runtime asks for and leaving
 * it to a driver to play the user. A dialog request of whatever kind goes through Show, which
 * takes a scripted answer, settles the dialog at once, or blocks the calling thread until a driver
 * call marks it answered. One mutex guards the logs, the dialogs and the clipboard, and one
 * condition variable announces answers. Waiting for work is separate: a thread number has its own
 * lock and wake flag, so waking one thread does not disturb the dialogs.
 */
#include "platform/ui/headless/HeadlessBackend.h"

#include <chrono>

#include "platform/core/Secret.h"
#include "platform/core/Threads.h"
#include "platform/ui/Run.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/Window.h"

namespace rt {

HeadlessBackend& Headless() {
  static auto* backend = new HeadlessBackend;  // never destroyed: threads may outlive statics
  return *backend;
}

// Creates the waiter on first use, so a Wake that comes before the thread's first wait has
// somewhere to leave its flag. The shared pointer lets callers drop mutex_ before they lock the
// waiter, so a long wait does not hold up the rest of the backend.
std::shared_ptr<HeadlessBackend::Waiter> HeadlessBackend::WaiterOf(int thread) {
  std::lock_guard lock(mutex_);
  auto& w = waiters_[thread];
  if (!w) w = std::make_shared<Waiter>();
  return w;
}

// The waiter stays in the map when a thread ends, so a thread that gets the same number again must
// start without the old wake flag.
void HeadlessBackend::ThreadStarted(int thread) {
  auto w = WaiterOf(thread);
  std::lock_guard lock(w->m);
  w->woken = false;
}

void HeadlessBackend::ThreadEnded(int thread) { (void)thread; }

// A negative time waits without limit. The flag is kept under the lock, so a Wake that came before
// this call ends the wait immediately instead of being lost. Clearing it on the way out means that
// several wakes before one wait count as a single one.
void HeadlessBackend::WaitForWork(int thread, int milliseconds) {
  auto w = WaiterOf(thread);
  std::unique_lock lock(w->m);
  if (milliseconds < 0) {
    w->cv.wait(lock, [&] { return w->woken; });
  } else {
    w->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return w->woken; });
  }
  w->woken = false;
}

void HeadlessBackend::Wake(int thread) {
  auto w = WaiterOf(thread);
  {
    std::lock_guard lock(w->m);
    w->woken = true;
  }
  w->cv.notify_all();
}

void HeadlessBackend::WindowOpened(Window& w) {
  std::lock_guard lock(mutex_);
  // Tokens start at 0x10000 and go up by 4 (0x10000, 0x10004, ...). They are not taken back when a
  // window closes, so an old token does not come to mean a newer window.
  handles_[&w] = nextHandle_;
  nextHandle_ += 4;
}

void HeadlessBackend::WindowClosing(Window& w) {
  std::lock_guard lock(mutex_);
  handles_.erase(&w);
}

void* HeadlessBackend::NativeHandle(const Window& w) {
  std::lock_guard lock(mutex_);
  auto it = handles_.find(&w);
  return it == handles_.end() ? nullptr : reinterpret_cast<void*>(it->second);
}

bool HeadlessBackend::PerformStd(Window& w, StdAction action) {
  std::lock_guard lock(mutex_);
  stdActions_.emplace_back(w.Text(0), action);
  return true;
}

// For a file dialog or popup the fresh answer already means cancelled (ok false, item 0). A colour
// dialog gives back its starting colour, also with ok false.
DialogAnswer HeadlessBackend::DefaultAnswer(const ShownDialog& d) {
  DialogAnswer a;
  if (d.kind == DialogKind::Message) a.button = d.message.defaultButton;
  if (d.kind == DialogKind::Color) a.colour = d.colour;
  return a;
}

// The order decides who answers: a script first, then a withdrawal, then the default for a thread
// numbered 0, and last the driver. The record is shared between shown_, pending_ and this call, so
// Shown() later reports the answer too, and a Reset during the wait does not free it.
DialogAnswer HeadlessBackend::Show(ShownDialog dialog) {
  std::unique_lock lock(mutex_);
  auto d = std::make_shared<ShownDialog>(std::move(dialog));
  d->thread = ThisThread();
  shown_.push_back(d);
  // Scripts are used up in the order they were added, looking at the dialog's kind alone. With
  // File, Message, Message queued, a message dialog takes the second entry and leaves the other
  // two.
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    if (it->first != d->kind) continue;
    d->answer = it->second;
    d->answered = true;
    scripts_.erase(it);
    break;
  }
  // mutex_ stays held from here until the wait below releases it, so a call to Withdraw runs
  // either before this check or after the dialog is in pending_, where it finds it.
  if (!d->answered && d->thread != 0 && Withdrawn(d->thread)) {
    // Withdrawn between the model's look and here: declined as the withdrawal would have.
    if (d->kind == DialogKind::Message) d->answer.button = DeclinedAnswer(d->message.buttons);
    if (d->kind == DialogKind::Color) d->answer.colour = d->colour;
    d->answered = true;
  }
  if (!d->answered && d->thread == 0) {
    // A test's own thread: nobody could answer it, so it takes its default.
    d->answer = DefaultAnswer(*d);
    d->answered = true;
  }
  if (!d->answered) {
    // The thread waits for the user (the driver) from here; whoever answers marks it running.
    pending_.push_back(d);
    detail::SetActivity(detail::Activity::Dialog);
    // Threads with different dialogs share this condition variable, so each wakes on any answer
    // and goes back to waiting unless its own dialog was answered.
    answered_.wait(lock, [&] { return d->answered; });
  }
  // Button 0 in a scripted or driver's answer stands for the default button, so callers get the
  // real button number.
  if (d->kind == DialogKind::Message && d->answer.button == 0) d->answer.button = d->message.defaultButton;
  return d->answer;
}

int HeadlessBackend::RunMessage(const MessageRequest& request) {
  ShownDialog d;
  d.kind = DialogKind::Message;
  d.message = request;
  return Show(std::move(d)).button;
}

// The path is written only when the dialog was accepted; after a cancel the caller's string is as
// it was.
bool HeadlessBackend::RunFileDialog(const FileDialogRequest& request, std::string& path) {
  ShownDialog d;
  d.kind = DialogKind::File;
  d.file = request;
  DialogAnswer a = Show(std::move(d));
  if (a.ok) path = a.path;
  return a.ok;
}

bool HeadlessBackend::RunColorDialog(const std::string& title, int& colour) {
  ShownDialog d;
  d.kind = DialogKind::Color;
  d.title = title;
  d.colour = colour;
  DialogAnswer a = Show(std::move(d));
  if (a.ok) colour = a.colour;
  return a.ok;
}

int HeadlessBackend::RunPopup(const std::vector<PopupItem>& items) {
  ShownDialog d;
  d.kind = DialogKind::Popup;
  d.popup = items;
  DialogAnswer a = Show(std::move(d));
  // Positions count from 1, and separators count too. With Cut, "-", Paste the answer 3 gives 3,
  // while 2 (the separator), 4 or a disabled item gives 0, as if nothing had been chosen.
  if (a.item < 1 || a.item > static_cast<int>(items.size())) return 0;
  const PopupItem& chosen = items[static_cast<std::size_t>(a.item - 1)];
  if (!chosen.enabled || chosen.text == "-") return 0;
  return a.item;
}

std::uint64_t HeadlessBackend::SetClipboard(const std::string& text) {
  std::lock_guard lock(mutex_);
  AssignText(clipboard_, text);
  return ++clipboardStamp_;
}

// Empties the clipboard only if nothing has replaced the text since the stamp was given. If one
// SetClipboard returned 5 and a later one 6, a call with 5 leaves the newer text alone.
void HeadlessBackend::EmptyClipboardIf(std::uint64_t stamp) {
  std::lock_guard lock(mutex_);
  if (stamp != clipboardStamp_) return;
  WipeText(clipboard_);
  ++clipboardStamp_;
}

std::string HeadlessBackend::Clipboard() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

void HeadlessBackend::ShowHelp(const std::string& file, const std::string& topic, HelpCommand command) {
  std::lock_guard lock(mutex_);
  help_.push_back(HelpShown{file, topic, command});
}

bool HeadlessBackend::RunProgram(const std::string& commandLine) {
  std::lock_guard lock(mutex_);
  if (runFails_) return false;
  programs_.push_back(commandLine);
  return true;
}

void HeadlessBackend::SetBusy(bool busy) {
  std::lock_guard lock(mutex_);
  // A count, not a switch: after two SetBusy(true) calls, one SetBusy(false) leaves 1 and Busy()
  // still says true.
  busy_ += busy ? 1 : -1;
}

void HeadlessBackend::Beep() {
  std::lock_guard lock(mutex_);
  ++beeps_;
}

int HeadlessBackend::Beeps() const {
  std::lock_guard lock(mutex_);
  return beeps_;
}

std::vector<ShownDialog> HeadlessBackend::Shown() const {
  std::lock_guard lock(mutex_);
  std::vector<ShownDialog> out;
  for (auto& d : shown_) out.push_back(*d);
  return out;
}

std::vector<ShownDialog> HeadlessBackend::Pending() const {
  std::lock_guard lock(mutex_);
  std::vector<ShownDialog> out;
  for (auto& d : pending_) out.push_back(*d);
  return out;
}

// The caller must hold mutex_ and notify answered_ afterwards. Thread 0 and kind 0 match anything,
// and pending_ is in order of showing, so the first match is the oldest.
bool HeadlessBackend::AnswerLocked(const DialogAnswer& answer, int thread, DialogKind kind) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    ShownDialog& d = **it;
    if (thread != 0 && d.thread != thread) continue;
    if (kind != DialogKind(0) && d.kind != kind) continue;
    d.answer = answer;
    d.answered = true;
    detail::DialogAnswered(d.thread);
    pending_.erase(it);
    return true;
  }
  return false;
}

bool HeadlessBackend::Answer(const DialogAnswer& answer, int thread, DialogKind kind) {
  bool done;
  {
    std::lock_guard lock(mutex_);
    done = AnswerLocked(answer, thread, kind);
  }
  if (done) answered_.notify_all();
  return done;
}

void HeadlessBackend::Script(DialogKind kind, const DialogAnswer& answer) {
  std::lock_guard lock(mutex_);
  scripts_.emplace_back(kind, answer);
}

// Answers the thread's waiting dialogs as declined: a message gets the button DeclinedAnswer picks
// for its button set, a colour dialog keeps its colour, and the others count as cancelled. The
// thread is logged even when it had no dialog waiting.
void HeadlessBackend::Withdraw(int thread) {
  {
    std::lock_guard lock(mutex_);
    withdrawals_.push_back(thread);
    for (auto it = pending_.begin(); it != pending_.end();) {
      ShownDialog& d = **it;
      if (d.thread != thread) {
        ++it;
        continue;
      }
      d.answer = DialogAnswer{};
      if (d.kind == DialogKind::Message) d.answer.button = DeclinedAnswer(d.message.buttons);
      if (d.kind == DialogKind::Color) d.answer.colour = d.colour;
      d.answered = true;
      detail::DialogAnswered(d.thread);
      it = pending_.erase(it);
    }
  }
  answered_.notify_all();
}

std::vector<int> HeadlessBackend::Withdrawals() const {
  std::lock_guard lock(mutex_);
  return withdrawals_;
}

void HeadlessBackend::AnswerAllWithDefaults() {
  {
    std::lock_guard lock(mutex_);
    for (auto& d : pending_) {
      d->answer = DefaultAnswer(*d);
      d->answered = true;
      detail::DialogAnswered(d->thread);
    }
    pending_.clear();
  }
  answered_.notify_all();
}

std::vector<HeadlessBackend::HelpShown> HeadlessBackend::HelpLog() const {
  std::lock_guard lock(mutex_);
  return help_;
}

std::vector<std::string> HeadlessBackend::ProgramsRun() const {
  std::lock_guard lock(mutex_);
  return programs_;
}

std::vector<std::pair<std::string, StdAction>> HeadlessBackend::StdActions() const {
  std::lock_guard lock(mutex_);
  return stdActions_;
}

bool HeadlessBackend::Busy() const {
  std::lock_guard lock(mutex_);
  return busy_ > 0;
}

void HeadlessBackend::SetRunProgramFails(bool fails) {
  std::lock_guard lock(mutex_);
  runFails_ = fails;
}

// Leaves pending_ alone, since threads are blocked on those dialogs and still need an answer.
// Window tokens and the clipboard stamp also carry on, so numbers handed out before a Reset are
// not given out again.
void HeadlessBackend::Reset() {
  std::lock_guard lock(mutex_);
  shown_.clear();
  scripts_.clear();
  clipboard_.clear();
  help_.clear();
  programs_.clear();
  withdrawals_.clear();
  stdActions_.clear();
  busy_ = 0;
  beeps_ = 0;
  runFails_ = false;
}

}  // namespace rt
