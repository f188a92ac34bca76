/*
 * Drives and inspects live Win32 windows from a test's own thread: it injects input, waits for the
 * effect, reads controls and copies pixels off the screen. The waits poll through PumpUntil, which
 * goes on dispatching the calling thread's messages, so a test window can live on the same thread
 * as the test that waits for it. SendInput and xdotool return before the input has been handled,
 * so a step that depends on it needs a wait in between. Readers of list views, status bars and
 * toolbars place their buffer inside the control's process, because the system does not translate
 * pointers in those controls' messages. Pictures are compared or saved through ScreenPixels,
 * usually after WaitDrawn has forced a repaint and seen the screen settle.
 */
#include "tests/support/win32/RealWindows.h"

#include <commctrl.h>
#include <shellapi.h>
#include <wincodec.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/win32/Win32.h"

namespace rt::test {

// ---- waiting

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  // The steady clock keeps the limit right even if the system time is changed during a wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    MSG m;
    // The queue is emptied before done() is asked, so the answer already reflects the messages
    // that had arrived.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    // One last look after the limit: the thread may have been held up between the check above and
    // the clock, and the condition may have come true meanwhile.
    if (std::chrono::steady_clock::now() > deadline) return done();
    // Sleeps until a message arrives, but for 10 ms at most: a change in another process or on the
    // screen sends nothing to this thread and has to be polled for.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool ThreadIdle(HWND window) {
  DWORD_PTR ignored = 0;
  // The message does nothing in itself; only the answer counts. For a window of the calling thread
  // the procedure is called directly, so the limit plays no part there.
  return window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, WaitLimitMs, &ignored) != 0;
}

namespace {

// A window procedure gets no context of its own, so InputHandled and NoteSentinel share these two
// variables. That allows one InputHandled at a time.
std::atomic<bool> sentinelArrived{false};
WNDPROC beforeSentinel = nullptr;

LRESULT CALLBACK NoteSentinel(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  // Both halves of the key are swallowed, so the window's own procedure sees nothing of it. The
  // release sets the flag because it is the last event PressKeys sends.
  if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_F24) {
    if (message == WM_KEYUP) sentinelArrived = true;
    return 0;
  }
  // CallWindowProcW is needed instead of a plain call: the value SetWindowLongPtrW returned may be
  // a handle standing for the procedure and not its address.
  return CallWindowProcW(beforeSentinel, h, message, wParam, lParam);
}

}  // namespace

bool InputHandled(HWND window) {
  // The flag is cleared and the procedure replaced before the key goes out; otherwise an old
  // arrival could count, or the new one could be missed.
  sentinelArrived = false;
  beforeSentinel = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoteSentinel)));
  PressKeys({VK_F24});
  const bool arrived = PumpUntil([] { return sentinelArrived.load(); });
  // The old procedure is put back whether or not the key arrived, so a failed wait does not leave
  // the window subclassed.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(beforeSentinel));
  return arrived;
}

std::string TextBeforeMark(HWND edit) {
  TypeText(L"#");
  std::string shown;
  // The text is stored inside the condition, so after a timeout `shown` still holds the last
  // reading for the failure message. The mark has to be the last character, which means the caret
  // must stand at the end: "ab" becomes "ab#" and is returned as "ab".
  if (!PumpUntil([&] { return !(shown = TextOf(edit)).empty() && shown.back() == '#'; })) return shown + " (no mark)";
  shown.pop_back();
  // The system carries the WM_SETTEXT string across processes itself, so a local pointer will do
  // here, unlike in ListCell.
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(shown).c_str()), SMTO_ABORTIFHUNG, WaitLimitMs,
                      nullptr);
  return shown;
}

// ---- the mouse and the keyboard

bool MovePointer(POINT at) {
  SetCursorPos(at.x, at.y);
  return PumpUntil([&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
  });
}

