#include "desktop/WindowList.h"

#include <string>

#include "platform/core/Text.h"

rt::PerThread<WindowQueue> Q_WIN;
rt::PerThread<ChildWindowQueue> Q_CWIN;
std::atomic<std::uint8_t> ListUntitledWindows{1};

namespace {

constexpr std::size_t TextBytes = 1023;

// Lists one window through the queue's buffer: added with its caption, or with the text it
// answers when it has none, or not at all.
template <typename Queue>
void ListWindow(Queue& q, rt::os::WindowHandle window) {
  auto& desktop = rt::os::CurrentDesktop();
  q.TITLE = "";
  q.CLASS = desktop.ClassName(window, TextBytes);
  std::string title = desktop.WindowCaption(window, TextBytes);
  if (!title.empty()) {
    q.TITLE = title;
    q.HANDLE = window;
    q.Add();
    return;
  }
  if (!ListUntitledWindows.load()) return;
  if (desktop.AskWindowText(window, WindowTextTimeoutMs, TextBytes, title) && !rt::IsBlank(title)) {
    q.TITLE = title;
    q.HANDLE = window;
    q.Add();
  }
}

}  // namespace

void FillWindowQueue() {
  WindowQueue& q = *Q_WIN;
  q.Free();
  for (rt::os::WindowHandle w : rt::os::CurrentDesktop().TopLevelWindows()) ListWindow(q, w);
}

void FillChildWindowQueue() {
  const rt::os::WindowHandle parent = Q_WIN->HANDLE;
  ChildWindowQueue& q = *Q_CWIN;
  q.Free();
  if (parent == 0) return;
  for (rt::os::WindowHandle w : rt::os::CurrentDesktop().ChildWindows(parent)) ListWindow(q, w);
}
