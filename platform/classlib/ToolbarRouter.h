#pragma once
// ToolbarRouter: the frame's toolbar buttons for records (2000 to 2012) reach the active window as
// "accepted" for the same numbers; the router of that window hands them to the object that acts
// on them (a list: insert, change, delete, moves; a form), or presses the window's Help button.

#include <vector>

#include "platform/classlib/WindowController.h"

namespace rt {

enum ToolbarButton : Control {
  ToolbarInsert = 2000,
  ToolbarChange = 2001,
  ToolbarDelete = 2002,
  ToolbarSelect = 2003,
  ToolbarBottom = 2004,
  ToolbarTop = 2005,
  ToolbarPageDown = 2006,
  ToolbarPageUp = 2007,
  ToolbarDown = 2008,
  ToolbarUp = 2009,
  ToolbarLocate = 2010,
  ToolbarCopyField = 2011,
  ToolbarHelp = 2012,
};

constexpr bool IsToolbarButton(Control c) { return c >= ToolbarInsert && c <= ToolbarHelp; }

// An object that acts on the toolbar's record buttons.
class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;
  // True when it acted on the button.
  virtual bool TakeToolbar(Control button) = 0;
};

class ToolbarRouter : public WindowComponent {
 public:
  void Init(WindowController& controller);
  void Kill();
  void AddTarget(ToolbarTarget* target);
  void RemoveTarget(ToolbarTarget* target);
  // ToolbarHelp presses this button.
  void SetHelpButton(Control c) { help_ = c; }

  int TakeEvent(Window& window) override;

 private:
  WindowController* controller_ = nullptr;
  std::vector<ToolbarTarget*> targets_;
  Control help_ = 0;
};

}  // namespace rt
