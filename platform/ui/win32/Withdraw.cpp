// Taking a runtime thread's windows off the screen from another thread (rt::Withdraw): the
// log-off and the program's end must not leave a list of accounts on the screen while its thread
// sits in a modal message box that nobody answers.
//
// Nothing here waits for the withdrawn thread: its windows are hidden with ShowWindowAsync, which
// the thread carries out as soon as it takes its messages (a modal loop does), and the dialog it
// runs is ended from inside the thread: a private message posted to one of its windows reaches the
// window procedure through whatever modal loop runs (a dialog's, a popup menu's, the thread's own
// wait), and the procedure ends the thread's dialogs there, on their own thread.
#include "platform/ui/ThreadTable.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

BOOL CALLBACK HideThreadWindow(HWND h, LPARAM) {
  if (IsWindowVisible(h)) ShowWindowAsync(h, SW_HIDE);
  return TRUE;
}

bool IsDialogClass(HWND h) {
  wchar_t name[16] = {};
  GetClassNameW(h, name, 16);
  return lstrcmpW(name, L"#32770") == 0;
}

BOOL CALLBACK EndDialogWindow(HWND h, LPARAM) {
  if (!IsDialogClass(h)) return TRUE;
  // Our message box declines itself; the system's dialogs (file, colour, printer set-up) are
  // cancelled as their Cancel button would.
  if (IsMessageBox(h)) SendMessageW(h, MsgWithdraw, 0, 0);
  else PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return TRUE;
}

}  // namespace

void WithdrawThread(int thread) {
  std::vector<Window*> windows;
  {
    detail::ThreadSlot& slot = detail::Slot(thread);
    std::lock_guard lock(slot.mutex);
    windows = slot.windows;
  }
  HWND any = nullptr;
  for (Window* w : windows) {
    HWND h = HandleOf(*w);
    if (!h) continue;
    ShowWindowAsync(h, SW_HIDE);
    if (!any) any = h;
  }
  // The thread's other top-level windows: its message box, a system dialog, a popup menu.
  if (const unsigned long os = OsThreadOf(thread)) EnumThreadWindows(os, HideThreadWindow, 0);
  if (any) PostMessageW(any, MsgWithdraw, 0, 0);
}

void EndThreadDialogs() {
  EndMenu();
  EnumThreadWindows(GetCurrentThreadId(), EndDialogWindow, 0);
}

}  // namespace rt::win32
