#include <windows.h>

#include "querywiz/MouseWheel.h"

namespace tamsel {

bool ScreenToWindowClient(rt::os::WindowHandle window, int& x, int& y) {
  POINT p{x, y};
  // A handle the desktop does not count as ours (a headless window) has no screen.
  if (!rt::os::CurrentDesktop().IsOwnWindow(window)) return true;
  if (!ScreenToClient(reinterpret_cast<::HWND>(window), &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}

}  // namespace tamsel
