#include "desktop/WindowList.h"

#include <cstddef>
#include <string>

#include "desktop/HandleField.h"
#include "platform/core/Text.h"

rt::PerThread<WindowQueue> Q_WIN;
rt::PerThread<ChildWindowQueue> Q_CWIN;
std::atomic<std::uint8_t> ListUntitledWindows{1};

const rt::RecordLayout& WindowRow::Layout() {
  static const rt::RecordLayout layout = [] {
    std::vector<rt::FieldDecl> fields{RT_FIELD(WindowRow, TITLE)};
    AddHandleFields(fields, "HANDLE", offsetof(WindowRow, HANDLE));
    fields.push_back(RT_FIELD(WindowRow, CLASS));
    return rt::RecordLayout("Q:WIN", std::move(fields), sizeof(WindowRow));
  }();
  return layout;
}

const rt::RecordLayout& ChildWindowRow::Layout() {
  static const rt::RecordLayout layout = [] {
    std::vector<rt::FieldDecl> fields{RT_FIELD(ChildWindowRow, TITLE), RT_FIELD(ChildWindowRow, CLASS)};
    AddHandleFields(fields, "HANDLE", offsetof(ChildWindowRow, HANDLE));
    return rt::RecordLayout("Q:CWIN", std::move(fields), sizeof(ChildWindowRow));
  }();
  return layout;
}

namespace {

constexpr std::size_t TextBytes = 1023;

// Lists one window through the queue's buffer: added with its caption, or with the text it
// answers when it has none, or not at all.
template <typename Queue>
void ListWindow(Queue& q, rt::os::WindowHandle window) {
  auto& desktop = rt::os::CurrentDesktop();
  auto& row = q.Buffer();
  row.TITLE = "";
  row.CLASS = desktop.ClassName(window, TextBytes);
  std::string title = desktop.WindowCaption(window, TextBytes);
  if (!title.empty()) {
    row.TITLE = title;
    row.HANDLE = window;
    q.Add();
    return;
  }
  if (!ListUntitledWindows.load()) return;
  if (desktop.AskWindowText(window, WindowTextTimeoutMs, TextBytes, title) && !rt::IsBlank(title)) {
    row.TITLE = title;
    row.HANDLE = window;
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
  const rt::os::WindowHandle parent = Q_WIN->Buffer().HANDLE;
  ChildWindowQueue& q = *Q_CWIN;
  q.Free();
  if (parent == 0) return;
  for (rt::os::WindowHandle w : rt::os::CurrentDesktop().ChildWindows(parent)) ListWindow(q, w);
}
