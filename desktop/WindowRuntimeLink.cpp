/*
 * Connects the desktop classes to the window runtime, or to the replacement given to
 * UseWindowRuntimeLink. Each event handler lives in a Registration that the map owns under its id,
 * while the window is handed only a plain pointer to it. The calls that take a window handle act
 * only if it belongs to the calling thread's active window, and otherwise do nothing.
 */
#include "desktop/WindowRuntimeLink.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Threads.h"
#include "platform/ui/Run.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/Window.h"

// The header writes the value as a plain number; the build stops here if the runtime's level ever
// differs from it.
static_assert(WindowRuntimeLink::ConsumeEvent == rt::LevelNotify);

namespace {

// The window runtime itself.
class RuntimeLink final : public WindowRuntimeLink {
 public:
  void Post(int event, int thread) override { rt::Post(event, 0, thread); }

  rt::os::WindowHandle CurrentWindow() override {
    rt::Window* w = rt::ThisWindow();
    return w ? reinterpret_cast<rt::os::WindowHandle>(w->NativeHandle()) : 0;
  }

  // The handler goes on the calling thread's active window, the one whose handle is given (the
  // owner has just opened it); on none when that window is not the active one.
  int AddEventHandler(rt::os::WindowHandle window, int event, Handler handler) override {
    rt::Window* w = rt::ThisWindow();
    if (!w || reinterpret_cast<rt::os::WindowHandle>(w->NativeHandle()) != window) return 0;
    auto registration = std::make_unique<Registration>(rt::ThisThread(), w, event, std::move(handler));
    w->AddHandler(registration.get());
    std::lock_guard lock(mutex_);
    // The counter is raised before use, so the first id is 1 and 0 stays free for "none".
    registrations_[++lastId_] = std::move(registration);
    return lastId_;
  }

  // Called on the window's thread; a window that has closed has dropped its handlers already.
  void RemoveEventHandler(int id) override {
    // Declared outside the locked block: the registration leaves the map under the lock, but lives
    // on until the window has let go of its pointer, and the window is called without the lock
    // held.
    std::unique_ptr<Registration> gone;
    {
      std::lock_guard lock(mutex_);
      auto it = registrations_.find(id);
      if (it == registrations_.end()) return;
      gone = std::move(it->second);
      registrations_.erase(it);
    }
    // The stored window pointer may be used only while that window is still open on its thread, so
    // this test comes first.
    if (rt::detail::WindowOpenOn(gone->thread, gone->window)) gone->window->RemoveHandler(gone.get());
  }

  void ImmediateMoveSize(rt::os::WindowHandle window) override {
    rt::Window* w = rt::ThisWindow();
    if (w && reinterpret_cast<rt::os::WindowHandle>(w->NativeHandle()) == window) {
      w->Set(0, rt::Prop::ImmediateMoves, 1);
    }
  }

  void YieldThreads() override { rt::YieldThread(); }

  void ClearIconized(rt::os::WindowHandle window) override {
    rt::Window* w = rt::ThisWindow();
    if (w && reinterpret_cast<rt::os::WindowHandle>(w->NativeHandle()) == window &&
        w->Get(0, rt::Prop::Iconize).IsTrue()) {
      w->Set(0, rt::Prop::Iconize, 0);
    }
  }

 private:
  struct Registration final : rt::WindowHandler {
    Registration(int t, rt::Window* w, int e, Handler h) : thread(t), window(w), event(e), handler(std::move(h)) {}
    // Events other than the registered one get the benign level; for its own event the handler's
    // result goes to the runtime as it is.
    int TakeEvent(rt::Window& w) override { return w.Event() == event ? handler() : rt::LevelBenign; }
    int thread;
    rt::Window* window;
    int event;
    Handler handler;
  };

  // Guards registrations_ and lastId_, which all threads share through the one runtime object.
  std::mutex mutex_;
  std::map<int, std::unique_ptr<Registration>> registrations_;
  int lastId_ = 0;
};

RuntimeLink runtime;
std::atomic<WindowRuntimeLink*> linked{nullptr};

}  // namespace

WindowRuntimeLink& CurrentWindowRuntime() {
  // Read anew on each call, so a change of link takes effect at once. Handler ids belong to the
  // link that gave them out, so handlers should be removed before the link is changed.
  WindowRuntimeLink* l = linked.load();
  return l ? *l : runtime;
}

void UseWindowRuntimeLink(WindowRuntimeLink* link) { linked.store(link); }
