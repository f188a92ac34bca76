#pragma once
// The library's own wheel scrolling for its windows: text boxes, lists, combo boxes and drop
// lists with a scroll bar move by the wheel. Each window of the library makes one object after
// it opened (Init) and releases it before it closes (Kill). Init subclasses every window, also
// one without such controls; one notch moves the focused target, else the one under the mouse,
// else the first visible one: a text box gets the Up or Down key, a page-loaded list a scroll
// event, any other list its next or previous row.
//
// One registry of subclassed windows for the process, guarded by a lock. A window that is
// already registered is not subclassed a second time (its procedure would call itself), and a
// message for a window missing from the registry goes to the default procedure.

#include <cstdint>
#include <vector>

#include "platform/os/Desktop.h"
#include "platform/ui/Window.h"

namespace tamsel {

class MouseWheelClass {
 public:
  MouseWheelClass() = default;
  virtual ~MouseWheelClass();
  MouseWheelClass(const MouseWheelClass&) = delete;
  MouseWheelClass& operator=(const MouseWheelClass&) = delete;

  std::uint8_t ACTIVE = 0;                  // not used by the class
  rt::os::ProcHandle HWNDPROC = 0;          // the procedure the window had
  rt::os::WindowHandle HWND = 0;            // the window
  int TURNS = 0;                            // notches of the message being handled
  std::vector<rt::Control> TARGETQ;         // the window's targets in field order

  void Init(rt::Window& window);
  void Kill();
  virtual void ScrollUp();
  virtual void ScrollDown();
  rt::Control FindTarget();

  // The mouse position of the message being handled, in pixels of the window's client area.
  void SetMousePosition(int x, int y) { mouseX_ = x, mouseY_ = y, mouseKnown_ = true; }

 private:
  void Scroll(int direction);
  rt::Window* window_ = nullptr;
  int mouseX_ = 0, mouseY_ = 0;
  bool mouseKnown_ = false;
};

// The window procedure that Init installs.
rt::os::MessageResult RT_WINDOWPROC MouseWheelWindowProc(rt::os::WindowHandle window, unsigned message,
                                                         std::uintptr_t wParam, std::intptr_t lParam);

// A point on the screen in the window's client pixels (win32/, posix/); false when it cannot be
// told.
bool ScreenToWindowClient(rt::os::WindowHandle window, int& x, int& y);

}  // namespace tamsel
