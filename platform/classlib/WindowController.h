#pragma once
// WindowController: the object every window procedure derives to run its window. The procedure
// creates it, calls Run, leaves the response in ActionResponse and returns:
//
//   class UpdateOVCATForm : public rt::FormController { ... overrides ... };
//   void UpdateOVCAT() { UpdateOVCATForm form(Layout); ActionResponse = form.Run(); }
//
// Run calls Init (which opens the window with OpenWindow), then Ask (the event loop) when Init gave
// LevelBenign, then Kill. Ask hands every event to OnEvent, after the objects that take part in the
// window's events (WindowComponent, added with AddItem) have seen it; OnEvent passes control events
// to OnFieldEvent (which calls OnAccepted, OnNewSelection, OnSelected) and window events to
// OnWindowEvent. An override that adds to the platform's handling calls the base operation.

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Requests.h"
#include "platform/ui/Window.h"

namespace rt {

class WindowController;

// An object of the class library that takes part in a window: its events first (TakeEvent, where
// LevelNotify consumes the event), and the controller's Update, Reset and SetKeyAlerts.
class WindowComponent : public WindowHandler {
 public:
  int TakeEvent(Window& window) override { (void)window; return LevelBenign; }
  virtual void Update() {}
  virtual void Reset(bool force) { (void)force; }
  virtual void SetAlerts() {}
};

class WindowController {
 public:
  // The declaration is copied: the controller may outlive a temporary one.
  explicit WindowController(WindowDecl decl);
  virtual ~WindowController();
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  // Init, Ask, Kill; returns the response (RequestCompleted or RequestCancelled).
  int Run();

  // ---- virtual operations ----
  // The event loop: while the window accepts events, each goes through the components to OnEvent.
  virtual void Ask();
  // The platform's start: nothing is opened here; the window procedure opens its window with
  // OpenWindow at its place in the start. A non-zero result ends the run (Kill still runs).
  virtual int Init();
  // Closes the window if it is open and releases the components; LevelNotify when already done.
  virtual int Kill();
  // When the window has opened (its EventOpenWindow): the key alerts of the components.
  virtual void Open();
  // The fields of a new record (forms); nothing here.
  virtual void PrimeDefaults();
  // Refreshes the window: the components' resets, then the window shows its fields again. `force`
  // adds to the forced-reset count.
  virtual void Reset(bool force = false);
  // Runs the update form of a list (`number` 1 for the window's own form) for a request; the
  // platform's answer is RequestCancelled.
  virtual int RunForm(int number, int request);
  virtual int OnEvent();
  virtual int OnFieldEvent();
  virtual int OnAccepted();
  virtual int OnNewSelection();
  virtual int OnSelected();
  // Window events; the platform closes the window on close-window and close-down.
  virtual int OnWindowEvent();
  // The accept-all pass went through every control: response completed, the window closes.
  virtual int OnCompleted();
  // Takes every control's contents into its field and lets the components re-read their records.
  virtual void Update();
  // The key alerts of the components.
  virtual void SetKeyAlerts();

  // ---- settings and state ----
  // Opens the declared window on the calling thread (once).
  bool OpenWindow();
  bool Opened() const { return window_ != nullptr; }
  Window& W() { return *window_; }
  const Window& W() const { return *window_; }
  Window* WindowPtr() { return window_.get(); }
  const WindowDecl& Declaration() const { return decl_; }

  void SetRequest(int request) { request_ = request; }
  int Request() const { return request_; }
  void SetResponse(int response) { response_ = response; }
  int Response() const { return response_; }
  // OK starts the accept-all pass; Cancel closes with the response cancelled.
  void SetOkControl(Control c) { ok_ = c; }
  Control OkControl() const { return ok_; }
  void SetCancelControl(Control c) { cancel_ = c; }
  Control CancelControl() const { return cancel_; }
  // The control that gets the focus when the window opens.
  void SetFirstControl(Control c);
  int ForcedResets() const { return forcedResets_; }

  // Objects that take part in the events (kept in the order added; not owned).
  void AddItem(WindowComponent* component);
  void RemoveItem(WindowComponent* component);

  // Shorthands for the current event.
  int Event() const { return window_ ? window_->Event() : 0; }
  Control Field() const { return window_ ? window_->Field() : 0; }

 private:
  WindowDecl decl_;
  std::unique_ptr<Window> window_;
  std::vector<WindowComponent*> components_;
  int request_ = 0;
  int response_ = RequestCancelled;
  Control ok_ = 0, cancel_ = 0, first_ = 0;
  int forcedResets_ = 0;
  bool killed_ = false;
};

}  // namespace rt
