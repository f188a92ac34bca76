/*
 * Joins the desktop classes to the window runtime: posts and waits are passed straight on, while
 * window-event handlers are wrapped in hooks. The window calls a hook by raw pointer and the map
 * owns it, so the hook must stay in the map until its id is given back. One mutex guards both the
 * map and the id counter.
 */
#include "frame/RuntimeLink.h"

#include "platform/ui/Run.h"
#include "platform/ui/Window.h"

// A handler of the desktop classes in a window's events.
struct RuntimeLink::Hook : rt::WindowHandler {
  rt::os::WindowHandle handle = 0;
  rt::Window* window = nullptr;
  int event = 0;
  Handler handler;

  // Only events of the window itself (field 0) reach the handler; ConsumeEvent becomes
  // LevelNotify.
  int TakeEvent(rt::Window& w) override {
    if (w.Event() != event || w.Field() != 0) return rt::LevelBenign;
    return handler() == ConsumeEvent ? rt::LevelNotify : rt::LevelBenign;
  }
};

RuntimeLink::RuntimeLink() = default;
RuntimeLink::~RuntimeLink() = default;

void RuntimeLink::Post(int event, int thread) { rt::Post(event, 0, thread); }

rt::os::WindowHandle RuntimeLink::CurrentWindow() {
  rt::Window* w = rt::ThisWindow();
  return w ? HandleOf(*w) : 0;
}

int RuntimeLink::AddEventHandler(rt::os::WindowHandle window, int event, Handler handler) {
  rt::Window* w = WindowOf(window);
  if (!w) return 0;
  auto hook = std::make_unique<Hook>();
  hook->handle = window;
  hook->window = w;
  hook->event = event;
  hook->handler = std::move(handler);
  w->AddHandler(hook.get());
  std::lock_guard lock(mutex_);
  // Ids count up from 1, which leaves 0 to mean that no window had the handle.
  hooks_[++lastId_] = std::move(hook);
  return lastId_;
}

void RuntimeLink::RemoveEventHandler(int id) {
  // Declared outside the lock's block so that the hook outlives its map entry until the window has
  // dropped the pointer.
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

void RuntimeLink::ImmediateMoveSize(rt::os::WindowHandle window) {
  if (rt::Window* w = WindowOf(window)) w->Set(0, rt::Prop::ImmediateMoves, 1);
}

void RuntimeLink::YieldThreads() { rt::WaitMilliseconds(1); }

rt::os::WindowHandle RuntimeLink::HandleOf(rt::Window& window) {
  return reinterpret_cast<rt::os::WindowHandle>(window.NativeHandle());
}

rt::Window* RuntimeLink::WindowOf(rt::os::WindowHandle handle) {
  return handle ? rt::WindowOfHandle(reinterpret_cast<const void*>(handle)) : nullptr;
}

void LinkDesktopToWindowRuntime() {
  static RuntimeLink link;
  UseWindowRuntimeLink(&link);
}
