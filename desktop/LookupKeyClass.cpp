#include "desktop/LookupKeyClass.h"

#include <algorithm>

#include "platform/core/Text.h"
#include "platform/ui/Run.h"

void LookupKeyClass::Init(rt::Window& window, int alertKey, int skipButtons) {
  q_.clear();
  made_ = true;
  ALERTKEY = alertKey;
  for (rt::Control c = window.NextControl(0); c != 0; c = window.NextControl(c)) {
    if (window.KindOf(c) != rt::ControlKind::Button || rt::Clip(window.Text(c)) != "...") continue;
    window.Alert(c, alertKey);
    window.Alert(c - 1, alertKey);
    q_.push_back(Row{c - 1, c});
    if (skipButtons != 0) window.Set(c, rt::Prop::Skip, 1);
  }
  std::stable_sort(q_.begin(), q_.end(), [](const Row& a, const Row& b) { return a.FEQ < b.FEQ; });
}

void LookupKeyClass::OnEvent(rt::Window& window) {
  if (!made_ || window.Event() != rt::EventAlertKey || rt::KeyCode() != ALERTKEY) return;
  const rt::Control field = window.Field();
  auto find = [this](rt::Control entry) {
    return std::find_if(q_.begin(), q_.end(), [entry](const Row& r) { return r.FEQ == entry; });
  };
  auto it = find(field);
  if (it == q_.end()) it = find(field - 1);  // the key was pressed on the button itself
  if (it == q_.end()) return;
  rt::SetKeyCode(0);
  // As a click on the button would: the entry gives its text to its field first, so the lookup
  // starts from what the user typed (the entry keeps the focus, so it was not taken yet).
  window.Update(it->FEQ);
  window.Post(rt::EventAccepted, it->BUTTONFEQ);
}

void LookupKeyClass::Kill() {
  q_.clear();
  made_ = false;
}
