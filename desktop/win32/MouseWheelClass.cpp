#include "desktop/MouseWheelClass.h"

#include <windows.h>

bool ScreenToWindowClient(rt::os::WindowHandle window, int& x, int& y) {
  POINT p{x, y};
  if (!IsWindow(reinterpret_cast<::HWND>(window)) || !ScreenToClient(reinterpret_cast<::HWND>(window), &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}
