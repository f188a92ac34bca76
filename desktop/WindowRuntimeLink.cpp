#include "desktop/WindowRuntimeLink.h"

#include <atomic>
#include <thread>

namespace {

class Unlinked final : public WindowRuntimeLink {
 public:
  void Post(int, int) override {}
  rt::os::WindowHandle CurrentWindow() override { return 0; }
  int AddEventHandler(rt::os::WindowHandle, int, Handler) override { return 0; }
  void RemoveEventHandler(int) override {}
  void ImmediateMoveSize(rt::os::WindowHandle) override {}
  void YieldThreads() override { std::this_thread::yield(); }
};

Unlinked unlinked;
std::atomic<WindowRuntimeLink*> linked{nullptr};

}  // namespace

WindowRuntimeLink& CurrentWindowRuntime() {
  WindowRuntimeLink* l = linked.load();
  return l ? *l : unlinked;
}

void UseWindowRuntimeLink(WindowRuntimeLink* link) { linked.store(link); }
