/*
 * Answers the end-of-session messages of one window with the values given to Init, and posts a
 * program event for each. Init puts SessionEndWindowProc in front of the window's procedure and
 * publishes the object through `current`, where the procedure looks it up for every message; Kill
 * undoes both.
 */
#include "desktop/SessionEnd.h"

#include <atomic>

#include "desktop/DesktopEvents.h"
#include "desktop/WindowRuntimeLink.h"
#include "desktop/WindowSubclass.h"

namespace {
std::atomic<SessionEndClass*> current{nullptr};   // the object SessionEndWindowProc serves
WindowSubclass subclass(&SessionEndWindowProc);
}  // namespace

SessionEndClass::~SessionEndClass() {
  if (initialised_) Kill();
}

void SessionEndClass::Init(std::int32_t answerToQuery, std::int32_t answerToEnd) {
  auto& runtime = CurrentWindowRuntime();
  RETVALQUERY = answerToQuery;
  RETVALEND = answerToEnd;
  HWND = runtime.CurrentWindow();
  HWNDPROC = subclass.Install(HWND);
  // Published only after the answers and HWND are set, since the procedure reads them through this
  // pointer.
  current.store(this);
  runtime.ImmediateMoveSize(HWND);
  initialised_ = true;
}

void SessionEndClass::Kill() {
  subclass.Remove(HWND);
  SessionEndClass* self = this;
  // Clears the pointer only if it still names this object, so a later object's Init stays in
  // effect.
  current.compare_exchange_strong(self, nullptr);
  initialised_ = false;
}

rt::os::MessageResult RT_WINDOWPROC SessionEndWindowProc(rt::os::WindowHandle window, unsigned message,
                                                         std::uintptr_t wParam, std::intptr_t lParam) {
  SessionEndClass* self = current.load();
  if (self != nullptr && self->HWND == window) {
    // A window procedure runs on its window's thread: thread 0, the poster's own, is the window's.
    if (message == rt::os::msg::QueryEndSession) {
      CurrentWindowRuntime().Post(QueryEndSessionEvent, 0);
      return self->RETVALQUERY;
    }
    if (message == rt::os::msg::EndSession) {
      CurrentWindowRuntime().Post(EndSessionEvent, 0);
      return self->RETVALEND;
    }
  }
  return subclass.CallNext(window, message, wParam, lParam);
}
