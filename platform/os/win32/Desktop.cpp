// The desktop seam on Windows: thin calls into USER32, SHELL32, KERNEL32 and MPR.
#include "platform/os/Desktop.h"

#include <windows.h>
#include <shellapi.h>
#include <winnetwk.h>

#include "platform/core/Text.h"
#include "platform/os/win32/Utf16.h"

namespace rt::os {

namespace {

HWND H(WindowHandle w) { return reinterpret_cast<HWND>(w); }
WindowHandle W(HWND h) { return reinterpret_cast<WindowHandle>(h); }

using win32::Wide;

std::string Utf8(const wchar_t* s, std::size_t length) { return win32::Utf8(std::wstring_view(s, length)); }

// A UTF-8 text of at most maxBytes, cut on a character boundary.
std::string Fit(std::string s, std::size_t maxBytes) {
  s.resize(CutPoint(s, maxBytes));
  return s;
}

// Every UTF-16 unit gives at least one UTF-8 byte, so maxBytes units are always enough.
int UnitsFor(std::size_t maxBytes) {
  return static_cast<int>(maxBytes < 0x7FFF ? maxBytes + 1 : 0x8000);
}

// The window classes of the shell's own windows: the taskbar (on every monitor), the
// notification area's overflow, the desktop with the windows behind its icons, and the
// notification area that Wine shows in a window of its own when there is no taskbar.
bool IsShellClass(HWND h) {
  static constexpr const wchar_t* shellClasses[] = {L"Shell_TrayWnd",           L"Shell_SecondaryTrayWnd",
                                                    L"NotifyIconOverflowWindow", L"Progman",
                                                    L"WorkerW",                  L"__winex11_standalone_tray"};
  wchar_t name[64] = {};
  if (GetClassNameW(h, name, 64) == 0) return false;
  for (const wchar_t* shell : shellClasses)
    if (lstrcmpiW(name, shell) == 0) return true;
  return false;
}

BOOL CALLBACK Collect(HWND h, LPARAM list) {
  reinterpret_cast<std::vector<WindowHandle>*>(list)->push_back(W(h));
  return TRUE;
}

class Win32Desktop final : public Desktop {
 public:
  std::vector<WindowHandle> TopLevelWindows() override {
    std::vector<WindowHandle> all;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
    return all;
  }

  std::vector<WindowHandle> ChildWindows(WindowHandle window) override {
    std::vector<WindowHandle> all;
    if (window != 0) EnumChildWindows(H(window), Collect, reinterpret_cast<LPARAM>(&all));
    return all;
  }

  std::string WindowCaption(WindowHandle window, std::size_t maxBytes) override {
    std::wstring buffer(static_cast<std::size_t>(UnitsFor(maxBytes)), L'\0');
    int n = InternalGetWindowText(H(window), buffer.data(), static_cast<int>(buffer.size()));
    return n > 0 ? Fit(Utf8(buffer.data(), static_cast<std::size_t>(n)), maxBytes) : std::string();
  }

  bool AskWindowText(WindowHandle window, unsigned timeoutMs, std::size_t maxBytes, std::string& text) override {
    std::wstring buffer(static_cast<std::size_t>(UnitsFor(maxBytes)), L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(H(window), WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, timeoutMs, &copied)) {
      return false;
    }
    buffer.back() = L'\0';
    text = Fit(Utf8(buffer.data(), wcslen(buffer.data())), maxBytes);
    return true;
  }

  std::string ClassName(WindowHandle window, std::size_t maxBytes) override {
    std::wstring buffer(static_cast<std::size_t>(UnitsFor(maxBytes)), L'\0');
    int n = GetClassNameW(H(window), buffer.data(), static_cast<int>(buffer.size()));
    return n > 0 ? Fit(Utf8(buffer.data(), static_cast<std::size_t>(n)), maxBytes) : std::string();
  }

  WindowHandle Parent(WindowHandle window) override { return W(GetParent(H(window))); }
  WindowHandle TopChild(WindowHandle window) override { return W(GetTopWindow(H(window))); }
  WindowHandle DesktopWindow() override { return W(GetDesktopWindow()); }
  bool IsWindow(WindowHandle window) override { return window != 0 && ::IsWindow(H(window)); }
  bool IsVisible(WindowHandle window) override { return IsWindowVisible(H(window)); }
  bool IsIconic(WindowHandle window) override { return ::IsIconic(H(window)); }
  bool IsEnabled(WindowHandle window) override { return IsWindowEnabled(H(window)) != FALSE; }

