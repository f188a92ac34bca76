/*
 * Holds the two shared objects and decides at a window's closing whether its place is kept.
 */
#include "data/ProgramObjects.h"

#include "platform/ui/Window.h"

rt::ErrorReporter GlobalErrorReporter;
rt::IniStore GlobalIniStore;

bool KeepsWindowPosition(bool hidden, bool iconized, bool maximized, int x, int y) {
  if (hidden || iconized) return false;
  // X -5 with Y 20 is refused for a normal window but kept for a maximised one, whose frame can
  // lie slightly off the screen.
  return (x >= 0 && y >= 0) || maximized;
}

void SaveWindowPosition(rt::IniStore& store, const rt::Window& window, std::string_view procedure) {
  bool hidden = window.Get(0, rt::Prop::Hide).IsTrue();
  bool iconized = window.Get(0, rt::Prop::Iconize).IsTrue();
  bool maximized = window.Get(0, rt::Prop::Maximize).IsTrue();
  int x = static_cast<int>(window.Get(0, rt::Prop::Xpos).ToInteger());
  int y = static_cast<int>(window.Get(0, rt::Prop::Ypos).ToInteger());
  if (KeepsWindowPosition(hidden, iconized, maximized, x, y)) store.SaveWindow(procedure, window);
}