bool ClickWith(POINT at, DWORD down, DWORD up) {
  if (!MovePointer(at)) return false;
  // The buttons carry the place themselves, so that they land there whatever moves the pointer
  // meanwhile: the smallest of the system's units (65536 across the screen) at or beyond the
  // pixel, which the system's scale, truncated or rounded, gives back as that pixel.
  const long long w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[2]{};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    // Rounded up, as in this case: on a screen 1920 wide, x = 100 gives 3413.33, so 3414, which
    // scales back to 100.02 and truncates to 100; 3413 would give 99.98 and land on pixel 99. The
    // 64-bit factor keeps the product from overflowing a 32-bit LONG.
    i.mi.dx = static_cast<LONG>((at.x * 65536LL + w - 1) / w);
    i.mi.dy = static_cast<LONG>((at.y * 65536LL + h - 1) / h);
  }
  // Without the ABSOLUTE flag dx and dy would be taken as a relative movement.
  in[0].mi.dwFlags = down | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = up | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // Both events go in one call, so no other input can come between press and release. A count
  // below 2 means the system did not accept them all.
  return SendInput(2, in, sizeof(INPUT)) == 2;
}

bool Click(POINT at, int clicks) {
  bool sent = true;
  // The clicks follow each other without a pause, so two of them can fall within the double-click
  // time. Sending stops at the first failure, and a count of 0 sends nothing and returns true.
  for (int i = 0; i < clicks && sent; ++i) sent = ClickWith(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  return sent;
}

void LeftButton(bool down) {
  INPUT i{};
  i.type = INPUT_MOUSE;
  i.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &i, sizeof i);
}

void PressKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> in;
  auto add = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(k, MAPVK_VK_TO_VSC));
    // MapVirtualKeyW with this mapping gives the scan code without its extended prefix, so the
    // flag has to say that the left Windows key is an extended one.
    i.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (k == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
    in.push_back(i);
  };
  // For {VK_CONTROL, 'C'} the events are Ctrl down, C down, C up, Ctrl up. They go out in a single
  // SendInput call, so other input cannot split the chord.
  for (WORD k : keys) add(k, false);
  for (auto it = keys.end(); it != keys.begin();) add(*--it, true);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void TypeText(const std::wstring& text) {
  std::vector<INPUT> in;
  // Each UTF-16 unit becomes a press and a release, so "ab" makes four events, and a character
  // outside the basic plane goes out as its two surrogates in order. wVk stays 0, as
  // KEYEVENTF_UNICODE requires.
  for (wchar_t c : text) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wScan = c;
    i.ki.dwFlags = KEYEVENTF_UNICODE;
    in.push_back(i);
    i.ki.dwFlags |= KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// ---- windows

HWND MakeWindow(const wchar_t* title, WNDPROC proc, int x, int y, int w, int h) {
  static const wchar_t* const className = L"OrvalisDesktopTestWindow";
  // Registered once per process, at the first call; registering the same class name again would
  // fail. If it fails, later calls return nullptr as well.
  static bool registered = [] {
    WNDCLASSW wc{};
    // Without this style the window would get a second plain button press and no WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  HWND hwnd = CreateWindowExW(0, className, title, WS_POPUP | WS_BORDER | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  // The procedure is set after creation, so `proc` does not see WM_CREATE or the other messages
  // sent while CreateWindowExW runs.
  if (hwnd && proc) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  return hwnd;
}

bool ToFront(HWND hwnd) {
  return PumpUntil([&] {
    if (!IsWindowVisible(hwnd)) return false;  // a window still being made is shown first
    // Asked again at each poll, because the system may refuse a request to change the foreground
    // window.
    if (GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
    return GetForegroundWindow() == hwnd;
  });
}

bool WaitInFront(HWND hwnd) {
  return PumpUntil([&] { return hwnd && IsWindowVisible(hwnd) && GetForegroundWindow() == hwnd; });
}

bool WaitReady(HWND hwnd) {
  const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  // The order matters: focus is looked at once the window is in front, and the idle check comes
  // last, so that messages caused by the activation have been taken too.
  return WaitInFront(hwnd) &&
         WaitFocus(hwnd, [&](HWND focus) { return GetWindowThreadProcessId(focus, nullptr) == thread; }) &&
         ThreadIdle(hwnd);
}

DWORD ThreadFlags(HWND window) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless cbSize is filled in.
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.flags : 0;
}

HWND FocusOnThreadOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

bool WaitFocus(HWND window, const std::function<bool(HWND focus)>& is) {
  return PumpUntil([&] {
    HWND focus = FocusOnThreadOf(window);
    // A thread without focus counts as "not yet", so `is` is never called with nullptr.
    return focus && is(focus);
  });
}

bool WaitFocusShowing(HWND window, const std::string& text) {
  return WaitFocus(window, [&](HWND focus) { return TextOf(focus) == text; });
}

namespace {

// Every top-level window (for nullptr, from the top of the z-order down) or every descendant of a
// window, as they are now.
std::vector<HWND> AllWindows(HWND parent = nullptr) {
  std::vector<HWND> all;
  // The lambda captures nothing, so that it converts to a plain callback; the vector travels in
  // the LPARAM instead. Returning TRUE keeps the enumeration going.
  const WNDENUMPROC add = [](HWND h, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  };
  // A null parent passed on by ChildWithTitle, ChildOfClass or ChildTextStartingWith ends in the
  // EnumWindows branch, so top-level windows are searched then.
  if (parent) EnumChildWindows(parent, add, reinterpret_cast<LPARAM>(&all));
  else EnumWindows(add, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::wstring TitleOf(HWND h) {
  wchar_t text[512] = {};
  // For a window of another process this gives the caption the system keeps and sends no message,
  // so a hung program cannot block it. It does not give the contents of another process's edit;
  // TextOf does. Longer titles are cut at 511 characters.
  GetWindowTextW(h, text, 512);
  return text;
}

std::wstring ClassOf(HWND h) {
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

DWORD ProcessOf(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid;
}

}  // namespace

HWND EntryBelow(HWND window, const std::wstring& prompt) {
  HWND label = ChildWithTitle(window, prompt);
  if (!label || !IsWindowVisible(label)) return nullptr;
  const LONG below = ScreenRect(label).bottom;
  HWND found = nullptr;
  LONG nearest = 0;
  for (HWND h : AllWindows(window)) {
    // With the label's bottom at 50, entries with tops at 47, 55 and 90 have distances -3, 5 and
    // 40: the first is rejected, the second wins. Down to -2 is accepted, so an entry may overlap
    // the label slightly. Horizontal position is not considered, and on a tie the first one
    // enumerated stays.
    const LONG distance = ScreenRect(h).top - below;
    if (lstrcmpiW(ClassOf(h).c_str(), L"Edit") == 0 && IsWindowVisible(h) && distance >= -2 &&
        (!found || distance < nearest)) {
      found = h;
      nearest = distance;
    }
  }
  return found;
}

bool WaitFocusBelow(HWND window, const std::wstring& prompt) {
  // The entry is looked up anew at each poll, so it may appear or be replaced during the wait.
  return WaitFocus(window, [&](HWND focus) { return focus == EntryBelow(window, prompt); });
}

bool WaitChildShown(HWND window, const std::wstring& title) {
  return PumpUntil([&] {
    HWND child = ChildWithTitle(window, title);
    return child && IsWindowVisible(child);
  });
}

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The title must match exactly, including case. Among several matches the one highest in the
// z-order is returned, hidden or not.
HWND TopWindow(DWORD process, const std::wstring& title) {
  for (HWND h : AllWindows())
    if ((process == 0 || ProcessOf(h) == process) && TitleOf(h) == title) return h;
  return nullptr;
}

std::string DescribeTopWindows(DWORD process) {
  const HWND front = GetForegroundWindow();
  std::string text;
  for (HWND h : AllWindows()) {
    if (ProcessOf(h) != process) continue;
    const std::wstring title = TitleOf(h);
    // Untitled hidden windows and the input method's are the system's, not the program's.
    if ((!IsWindowVisible(h) && title.empty()) || ClassOf(h) == L"IME") continue;
    text += "[" + Utf8(title) + (IsWindowVisible(h) ? ": shown" : ": hidden") + (h == front ? ", in front]" : "]");
  }
  return text.empty() ? "(no window)" : text;
}

HWND ShownWindow(DWORD process, const wchar_t* cls, const std::wstring& title) {
  // Process 0 means this process here, whereas in TopWindow it means any process.
  const DWORD pid = process != 0 ? process : GetCurrentProcessId();
  for (HWND h : AllWindows()) {
    if (ProcessOf(h) != pid || !IsWindowVisible(h) || lstrcmpiW(ClassOf(h).c_str(), cls) != 0) continue;
    if (title.empty() || Wide(rt::win32::WindowText(h)) == title) return h;
  }
  return nullptr;
}

HWND ChildWithTitle(HWND parent, const std::wstring& title) {
  for (HWND h : AllWindows(parent))
    if (TitleOf(h) == title) return h;
  return nullptr;
}

HWND ChildOfClass(HWND parent, const wchar_t* cls, bool visibleOnly) {
  for (HWND h : AllWindows(parent))
    if (lstrcmpiW(ClassOf(h).c_str(), cls) == 0 && (!visibleOnly || IsWindowVisible(h))) return h;
  return nullptr;
}

std::vector<HWND> MenuWindows() {
  // Each match is inserted at the front, which turns the order round: windows met as C, B, A end
  // up as A, B, C, and ShownMenu takes the last.
  std::vector<HWND> found;
  // From the top of the z-order down: the newest menu first.
  for (HWND h : AllWindows())
    if (ClassOf(h) == L"#32768" && IsWindowVisible(h)) found.insert(found.begin(), h);
  return found;
}

HWND ShownMenu() {
  const std::vector<HWND> menus = MenuWindows();
  return menus.empty() ? nullptr : menus.back();
}

// ---- reading controls

std::string TextOf(HWND hwnd) {
  wchar_t buffer[4096] = {};
  DWORD_PTR n = 0;
  // The size includes the terminator, so at most 4095 characters come back. No answer within two
  // seconds gives "", just as an empty control does.
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &n)) return {};
  return Utf8(buffer);
}

std::string ListCell(HWND list, int row, int column) {
  if (!list) return {};
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  // VM_OPERATION is needed to allocate and free memory in the other process, READ and WRITE for
  // the copies to and from it.
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return {};
  constexpr int Chars = 256;
  // One block in the control's process holds the LVITEMW with the text buffer right behind it. The
  // address is valid only over there, so it must not be dereferenced here. The structure contains
  // a pointer, so both processes need the same bitness.
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + Chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  std::string text;
  if (remote) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    item.cchTextMax = Chars;
    WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    DWORD_PTR n = 0;
    SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote),
                        SMTO_ABORTIFHUNG, 2000, &n);
    wchar_t buffer[Chars] = {};
    // One character less than the buffer is read, 255 of 256, so the last one stays zero and the
    // text is terminated whatever was copied.
    ReadProcessMemory(process, remote + sizeof(LVITEMW), buffer, sizeof buffer - sizeof(wchar_t), nullptr);
    text = Utf8(buffer);
    // With MEM_RELEASE the size has to be 0; the whole allocation is freed.
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

int ListRows(HWND list) {
  // Only a null handle gives -1. A list that does not answer in time gives 0, the same as an empty
  // one.
  if (!list) return -1;
  DWORD_PTR n = 0;
  SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n);
  return static_cast<int>(n);
}

std::vector<std::string> StatusTexts(HWND statusBar) {
  std::vector<std::string> texts;
  DWORD_PTR parts = 0;
  if (!statusBar || !SendMessageTimeoutW(statusBar, SB_GETPARTS, 0, 0, SMTO_ABORTIFHUNG, WaitLimitMs, &parts)) return texts;
  DWORD pid = 0;
  GetWindowThreadProcessId(statusBar, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return texts;
  constexpr int Chars = 512;
  if (void* remote = VirtualAllocEx(process, nullptr, Chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE)) {
    for (DWORD_PTR i = 0; i < parts; ++i) {
      wchar_t buffer[Chars] = {};
      // The one remote buffer serves all parts, so it is zeroed before each request; otherwise a
      // part that did not answer would show the text of the part before it.
      WriteProcessMemory(process, remote, buffer, sizeof buffer, nullptr);
      DWORD_PTR n = 0;
      SendMessageTimeoutW(statusBar, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, WaitLimitMs, &n);
      ReadProcessMemory(process, remote, buffer, sizeof buffer - sizeof(wchar_t), nullptr);
      texts.push_back(Utf8(buffer));
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return texts;
}

RECT ToolbarButtonRect(HWND toolbar, int index) {
  RECT r{};
  DWORD pid = 0;
  GetWindowThreadProcessId(toolbar, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return r;
  if (void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE)) {
    DWORD_PTR ok = 0;
    SendMessageTimeoutW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote),
                        SMTO_ABORTIFHUNG, 2000, &ok);
    // On failure the rectangle stays all zero, the "empty" result callers can test for.
    if (ok) {
      ReadProcessMemory(process, remote, &r, sizeof r, nullptr);
      // The control answers in its own client coordinates. The RECT is mapped to the screen as two
      // points, its top left and bottom right corners.
      MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return r;
}

bool TrayIconShown(HWND owner, UINT id) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = owner;
  nid.uID = id;
  nid.uFlags = NIF_TIP;
  lstrcpyW(nid.szTip, L"Orvalis");
  // An icon is identified by its window and id together. The probe has a side effect: on success
  // the icon's tooltip is replaced by the text above.
  return Shell_NotifyIconW(NIM_MODIFY, &nid);
}

bool TextFits(HWND control, bool oneLine) {
  RECT client{};
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  // A control that uses the system font answers with null. The selection then changes nothing, and
  // the device context keeps its default, which is that same system font.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  int need = 0;
  if (oneLine) {
    TEXTMETRICW m{};
    GetTextMetricsW(dc, &m);
    need = m.tmHeight;
  } else {
    wchar_t text[512] = {};
    GetWindowTextW(control, text, 512);
    RECT r{0, 0, client.right, 0};
    // DT_CALCRECT draws nothing and only extends r downwards: three wrapped lines of 16 pixels
    // make r.bottom 48, which does not fit a client height of 40. DT_NOPREFIX measures "&" as an
    // ordinary character.
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    need = r.bottom;
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return need <= client.bottom;
}

// ---- the screen

std::vector<std::uint32_t> ScreenPixels(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  // GDI batches a thread's drawing calls; flushing brings this thread's own pending drawing into
  // the picture.
  GdiFlush();
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = rt::win32::TopDownBitmap(screen, w, h, &bits);
  HGDIOBJ old = SelectObject(mem, dib);
  // CAPTUREBLT includes layered windows, which a plain copy may leave out.
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  const auto* px = static_cast<const std::uint32_t*>(bits);
  // Copied before DeleteObject, because `bits` points into memory that belongs to the bitmap.
  std::vector<std::uint32_t> out(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  DeleteObject(dib);
  // GDI does not maintain the alpha byte. Setting it to opaque keeps it out of comparisons and
  // keeps saved pictures from turning transparent.
  for (std::uint32_t& p : out) p |= 0xFF000000u;
  return out;
}

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  // A point outside the screen gives CLR_INVALID, whose red, green and blue all read as 255.
  const COLORREF c = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return c;
}

COLORREF ScreenPixel(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return ScreenPixel(p);
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
  // The comparison is strict: with a tolerance of 24 a difference of 23 passes and 24 does not,
  // and a tolerance of 0 matches nothing.
  return std::abs(GetRValue(a) - GetRValue(b)) < tolerance && std::abs(GetGValue(a) - GetGValue(b)) < tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) < tolerance;
}

std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  // Pictures of different sizes count as wholly different, by the larger size; two empty ones
  // differ by 0.
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

namespace {

// A window of another thread or process paints on its own thread before RedrawWindow returns; one
// that does not answer at all is left as it is.
BOOL CALLBACK Repaint(HWND h, LPARAM) {
  DWORD_PTR ignored = 0;
  // RedrawWindow has no time limit of its own, so a window must first answer WM_NULL before it is
  // asked to paint.
  if (IsWindowVisible(h) && SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, WaitLimitMs, &ignored))
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return TRUE;
}

RECT PlaceOf(HWND window) {
  // Without a window this is the primary screen, which starts at (0, 0).
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (window) GetWindowRect(window, &r);
  return r;
}

}  // namespace

bool WaitStill(const RECT& r) {
  // A caret blinking is a few pixels; drawing still going on is more.
  constexpr std::size_t Caret = 64;
  std::vector<std::uint32_t> last = ScreenPixels(r);
  int same = 0;
  return PumpUntil([&] {
    std::vector<std::uint32_t> now = ScreenPixels(r);
    // Each look is compared with the one just before it, not with the first. 64 differing pixels
    // still count as the same picture, 65 set the count back to 0, and three matches in a row end
    // the wait.
    same = Differing(now, last) <= Caret ? same + 1 : 0;
    last = std::move(now);
    return same >= 3;
  });
}

bool WaitDrawn(HWND window) {
  if (window) Repaint(window, 0);
  else EnumWindows(Repaint, 0);
  GdiFlush();
  return WaitStill(PlaceOf(window));
}

std::string ScreenshotFolder() {
  const char* binary = std::getenv("ORVALIS_BINARY_DIR");
  std::string folder = binary ? std::string(binary) + "/screenshots" : std::string("screenshots");
  // A Unix path reaches Wine's programs through its drive Z:.
  if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;
  for (char& ch : folder)
    if (ch == '/') ch = '\\';
  // Creates the last level only, so the parent must exist. Failure is ignored, as it is the normal
  // outcome when the folder is already there.
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  return folder;
}

bool SaveScreenshot(HWND window, const std::string& path, bool repaint) {
  // The result is not checked: a picture is saved even if the screen never came to rest. The
  // window's place is read afterwards, so a move during the wait is taken into account.
  if (repaint) WaitDrawn(window);
  const RECT r = PlaceOf(window);
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<std::uint32_t> pixels = ScreenPixels(r);
  if (pixels.empty()) return false;
  BYTE* px = reinterpret_cast<BYTE*>(pixels.data());

  bool saved = false;
  // This fails if the thread already joined COM in another mode, yet COM is usable then, so the
  // work goes on and only the matching CoUninitialize is left out.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    std::wstring file = Wide(path);
    // A pixel 0xAARRGGBB lies in little-endian memory as B, G, R, A. SetPixelFormat may replace
    // this value with the nearest format the encoder supports, so it is compared again before the
    // raw bytes are written.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(w), static_cast<UINT>(h))) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
        IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
        SUCCEEDED(frame->WritePixels(static_cast<UINT>(h), static_cast<UINT>(w * 4), static_cast<UINT>(w * h * 4), px)) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit())) {
      saved = true;
    }
    // The chain above stops at its first failure, so any of these may still be null. They are
    // released before CoUninitialize.
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    if (factory) factory->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return saved;
}

