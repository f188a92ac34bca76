// No window system here: a point is taken as given in the window's client pixels.
#include "desktop/MouseWheelClass.h"

bool ScreenToWindowClient(rt::os::WindowHandle, int&, int&) { return true; }
