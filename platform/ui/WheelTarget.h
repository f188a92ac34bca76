#pragma once
// Which control a notch of the mouse wheel moves, for the windows' wheel classes (the program's
// and the query wizard's): the focused target, else the visible target under the mouse, else the
// first visible one.

#include <vector>

#include "platform/ui/Window.h"

namespace rt {

// `targets` in field order; the mouse position in the window's pixels, when `mouseKnown`. 0 when
// no target is visible.
Control WheelTarget(Window& w, const std::vector<Control>& targets, bool mouseKnown, int mouseX, int mouseY);

}  // namespace rt
