/*
 * Turns the messages of an icon's owner window into program events. InstallTrayWindowProc stores
 * the receiving thread before it puts the procedure in, so the first message already finds it.
 * There is one thread number for all windows: the latest install decides where events go.
 */
#include "desktop/TrayWindowProc.h"

#include <atomic>

#include "desktop/DesktopEvents.h"
#include "desktop/TrayIcon.h"
#include "desktop/WindowRuntimeLink.h"
#include "desktop/WindowSubclass.h"

namespace {
std::atomic<int> ownerThread{0};
WindowSubclass subclass(&TrayWindowProc);
}  // namespace

void InstallTrayWindowProc(rt::os::WindowHandle window, int thread) {
  ownerThread.store(thread);
  subclass.Install(window);
}

void RemoveTrayWindowProc(rt::os::WindowHandle window) { subclass.Remove(window); }

rt::os::MessageResult RT_WINDOWPROC TrayWindowProc(rt::os::WindowHandle window, unsigned message,
                                                   std::uintptr_t wParam, std::intptr_t lParam) {
  namespace msg = rt::os::msg;
  if (message == static_cast<unsigned>(TrayCallbackMessage)) {
    int event = 0;
    // Other mouse messages, such as a move over the icon, leave event at 0: nothing is posted, but
    // the message still ends here.
    switch (static_cast<unsigned>(lParam) & 0xFFFF) {
      case msg::LButtonUp: event = TrayClickEvent; break;
      case msg::LButtonDblClk: event = TrayDoubleClickEvent; break;
      case msg::RButtonUp: event = TrayRightClickEvent; break;
      case msg::RButtonDblClk: event = TrayRightDoubleClickEvent; break;
      default: break;
    }
    if (event != 0) CurrentWindowRuntime().Post(event, ownerThread.load());
    return 0;
  }
  const unsigned taskbarCreated = TaskbarCreatedMessage();
  // The number is 0 until an icon is initialised; without the first test, a message numbered 0
  // would pass for the broadcast.
  if (taskbarCreated != 0 && message == taskbarCreated) {
    CurrentWindowRuntime().Post(TaskbarCreatedEvent, ownerThread.load());
  }
  return subclass.CallNext(window, message, wParam, lParam);
}
