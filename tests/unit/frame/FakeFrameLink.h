#pragma once
// The desktop classes on the window runtime, with the frame's window standing in the fake desktop
// as a fake window of the program: hot keys, tray icon and subclass procedures installed on the
// frame work on that fake window, and their handlers take part in the frame's events.

#include <map>
#include <memory>
#include <mutex>

#include "desktop/WindowRuntimeLink.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"

namespace frametest {

class FakeFrameLink : public WindowRuntimeLink {
 public:
  rt::os::WindowHandle frame = 0;   // the fake desktop's window for the frame

  // A window procedure runs on its window's thread; the fake desktop runs it on the test's, so a
  // post to "this thread" from there goes to the frame's.
  void Post(int event, int thread) override {
    if (thread == 0 && rt::ThisThread() == 0) thread = 1;
    rt::Post(event, 0, thread);
  }

  rt::os::WindowHandle CurrentWindow() override {
    rt::Window* w = rt::ThisWindow();
    if (!w) return 0;
    if (w->Declaration().windowKind == rt::WindowKind::Frame) {
      frameNative_ = w->NativeHandle();
      return frame;
    }
    return reinterpret_cast<rt::os::WindowHandle>(w->NativeHandle());
  }

  int AddEventHandler(rt::os::WindowHandle window, int event, Handler handler) override {
    rt::Window* w = WindowOf(window);
    if (!w) return 0;
    auto hook = std::make_unique<Hook>();
    hook->handle = window;
    hook->window = w;
    hook->event = event;
    hook->handler = std::move(handler);
    w->AddHandler(hook.get());
    std::lock_guard lock(mutex_);
    hooks_[++lastId_] = std::move(hook);
    return lastId_;
  }

  void RemoveEventHandler(int id) override {
    std::unique_ptr<Hook> hook;
    {
      std::lock_guard lock(mutex_);
      auto it = hooks_.find(id);
      if (it == hooks_.end()) return;
      hook = std::move(it->second);
      hooks_.erase(it);
    }
    // A window that has closed took its handlers with it.
    if (WindowOf(hook->handle) == hook->window) hook->window->RemoveHandler(hook.get());
  }

  void ImmediateMoveSize(rt::os::WindowHandle window) override {
    if (rt::Window* w = WindowOf(window)) w->Set(0, rt::Prop::ImmediateMoves, 1);
  }

  void YieldThreads() override { rt::YieldThread(); }

 private:
  struct Hook : rt::WindowHandler {
    rt::os::WindowHandle handle = 0;
    rt::Window* window = nullptr;
    int event = 0;
    Handler handler;
    int TakeEvent(rt::Window& w) override {
      if (w.Event() != event || w.Field() != 0) return rt::LevelBenign;
      return handler() == ConsumeEvent ? rt::LevelNotify : rt::LevelBenign;
    }
  };

  rt::Window* WindowOf(rt::os::WindowHandle handle) {
    if (handle == 0) return nullptr;
    const void* native = handle == frame ? frameNative_ : reinterpret_cast<const void*>(handle);
    return native ? rt::WindowOfHandle(native) : nullptr;
  }

  const void* frameNative_ = nullptr;
  std::mutex mutex_;
  std::map<int, std::unique_ptr<Hook>> hooks_;
  int lastId_ = 0;
};

}  // namespace frametest