  bool IsOwnWindow(WindowHandle window) override {
    DWORD pid = 0;
    return window != 0 && GetWindowThreadProcessId(H(window), &pid) != 0 && pid == GetCurrentProcessId();
  }

  bool IsShellWindow(WindowHandle window) override {
    HWND h = H(window);
    if (!h || !::IsWindow(h)) return false;
    HWND root = GetAncestor(h, GA_ROOTOWNER);
    if (!root) root = h;
    const HWND shell = GetShellWindow();
    if (h == GetDesktopWindow() || root == GetDesktopWindow() || (shell && (h == shell || root == shell))) return true;
    return IsShellClass(h) || IsShellClass(root);
  }

  void ShowWindow(WindowHandle window, ShowCommand command) override {
    int sw = SW_SHOW;
    switch (command) {
      case ShowCommand::Hide: sw = SW_HIDE; break;
      case ShowCommand::Show: sw = SW_SHOW; break;
      case ShowCommand::Restore: sw = SW_RESTORE; break;
      case ShowCommand::Minimize: sw = SW_MINIMIZE; break;
    }
    ::ShowWindow(H(window), sw);
  }

  WindowHandle Foreground() override { return W(GetForegroundWindow()); }
  bool SetForeground(WindowHandle window) override { return SetForegroundWindow(H(window)); }
  WindowHandle SetFocus(WindowHandle window) override { return W(::SetFocus(H(window))); }
  WindowHandle SetActive(WindowHandle window) override { return W(SetActiveWindow(H(window))); }
  bool BringToTop(WindowHandle window) override { return BringWindowToTop(H(window)); }

  unsigned SendInput(std::span<const InputEvent> events) override {
    std::vector<INPUT> inputs(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      const InputEvent& e = events[i];
      INPUT& in = inputs[i];
      switch (e.type) {
        case InputEvent::Type::Key:
          in.type = INPUT_KEYBOARD;
          in.ki.wVk = e.code;
          in.ki.wScan = e.scan;
          in.ki.dwFlags = e.up ? KEYEVENTF_KEYUP : 0;
          break;
        case InputEvent::Type::Char:
          in.type = INPUT_KEYBOARD;
          in.ki.wVk = 0;
          in.ki.wScan = e.code;
          in.ki.dwFlags = KEYEVENTF_UNICODE | (e.up ? KEYEVENTF_KEYUP : 0);
          break;
        case InputEvent::Type::Mouse: {
          static constexpr DWORD down[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN};
          static constexpr DWORD up[] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP};
          auto b = static_cast<std::size_t>(e.button);
          in.type = INPUT_MOUSE;
          in.mi.dwFlags = e.up ? up[b] : down[b];
          break;
        }
      }
    }
    if (inputs.empty()) return 0;
    const unsigned sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // The characters of a password went through here.
    SecureZeroMemory(inputs.data(), inputs.size() * sizeof(INPUT));
    return sent;
  }

  // Injected input waits in the target thread's queue, and whatever focus that thread has when it
  // takes an event decides where the event goes. A message sent to the window is handled the next
  // time its thread asks for a message, before it takes the next one; so each answered round trip
  // means one more message of the queue taken and the one before it handled. An event gives at
  // most one more message (the character that the key makes), and two more round trips cover the
  // last message taken and handled.
  // A thread answers every sent message that has come before it takes its next queued one: round
  // trips sent back to back can all be answered while the input still waits (seen under a heavy
  // load). A pause after each answer lets the thread go back to its queue before the next one.
  bool AwaitInput(WindowHandle window, unsigned events) override {
    const unsigned rounds = events + (events + 1) / 2 + 2;
    for (unsigned i = 0; i < rounds; ++i) {
      DWORD_PTR answer = 0;
      if (!SendMessageTimeoutW(H(window), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &answer)) return false;
      SleepEx(1, FALSE);
    }
    return true;
  }

  int KeyForChar(char16_t ch) override {
    SHORT r = VkKeyScanW(static_cast<WCHAR>(ch));
    if (r == -1) return -1;
    return static_cast<unsigned short>(r);
  }

