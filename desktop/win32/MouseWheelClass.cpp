#include "desktop/MouseWheelClass.h"

#include <windows.h>

#include "platform/os/Desktop.h"

bool ScreenToWindowClient(rt::os::WindowHandle window, int& x, int& y) {
  POINT p{x, y};
  // The wheel reaches only windows of this process. A handle the desktop does not count as ours
  // (a headless window, whose number may also be a real window of another program) has no
  // screen: the point is its own.
  if (!rt::os::CurrentDesktop().IsOwnWindow(window)) return true;
  if (!ScreenToClient(reinterpret_cast<::HWND>(window), &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}
