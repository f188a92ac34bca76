/*
 * Drives one window's life: Run calls Init, has Ask pass events to OnEvent while Accept goes on,
 * then calls Kill and returns the response. OnEvent sorts the events into completed, field and
 * window ones. Components are borrowed pointers that also serve as the window's event handlers;
 * they may be added before or after OpenWindow, and must stay alive until RemoveItem or Kill.
 */
#include "platform/classlib/WindowController.h"

#include <algorithm>

#include "platform/ui/Run.h"

namespace rt {

WindowController::WindowController(WindowDecl decl) : decl_(std::move(decl)) {}

WindowController::~WindowController() {
  // Named with its class because overrides no longer run in a destructor; a derived class must
  // have done its own closing before.
  if (!killed_) WindowController::Kill();
}

int WindowController::Run() {
  if (Init() == LevelBenign) Ask();
  // Runs even when Init stopped the start, so whatever Init had opened is closed.
  Kill();
  return response_;
}

void WindowController::Ask() {
  if (!window_) return;
  while (window_->Accept()) OnEvent();
}

int WindowController::Init() { return LevelBenign; }

int WindowController::Kill() {
  if (killed_) return LevelNotify;
  killed_ = true;
  if (window_) {
    // Handlers are taken off while the window still exists, before reset destroys it.
    for (WindowComponent* c : components_) window_->RemoveHandler(c);
    window_.reset();
  }
  components_.clear();
  return LevelBenign;
}

bool WindowController::OpenWindow() {
  if (window_) return true;
  window_ = Window::Open(decl_);
  if (!window_) return false;
  if (first_ != 0) window_->Set(0, Prop::FirstControl, first_);
  for (WindowComponent* c : components_) window_->AddHandler(c);
  return true;
}

void WindowController::SetFirstControl(Control c) {
  first_ = c;
  if (window_) window_->Set(0, Prop::FirstControl, c);
}

void WindowController::AddItem(WindowComponent* component) {
  // A second adding is ignored, so no component is registered or reset twice.
  if (!component || std::find(components_.begin(), components_.end(), component) != components_.end()) return;
  components_.push_back(component);
  if (window_) window_->AddHandler(component);
}

void WindowController::RemoveItem(WindowComponent* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  if (window_) window_->RemoveHandler(component);
}

void WindowController::Open() { SetKeyAlerts(); }

void WindowController::PrimeDefaults() {}

void WindowController::Reset(bool force) {
  if (force) ++forcedResets_;
  for (WindowComponent* c : components_) c->Reset(force);
  if (window_) window_->Display(0, force);
}

int WindowController::RunForm(int number, int request) {
  (void)number;
  (void)request;
  return RequestCancelled;
}

int WindowController::OnEvent() {
  if (!window_) return LevelBenign;
  // Tested first, because a completed event without a field would otherwise go to OnWindowEvent.
  if (Event() == EventCompleted && Field() == 0) return OnCompleted();
  return Field() != 0 ? OnFieldEvent() : OnWindowEvent();
}

int WindowController::OnFieldEvent() {
  switch (Event()) {
    case EventAccepted: return OnAccepted();
    case EventNewSelection: return OnNewSelection();
    case EventSelected: return OnSelected();
    default: return LevelBenign;
  }
}

int WindowController::OnAccepted() {
  if (!window_) return LevelBenign;
  if (ok_ != 0 && Field() == ok_) {
    // OK neither sets the response nor closes the window; OnCompleted does both when the completed
    // event comes.
    window_->AcceptAll();
  } else if (cancel_ != 0 && Field() == cancel_) {
    response_ = RequestCancelled;
    window_->Close();
  }
  return LevelBenign;
}

int WindowController::OnNewSelection() { return LevelBenign; }
int WindowController::OnSelected() { return LevelBenign; }

int WindowController::OnWindowEvent() {
  if (!window_) return LevelBenign;
  switch (Event()) {
    case EventOpenWindow: Open(); break;
    case EventCloseWindow:
    case EventCloseDown: window_->Close(); break;
    default: break;
  }
  return LevelBenign;
}

int WindowController::OnCompleted() {
  response_ = RequestCompleted;
  if (window_) window_->Close();
  return LevelBenign;
}

void WindowController::Update() {
  // The window's own update comes first, then the components' in the order they were added.
  if (window_) window_->Update();
  for (WindowComponent* c : components_) c->Update();
}

void WindowController::SetKeyAlerts() {
  for (WindowComponent* c : components_) c->SetAlerts();
}

}  // namespace rt
