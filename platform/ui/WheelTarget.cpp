/*
 * Goes through the targets up to three times and stops at the first hit, so field order decides
 * between overlapping ones.
 */
#include "platform/ui/WheelTarget.h"

namespace rt {

Control WheelTarget(Window& w, const std::vector<Control>& targets, bool mouseKnown, int mouseX, int mouseY) {
  const Control focus = w.Focus();
  for (Control c : targets)
    if (c == focus) return c;
  if (mouseKnown) {
    const bool pixels = w.Get(0, Prop::Pixels).IsTrue();
    // GetRect must answer in the mouse's pixels; the window's own setting is put back below.
    w.Set(0, Prop::Pixels, 1);
    Control under = 0;
    for (Control c : targets) {
      if (!w.IsVisible(c)) continue;
      const Rect r = w.GetRect(c);
      if (r.x <= mouseX && r.x + r.width >= mouseX && r.y <= mouseY && r.y + r.height >= mouseY) {
        under = c;
        break;
      }
    }
    w.Set(0, Prop::Pixels, pixels ? 1 : 0);
    if (under != 0) return under;
  }
  for (Control c : targets)
    if (w.IsVisible(c)) return c;
  return 0;
}

}  // namespace rt
