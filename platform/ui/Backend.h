#pragma once
// The backend interface: what renders the window model and reports the user's input. The model
// holds every property and all logic; a backend mirrors the properties into native controls (on the
// window's own thread), turns native input into the Window::Input* operations, wakes a thread's
// event loop when something is posted to it, and runs the standard dialogs.
//
// Threads: every call about a window comes on that window's thread, except Wake, which comes from
// any thread. WaitForWork blocks a runtime thread until Wake is called for it, the time runs out or
// native input arrives (which it hands to the windows before returning).

#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"

namespace rt {

class Window;

// Pixels per 4 horizontal and per 8 vertical dialog units (the window font's average character
// width and height).
struct BaseUnits {
  int x = 6;
  int y = 13;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // ---- threads ----
  virtual void ThreadStarted(int thread) = 0;
  virtual void ThreadEnded(int thread) = 0;
  // Blocks the calling runtime thread until Wake(thread), native input or `milliseconds` of real
  // time (-1: no limit).
  virtual void WaitForWork(int thread, int milliseconds) = 0;
  virtual void Wake(int thread) = 0;

  // ---- windows ----
  virtual BaseUnits UnitsOf(const Window& w) = 0;
  virtual void WindowOpened(Window& w) = 0;
  virtual void WindowClosing(Window& w) = 0;
  virtual void ControlCreated(Window& w, Control c) = 0;
  virtual void ControlDestroyed(Window& w, Control c) = 0;
  virtual void PropertyChanged(Window& w, Control c, Prop p, int index) = 0;
  virtual void RowsChanged(Window& w, Control c) = 0;
  virtual void FocusChanged(Window& w, Control c) = 0;
  virtual void* NativeHandle(const Window& w) = 0;
  // The model has withdrawn the thread (rt::Withdraw): hide its windows and its dialogs at once
  // and end the dialog it runs as declined. Called from any thread; must not wait for `thread`.
  // From now on the model asks the backend for no dialog on that thread, and the backend shows
  // none of its windows.
  virtual void Withdraw(int thread) = 0;
  // A standard action the model leaves to the backend (window arrangement, printer set-up);
  // false when the backend has none.
  virtual bool PerformStd(Window& w, StdAction action) = 0;

  // ---- dialogs and services (on the calling runtime thread, modal to its active window) ----
  // A backend that waits for the user marks the thread (detail::SetActivity(Activity::Dialog))
  // while it waits, and whoever answers marks it running again (detail::DialogAnswered), so the
  // test driver never takes a thread for idle while it is on its way back.
  virtual int RunMessage(const MessageRequest& request) = 0;
  virtual bool RunFileDialog(const FileDialogRequest& request, std::string& path) = 0;
  virtual bool RunColorDialog(const std::string& title, int& colour) = 0;
  // A popup menu at the mouse position; the chosen item's position (from 1), 0 for none.
  virtual int RunPopup(const std::vector<PopupItem>& items) = 0;
  // The clipboard's text. SetClipboard gives a stamp of the clipboard as it left it (0 when it
  // could not set it); EmptyClipboardIf empties the clipboard, its text overwritten where the
  // program can reach it, only while nothing has been put there since that stamp.
  virtual std::uint64_t SetClipboard(const std::string& text) = 0;
  virtual std::string Clipboard() = 0;
  virtual void EmptyClipboardIf(std::uint64_t stamp) = 0;
  virtual void ShowHelp(const std::string& file, const std::string& topic, HelpCommand command) = 0;
  virtual bool RunProgram(const std::string& commandLine) = 0;
  virtual void SetBusy(bool busy) = 0;
  virtual void Beep() = 0;
};

// The backend in use: the headless one unless another was installed. Install before the first
// window opens; the backend must outlive its use.
Backend& CurrentBackend();
void UseBackend(Backend* backend);

}  // namespace rt
