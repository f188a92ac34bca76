#include "desktop/MouseWheelClass.h"

#include <windows.h>

bool ScreenToWindowClient(rt::os::WindowHandle window, int& x, int& y) {
  POINT p{x, y};
  // A window the system does not know (a headless one) has no screen: the point is its own.
  if (!IsWindow(reinterpret_cast<::HWND>(window))) return true;
  if (!ScreenToClient(reinterpret_cast<::HWND>(window), &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}