  unsigned ScanCode(unsigned virtualKey) override { return MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC); }
  bool CapsLockOn() override { return (GetKeyState(VK_CAPITAL) & 1) != 0; }
  void Sleep(unsigned milliseconds) override { SleepEx(milliseconds, FALSE); }

  bool RegisterHotKey(WindowHandle window, int id, unsigned modifiers, unsigned virtualKey) override {
    return ::RegisterHotKey(H(window), id, modifiers, virtualKey);
  }
  bool UnregisterHotKey(WindowHandle window, int id) override { return ::UnregisterHotKey(H(window), id); }

  IconHandle LoadProgramIcon(std::string_view resourceName) override {
    std::wstring name = Wide(resourceName);
    return reinterpret_cast<IconHandle>(LoadIconW(GetModuleHandleW(nullptr), name.c_str()));
  }

  bool AddTrayIcon(const TrayIconData& data) override {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = H(data.window);
    nid.uID = data.id;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = data.callbackMessage;
    nid.hIcon = reinterpret_cast<HICON>(data.icon);
    std::wstring tip = Wide(data.tip);
    std::size_t n = tip.size() < std::size(nid.szTip) ? tip.size() : std::size(nid.szTip) - 1;
    if (n > 0 && n < tip.size() && IS_HIGH_SURROGATE(tip[n - 1])) --n;   // never half a character
    tip.copy(nid.szTip, n);
    return Shell_NotifyIconW(NIM_ADD, &nid);
  }

  bool DeleteTrayIcon(WindowHandle window, unsigned id) override {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = H(window);
    nid.uID = id;
    return Shell_NotifyIconW(NIM_DELETE, &nid);
  }

  unsigned RegisterMessage(std::string_view name) override {
    return RegisterWindowMessageW(Wide(name).c_str());
  }

  ProcHandle WindowProcOf(WindowHandle window) override {
    return static_cast<ProcHandle>(GetWindowLongPtrW(H(window), GWLP_WNDPROC));
  }
  ProcHandle SetWindowProc(WindowHandle window, ProcHandle proc) override {
    return static_cast<ProcHandle>(SetWindowLongPtrW(H(window), GWLP_WNDPROC, static_cast<LONG_PTR>(proc)));
  }
  MessageResult CallProc(ProcHandle proc, WindowHandle window, unsigned message, std::uintptr_t wParam,
                         std::intptr_t lParam) override {
    return CallWindowProcW(reinterpret_cast<WNDPROC>(proc), H(window), message, wParam, lParam);
  }
  MessageResult DefaultProc(WindowHandle window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam) override {
    return DefWindowProcW(H(window), message, wParam, lParam);
  }
  bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
    return PostMessageW(H(window), message, wParam, lParam);
  }

  std::string UserName() override {
    std::wstring buffer(256, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD r = WNetGetUserW(nullptr, buffer.data(), &size);
    if (r == ERROR_MORE_DATA) {
      buffer.assign(size + 1, L'\0');
      size = static_cast<DWORD>(buffer.size());
      r = WNetGetUserW(nullptr, buffer.data(), &size);
    }
    if (r != NO_ERROR) return {};
    buffer.back() = L'\0';
    return Utf8(buffer.data(), wcslen(buffer.data()));
  }

  bool ShellOpen(std::string_view target) override {
    std::wstring t = Wide(target);
    auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", t.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32;
  }

  bool RunProgram(std::string_view commandLine) override {
    std::wstring line = Wide(commandLine);
    line.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
  }

  bool SetClipboardText(std::string_view text) override {
    std::wstring w = Wide(text);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
    if (!memory) return false;
    auto* p = static_cast<wchar_t*>(GlobalLock(memory));
    w.copy(p, w.size());
    p[w.size()] = L'\0';
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
      GlobalFree(memory);
      return false;
    }
    EmptyClipboard();
    bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!ok) GlobalFree(memory);
    return ok;
  }

  bool ClipboardText(std::string& text) override {
    if (!OpenClipboard(nullptr)) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = Utf8(p, wcslen(p));
        GlobalUnlock(data);
        ok = true;
      }
    }
    CloseClipboard();
    return ok;
  }
};

}  // namespace

Desktop& SystemDesktop() {
  static Win32Desktop desktop;
  return desktop;
}

}  // namespace rt::os
