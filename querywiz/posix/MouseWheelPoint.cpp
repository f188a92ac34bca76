#include "querywiz/MouseWheel.h"

namespace tamsel {

// Natively there is no screen: a point is the window's own.
bool ScreenToWindowClient(rt::os::WindowHandle, int&, int&) { return true; }

}  // namespace tamsel
