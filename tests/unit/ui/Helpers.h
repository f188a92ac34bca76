#pragma once
// Small window procedures for the window runtime's own tests.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Decl.h"
#include "platform/ui/Events.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"

namespace uitest {

// The events a window saw, in order (written on the window's thread, read by the test after the
// driver settled).
class EventLog {
 public:
  void Add(int event, rt::Control c) {
    std::lock_guard lock(m_);
    events_.emplace_back(event, c);
  }
  std::vector<std::pair<int, rt::Control>> All() const {
    std::lock_guard lock(m_);
    return events_;
  }
  // Only the events of one kind, as their controls.
  std::vector<rt::Control> Of(int event) const {
    std::vector<rt::Control> out;
    for (auto& [e, c] : All())
      if (e == event) out.push_back(c);
    return out;
  }
  int Count(int event, rt::Control c) const {
    int n = 0;
    for (auto& [e, x] : All()) n += (e == event && x == c);
    return n;
  }
  void Clear() {
    std::lock_guard lock(m_);
    events_.clear();
  }

 private:
  mutable std::mutex m_;
  std::vector<std::pair<int, rt::Control>> events_;
};

// A procedure: opens the window, logs every event, hands it to `handle`, closes on close events.
inline void RunWindow(const rt::WindowDecl& decl, EventLog* log, std::function<void(rt::Window&)> handle = {}) {
  auto w = rt::Window::Open(decl);
  while (w->Accept()) {
    if (log) log->Add(w->Event(), w->Field());
    if (handle) handle(*w);
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

}  // namespace uitest
