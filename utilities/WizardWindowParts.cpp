/*
 * Gives a wizard window its common desktop behaviour between Open and Close, with opened_ as the
 * switch: while it is false the event methods and Close do nothing. Open restores the saved place
 * and attaches the helpers for lookup keys, tab colours and mouse wheel; the owner then forwards
 * its events to them. The place is saved under the procedure name given to Open, both after a move
 * or resize and in Close.
 */
#include "utilities/WizardWindowParts.h"

#include "data/ProgramObjects.h"
#include "desktop/WindowList.h"
#include "platform/ui/Keys.h"

void WizardWindowParts::Open(rt::Window& window, std::string_view procedure) {
  procedure_ = std::string(procedure);
  opened_ = true;
  GlobalIniStore.RestoreWindow(procedure_, window);
  lookupKeys_.Init(window, rt::F5Key, 0);
  // Tabs in front keep their standard look, tabs behind turn grey; wizard pages are left alone.
  tabColors_.Init(window, rt::ColorNone, rt::ColorNone, 0xA3A3A3, rt::ColorNone, 0, 1, 0);
  tabColors_.Reset();
  mouseWheel_.Init(window);
}

void WizardWindowParts::OnFieldEvent(rt::Window& window) {
  if (opened_) lookupKeys_.OnEvent(window);
}

void WizardWindowParts::OnNewSelection(rt::Window& window, rt::Control field) {
  if (opened_ && field != 0 && window.KindOf(field) == rt::ControlKind::Sheet) tabColors_.Reset();
}

void WizardWindowParts::OnWindowEvent(rt::Window& window, int event) {
  if (!opened_ || window.Closing()) return;
  switch (event) {
    case rt::EventGainFocus:
      FillWindowQueue();
      FillWindowQueue();
      break;
    case rt::EventMoved:
    case rt::EventSized:
      // A maximized window is left out, so its full-screen place does not replace the normal one.
      // Coordinates are corrected before saving: an Xpos of -8 becomes 1, and 1 is what gets
      // stored.
      if (!window.Get(0, rt::Prop::Maximize).IsTrue()) {
        if (window.Get(0, rt::Prop::Xpos).ToInteger() < 0) window.Set(0, rt::Prop::Xpos, 1);
        if (window.Get(0, rt::Prop::Ypos).ToInteger() < 0) window.Set(0, rt::Prop::Ypos, 1);
        if (window.Get(0, rt::Prop::Opened).IsTrue()) SaveWindowPosition(GlobalIniStore, window, procedure_);
      }
      break;
    default: break;
  }
}

void WizardWindowParts::Close(rt::Window* window) {
  if (!opened_) return;
  // Cleared first, so a second Close or a late event finds nothing to do. A null window skips the
  // saving, but the helpers are still released.
  opened_ = false;
  if (window) SaveWindowPosition(GlobalIniStore, *window, procedure_);
  tabColors_.Kill();
  mouseWheel_.Kill();
  lookupKeys_.Kill();
}
