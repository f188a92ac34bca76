#pragma once
// The desktop support classes (hot keys, tray icon, session end, key sender) on the window
// runtime: their posts become runtime events, their window-event handlers take part in the
// window's events, their yields wait on the runtime's clock with the windows painted.
//
// The program links it once at start-up (LinkDesktopToWindowRuntime); a test may derive from
// RuntimeLink to put a window of a fake desktop in place of a runtime window's own handle.

#include <map>
#include <memory>
#include <mutex>

#include "desktop/WindowRuntimeLink.h"

namespace rt {
class Window;
}

class RuntimeLink : public WindowRuntimeLink {
 public:
  RuntimeLink();
  ~RuntimeLink() override;

  void Post(int event, int thread) override;
  rt::os::WindowHandle CurrentWindow() override;
  int AddEventHandler(rt::os::WindowHandle window, int event, Handler handler) override;
  void RemoveEventHandler(int id) override;
  void ImmediateMoveSize(rt::os::WindowHandle window) override;
  void YieldThreads() override;

 protected:
  // The handle the desktop classes know a runtime window by, and back.
  virtual rt::os::WindowHandle HandleOf(rt::Window& window);
  virtual rt::Window* WindowOf(rt::os::WindowHandle handle);

 private:
  struct Hook;
  std::mutex mutex_;
  std::map<int, std::unique_ptr<Hook>> hooks_;
  int lastId_ = 0;
};

// Links the desktop support classes to the window runtime for the rest of the process.
void LinkDesktopToWindowRuntime();
