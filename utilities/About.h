#pragma once
// About: the program's picture in a window cut to an ellipse, without a frame. The user moves it
// by pressing the left mouse button anywhere on the picture and dragging; three buttons without
// captions on the picture open the web site, close the window and open the help. Started by the
// frame (Help menu and the notification-area menu), each time on a thread of its own.

#include <cstdint>

#include "platform/os/Desktop.h"
#include "platform/ui/Events.h"

void About();

namespace about {
// The window's controls.
enum Control : rt::Control { Picture = 1, VersionLine, TextLine1, TextLine2, WebSiteButton, CloseButton, HelpButton };
}  // namespace about

// The program events that MouseButtonProc posts to the window for the mouse buttons.
enum AboutMouseEvent : int {
  LeftButtonDownEvent = 0x400,
  LeftButtonUpEvent = 0x401,
  RightButtonDownEvent = 0x402,
  RightButtonUpEvent = 0x403,
};

// The window procedure that About puts in front of its window's own: each press and release of
// the left and right buttons goes on to the window's procedure and is then posted to the window
// as the matching event above.
rt::os::MessageResult RT_WINDOWPROC MouseButtonProc(rt::os::WindowHandle window, unsigned message,
                                                    std::uintptr_t wParam, std::intptr_t lParam);

// Opens the program's web site in the user's browser.
void VisitWebSite();
inline constexpr const char* WebSiteAddress = "https://www.orvalis.example/";
