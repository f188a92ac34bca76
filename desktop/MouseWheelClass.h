#pragma once
// MouseWheelClass: wheel scrolling for the controls that the windows do not scroll themselves:
// text boxes, lists, combo boxes and drop lists that have a scroll bar. Every window procedure
// makes one object after its window has opened (Init) and releases it when the window closes
// (Kill). A window with such controls is subclassed with MouseWheelWindowProc, which turns each
// WM_MOUSEWHEEL into moves of one target control: the focused target, else the target under the
// mouse, else the first visible one. One notch moves a text box's caret one line (the Up or Down
// key), a list's selection one row, or asks a page-loaded list for the row beyond its page.
//
// The window system hands the wheel to the window under the focus; the Win32 backend passes one
// that arrives at a control (a list's header, a combo's entry) to the control's window first, so
// the wheel reaches the lists from their child controls too.
//
// Windows of every thread share one registry of subclassed windows, guarded by a lock: a window
// procedure never waits for another thread's registration and never answers a message without
// passing it on. A window subclassed after this class keeps working after Kill: the procedure
// then only passes every message on.

#include <cstdint>
#include <vector>

#include "platform/os/Desktop.h"
#include "platform/ui/Window.h"

class MouseWheelClass {
 public:
  MouseWheelClass() = default;
  virtual ~MouseWheelClass();
  MouseWheelClass(const MouseWheelClass&) = delete;
  MouseWheelClass& operator=(const MouseWheelClass&) = delete;

  std::uint8_t ACTIVE = 0;                  // not used by the class
  rt::os::ProcHandle HWNDPROC = 0;          // the procedure the window had; 0 when not subclassed
  rt::os::WindowHandle HWND = 0;            // the window; 0 when not subclassed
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

constexpr unsigned MouseWheelMessage = 0x020A;  // WM_MOUSEWHEEL

// A point on the screen in the window's client pixels (win32/, posix/); false when it cannot be
// told (the point is then not used).
bool ScreenToWindowClient(rt::os::WindowHandle window, int& x, int& y);
