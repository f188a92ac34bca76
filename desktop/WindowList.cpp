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

// Lists one window through the queue's buffer: with its text, or not at all.
//
// A window's text is what the system's text request gives: our own windows are asked for it
// (their procedure answers, an edit field with its contents), another program's windows give
// the caption the system keeps. Every request gives up after the time-out, so a window of ours
// that is busy costs at most that and shows its caption instead. A window with no text is asked
// for it once more (an edit field of another program answers) and left out when the answer is
// blank.
template <typename Queue>
void ListWindow(Queue& q, rt::os::WindowHandle window) {
  auto& desktop = rt::os::CurrentDesktop();
  auto& row = q.Buffer();
  row.TITLE = "";
  row.CLASS = desktop.ClassName(window, TextBytes);
  std::string title;
  const bool own = desktop.IsOwnWindow(window);
  if (!own || !desktop.AskWindowText(window, WindowTextTimeoutMs, TextBytes, title)) {
    title = desktop.WindowCaption(window, TextBytes);
  }
  if (!title.empty()) {
    row.TITLE = title;
    row.HANDLE = window;
    q.Add();
    return;
  }
  if (own || !ListUntitledWindows.load()) return;   // ours has been asked already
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
