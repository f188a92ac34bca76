/*
 * Offers a window's accepted toolbar buttons to the registered targets in the order they were
 * added, until one acts; the window's Help button is the fallback. Targets are borrowed pointers,
 * so each must stay alive until RemoveTarget or Kill.
 */
#include "platform/classlib/ToolbarRouter.h"

#include <algorithm>

namespace rt {

void ToolbarRouter::Init(WindowController& controller) {
  controller_ = &controller;
  controller.AddItem(this);
}

void ToolbarRouter::Kill() {
  if (controller_) controller_->RemoveItem(this);
  controller_ = nullptr;
  targets_.clear();
}

void ToolbarRouter::AddTarget(ToolbarTarget* target) {
  if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end()) targets_.push_back(target);
}

void ToolbarRouter::RemoveTarget(ToolbarTarget* target) {
  targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

int ToolbarRouter::TakeEvent(Window& window) {
  if (window.Event() != EventAccepted || !IsToolbarButton(window.Field())) return LevelBenign;
  // A window's own control with a toolbar number is its own business.
  if (window.Exists(window.Field())) return LevelBenign;
  const Control button = window.Field();
  // Walks a copy, so a target that adds or removes targets while it acts does not upset the loop.
  for (ToolbarTarget* t : std::vector<ToolbarTarget*>(targets_))
    if (t->TakeToolbar(button)) return LevelNotify;
  if (button == ToolbarHelp && help_ != 0) {
    window.InputPress(help_);
    return LevelNotify;
  }
  return LevelBenign;
}

}  // namespace rt
