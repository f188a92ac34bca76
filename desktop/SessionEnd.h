#pragma once
// SessionEndClass answers Windows' end-of-session messages for one window with fixed answers
// and posts a program event for each (QueryEndSessionEvent, EndSessionEvent) to the window's
// thread. Its window procedure, SessionEndWindowProc, serves the last object initialised; the
// two messages stop there, every other message goes on to the replaced procedure.

#include <cstdint>

#include "platform/os/Desktop.h"

class SessionEndClass {
 public:
  std::int32_t RETVALQUERY = 0;       // the answer to WM_QUERYENDSESSION (1: the session may end)
  std::int32_t RETVALEND = 0;         // the answer to WM_ENDSESSION
  rt::os::WindowHandle HWND = 0;      // the window
  rt::os::ProcHandle HWNDPROC = 0;    // the procedure SessionEndWindowProc replaced

  SessionEndClass() = default;
  SessionEndClass(const SessionEndClass&) = delete;
  SessionEndClass& operator=(const SessionEndClass&) = delete;
  ~SessionEndClass();   // kills the object if that was not done

  // Takes over the calling thread's current window.
  void Init(std::int32_t answerToQuery, std::int32_t answerToEnd);
  void Kill();

 private:
  bool initialised_ = false;
};

rt::os::MessageResult RT_WINDOWPROC SessionEndWindowProc(rt::os::WindowHandle window, unsigned message,
                                                         std::uintptr_t wParam, std::intptr_t lParam);
