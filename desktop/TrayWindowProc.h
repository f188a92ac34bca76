#pragma once
// The icon owner's subclass procedure: the icon's callback message (TrayCallbackMessage)
// becomes TrayClickEvent (left button up), TrayDoubleClickEvent (left double click),
// TrayRightClickEvent (right button up) or TrayRightDoubleClickEvent (right double click) for the
// owner's thread and goes no further; the "TaskbarCreated" broadcast becomes TaskbarCreatedEvent
// (the owner then adds its icon again) and goes on to the replaced procedure, like every other
// message.

#include "platform/os/Desktop.h"

// Installs TrayWindowProc on the owner window; its events go to the runtime thread given.
void InstallTrayWindowProc(rt::os::WindowHandle window, int thread);
// Puts back the replaced procedure if TrayWindowProc is still the window's current one.
void RemoveTrayWindowProc(rt::os::WindowHandle window);

rt::os::MessageResult RT_WINDOWPROC TrayWindowProc(rt::os::WindowHandle window, unsigned message,
                                                   std::uintptr_t wParam, std::intptr_t lParam);
