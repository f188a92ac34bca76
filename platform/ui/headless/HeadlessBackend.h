#pragma once
// The headless backend: windows without a native side. Threads wait on condition variables; the
// dialogs are recorded and wait for an answer from the test driver (or take a scripted one). A
// dialog shown on a thread that is no runtime thread (a test's own thread) is answered at once
// with its default when no answer was scripted, so tests of code outside windows never block.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"

namespace rt {

enum class DialogKind : int { Message = 1, File, Color, Popup };

struct DialogAnswer {
  int button = 0;          // Message: the button (0: the default button)
  bool ok = false;         // File, Color: chosen (else cancelled)
  std::string path;        // File
  int colour = 0;          // Color
  int item = 0;            // Popup: the item's position (0: nothing chosen)
};

struct ShownDialog {
  DialogKind kind = DialogKind::Message;
  int thread = 0;
  MessageRequest message;
  FileDialogRequest file;
  std::string title;           // Color
  int colour = 0;              // Color: the colour it started from
  std::vector<PopupItem> popup;
  bool answered = false;
  DialogAnswer answer;
};

class HeadlessBackend : public Backend {
 public:
  // ---- Backend ----
  void ThreadStarted(int thread) override;
  void ThreadEnded(int thread) override;
  void WaitForWork(int thread, int milliseconds) override;
  void Wake(int thread) override;
  BaseUnits UnitsOf(const Window&) override { return BaseUnits{}; }
  void WindowOpened(Window& w) override;
  void WindowClosing(Window& w) override;
  void ControlCreated(Window&, Control) override {}
  void ControlDestroyed(Window&, Control) override {}
  void PropertyChanged(Window&, Control, Prop, int) override {}
  void RowsChanged(Window&, Control) override {}
  void FocusChanged(Window&, Control) override {}
  // A token of its own for every open window (it means nothing to the system), so that code
  // which keeps windows by their handles works headless too.
  void* NativeHandle(const Window& w) override;
  // Ends the thread's waiting dialogs as declined (there is nothing on a screen to hide).
  void Withdraw(int thread) override;
  bool PerformStd(Window& w, StdAction action) override;
  int RunMessage(const MessageRequest& request) override;
  bool RunFileDialog(const FileDialogRequest& request, std::string& path) override;
  bool RunColorDialog(const std::string& title, int& colour) override;
  int RunPopup(const std::vector<PopupItem>& items) override;
  std::uint64_t SetClipboard(const std::string& text) override;
  std::string Clipboard() override;
  void EmptyClipboardIf(std::uint64_t stamp) override;
  void ShowHelp(const std::string& file, const std::string& topic, HelpCommand command) override;
  bool RunProgram(const std::string& commandLine) override;
  void SetBusy(bool busy) override;
  void Beep() override;

  // ---- for the test driver ----
  // Every dialog shown since the last Reset, oldest first.
  std::vector<ShownDialog> Shown() const;
  // The dialogs waiting for an answer, oldest first.
  std::vector<ShownDialog> Pending() const;
  // Answers the oldest waiting dialog (of a thread, 0 any; of a kind, 0 any); false when none waits.
  bool Answer(const DialogAnswer& answer, int thread = 0, DialogKind kind = DialogKind(0));
  // The next dialog of the kind takes this answer as soon as it shows.
  void Script(DialogKind kind, const DialogAnswer& answer);
  // Answers every waiting dialog with its default (used when a test ends).
  void AnswerAllWithDefaults();

  struct HelpShown {
    std::string file, topic;
    HelpCommand command;
  };
  std::vector<HelpShown> HelpLog() const;
  // The threads withdrawn since the last Reset, in order.
  std::vector<int> Withdrawals() const;
  std::vector<std::string> ProgramsRun() const;
  std::vector<std::pair<std::string, StdAction>> StdActions() const;
  bool Busy() const;
  int Beeps() const;
  // Makes RunProgram fail (a program that cannot be started).
  void SetRunProgramFails(bool fails);
  // Forgets the logs, scripts, clipboard and failures.
  void Reset();

 private:
  struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
  };
  std::shared_ptr<Waiter> WaiterOf(int thread);
  DialogAnswer Show(ShownDialog dialog);
  bool AnswerLocked(const DialogAnswer& answer, int thread, DialogKind kind);
  static DialogAnswer DefaultAnswer(const ShownDialog& d);

  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::map<int, std::shared_ptr<Waiter>> waiters_;
  std::vector<std::shared_ptr<ShownDialog>> shown_;
  std::vector<std::shared_ptr<ShownDialog>> pending_;
  std::deque<std::pair<DialogKind, DialogAnswer>> scripts_;
  std::string clipboard_;
  std::uint64_t clipboardStamp_ = 0;  // counts the clipboard's changes
  std::vector<HelpShown> help_;
  std::vector<std::string> programs_;
  std::vector<int> withdrawals_;
  std::vector<std::pair<std::string, StdAction>> stdActions_;
  std::map<const Window*, std::uintptr_t> handles_;
  std::uintptr_t nextHandle_ = 0x10000;
  int busy_ = 0;
  int beeps_ = 0;
  bool runFails_ = false;
};

// The process's headless backend (the default backend).
HeadlessBackend& Headless();

}  // namespace rt
