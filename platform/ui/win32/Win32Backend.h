#pragma once
// The Win32 backend of the window runtime: real windows, controls and dialogs. The program installs
// it once at start-up, before its first window opens; without it the runtime runs headless.

#include "platform/ui/Window.h"

namespace rt {

void UseWin32Backend();

namespace win32 {

// The native window of a control of a window (an HWND), nullptr when it has none. Any thread may
// ask: tests use it to press real buttons and type into real entries.
void* ControlHandle(const Window& w, Control c);

// The frame window and the MDI client inside it, nullptr while no frame is open.
void* FrameWindow();
void* MdiClientWindow();

}  // namespace win32

}  // namespace rt