bool Shot(const std::string& file, HWND window) { return SaveScreenshot(window, ScreenshotFolder() + "\\" + file); }

// ---- files

std::string ReadWholeFile(const std::wstring& path) {
  std::string text;
  // Binary mode leaves line ends as they are in the file, and appending by count keeps zero bytes.
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    fclose(f);
  }
  return text;
}

// ---- programs

bool StartUnixProgram(const std::wstring& commandLine) {
  // CreateProcessW may write into the command line it is given, so it gets a copy of its own.
  std::wstring line = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  return true;
}

std::wstring ChildTextStartingWith(HWND parent, const std::wstring& start) {
  for (HWND h : AllWindows(parent)) {
    std::wstring text = TitleOf(h);
    // rfind from position 0 can match only at the very beginning, which makes it a prefix test. An
    // empty `start` matches the first child.
    if (text.rfind(start, 0) == 0) return text;
  }
  return {};
}

bool Xdotool(const std::string& commands) { return StartUnixProgram(L"Z:\\usr\\bin\\xdotool " + Wide(commands)); }

// The leading space lets further commands be joined into one xdotool line.
std::string XdotoolAt(POINT p) { return " mousemove " + std::to_string(p.x) + ' ' + std::to_string(p.y); }

bool XMovePointer(POINT p) {
  // Success here means only that xdotool was started; the pointer's arrival shows in the position
  // Wine reports.
  if (!Xdotool(XdotoolAt(p))) return false;
  return PumpUntil([&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
  });
}

// Waiting for the pointer first keeps the order right, since the two xdotool runs are separate
// processes. True means the click was started, not that a window has received it.
bool XClick(POINT p) { return XMovePointer(p) && Xdotool("click 1"); }

Notepad::Notepad() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  wchar_t line[] = L"notepad.exe";
  // If the start fails, both handles stay null, which the destructor checks, and `window` stays
  // nullptr for the test to see.
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
  PumpUntil([&] { return (window = ShownWindow(pi_.dwProcessId, L"Notepad")) != nullptr; });
  if (window) edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
}

Notepad::~Notepad() {
  if (pi_.hProcess) {
    // Termination skips any question about saving text. It is only requested by this call, so the
    // wait follows to let the process really end before the next test looks for windows.
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, WaitLimitMs);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
}

}  // namespace rt::test
