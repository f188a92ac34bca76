#pragma once
// A stand-in for the window runtime in the desktop tests: records posted events and the event
// handlers registered, gives the current window that the test names, and calls a test's hook
// on every yield.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "desktop/WindowRuntimeLink.h"

class RecordingRuntime : public WindowRuntimeLink {
 public:
  struct Posted {
    int event = 0;
    int thread = 0;
    friend bool operator==(const Posted&, const Posted&) = default;
  };

  RecordingRuntime() { UseWindowRuntimeLink(this); }
  ~RecordingRuntime() override { UseWindowRuntimeLink(nullptr); }

  rt::os::WindowHandle window = 0;
  std::function<void()> onYield;

  void Post(int event, int thread) override {
    std::lock_guard lock(mutex_);
    posted_.push_back({event, thread});
  }
  rt::os::WindowHandle CurrentWindow() override { return window; }
  int AddEventHandler(rt::os::WindowHandle w, int event, Handler handler) override {
    std::lock_guard lock(mutex_);
    handlers_[++lastId_] = {w, event, std::move(handler)};
    return lastId_;
  }
  void RemoveEventHandler(int id) override {
    std::lock_guard lock(mutex_);
    handlers_.erase(id);
  }
  void ImmediateMoveSize(rt::os::WindowHandle w) override {
    std::lock_guard lock(mutex_);
    immediate_.insert(w);
  }
  void YieldThreads() override {
    {
      std::lock_guard lock(mutex_);
      ++yields_;
    }
    if (onYield) onYield();
  }

  std::vector<Posted> TakePosted() {
    std::lock_guard lock(mutex_);
    return std::exchange(posted_, {});
  }
  // Runs the handlers registered for an event of a window, as the runtime would; the last
  // handler's result, or -1 when none is registered.
  int Fire(rt::os::WindowHandle w, int event) {
    std::vector<Handler> run;
    {
      std::lock_guard lock(mutex_);
      for (auto& [id, h] : handlers_) {
        if (h.window == w && h.event == event) run.push_back(h.handler);
      }
    }
    int result = -1;
    for (auto& h : run) result = h();
    return result;
  }
  std::size_t HandlerCount() {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  bool Immediate(rt::os::WindowHandle w) {
    std::lock_guard lock(mutex_);
    return immediate_.count(w) > 0;
  }
  int Yields() {
    std::lock_guard lock(mutex_);
    return yields_;
  }

 private:
  struct Registration {
    rt::os::WindowHandle window;
    int event;
    Handler handler;
  };
  std::mutex mutex_;
  std::vector<Posted> posted_;
  std::map<int, Registration> handlers_;
  std::set<rt::os::WindowHandle> immediate_;
  int lastId_ = 0;
  int yields_ = 0;
};
