#pragma once
// Helpers of the desktop GUI tests (real windows under Wine and Xvfb): pumping messages while
// waiting for something with a time-out, plain windows of our own, starting programs.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/win32/Utf16.h"

namespace gui {

// Pumps this thread's messages until done() holds or the time-out passes; done()'s last answer.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Presses the keys in order and releases them in reverse order, with their scan codes, as a
// user's keyboard would (real input: it goes to the window that has the focus).
inline void PressKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> in;
  auto add = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(k, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (k == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
    in.push_back(i);
  };
  for (WORD k : keys) add(k, false);
  for (auto it = keys.end(); it != keys.begin();) add(*--it, true);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// A visible top-level window of our own with the given procedure (DefWindowProcW if none). A
// popup without a caption, which Wine does not hand to a window manager: destroying a managed
// window waits two seconds for a window manager that Xvfb does not have.
inline HWND MakeWindow(const wchar_t* title, WNDPROC proc = nullptr, int x = 100, int y = 100, int w = 300,
                       int h = 200) {
  static const wchar_t* const className = L"OrvalisDesktopTestWindow";
  static bool registered = [] {
    WNDCLASSW wc{};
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
  if (hwnd && proc) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  return hwnd;
}

// Brings a window to the front and waits until it is there.
inline bool ToFront(HWND hwnd) {
  return PumpUntil([&] {
    if (GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
    return GetForegroundWindow() == hwnd;
  });
}

using rt::win32::Utf8;
using rt::win32::Wide;

// The text of a window of another program (WM_GETTEXT), UTF-8.
inline std::string TextOf(HWND hwnd) {
  wchar_t buffer[4096] = {};
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &n)) return {};
  return Utf8(buffer);
}

// Wine's notepad, started for a test and ended with it.
class Notepad {
 public:
  Notepad() {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    wchar_t line[] = L"notepad.exe";
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
    WaitForInputIdle(pi_.hProcess, 10000);
    PumpUntil([&] { return (window = Find()) != nullptr; }, 20000);
    if (window) edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
  }
  ~Notepad() {
    if (pi_.hProcess) {
      TerminateProcess(pi_.hProcess, 0);
      WaitForSingleObject(pi_.hProcess, 5000);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
  }
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;

  HWND window = nullptr;
  HWND edit = nullptr;

 private:
  HWND Find() const {
    struct Search {
      DWORD pid;
      HWND found;
    } s{pi_.dwProcessId, nullptr};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          auto* search = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          GetWindowThreadProcessId(h, &pid);
          wchar_t cls[64] = {};
          GetClassNameW(h, cls, 64);
          if (pid == search->pid && IsWindowVisible(h) && lstrcmpiW(cls, L"Notepad") == 0) {
            search->found = h;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
  }

  PROCESS_INFORMATION pi_{};
};

}  // namespace gui
