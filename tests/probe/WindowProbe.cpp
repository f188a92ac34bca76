// Run by the test command at the start of each Wine session, before any test: waits until Wine
// can make and show a window (Wine starts its desktop on first use, which can take a while on a
// busy machine), and says why when it cannot. It never fails the run by itself.
#include <windows.h>

#include <cstdio>

namespace {

bool ShowsAWindow(HINSTANCE instance, DWORD& error) {
  HWND h = CreateWindowExW(WS_EX_TOOLWINDOW, L"OrvalisWindowProbe", L"Orvalis window probe", WS_POPUP | WS_VISIBLE, 0, 0,
                           40, 40, nullptr, nullptr, instance, nullptr);
  if (!h) {
    error = GetLastError();
    return false;
  }
  MSG m;
  for (int i = 0; i < 10; ++i) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
  const bool visible = IsWindowVisible(h) != 0;
  DestroyWindow(h);
  if (!visible) error = 0;
  return visible;
}

}  // namespace

int main() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"OrvalisWindowProbe";
  if (!RegisterClassW(&wc)) {
    std::printf("window probe: the window class could not be registered (error %lu)\n", GetLastError());
    return 1;
  }
  DWORD error = 0;
  constexpr int Tries = 300;  // 100 ms apart: half a minute at most
  for (int i = 1; i <= Tries; ++i) {
    if (ShowsAWindow(instance, error)) {
      if (i > 1) std::printf("window probe: Wine showed a window after %d tries\n", i);
      return 0;
    }
    Sleep(100);
  }
  std::printf("window probe: Wine could not show a window in %d tries (last error %lu)\n", Tries, error);
  return 1;
}
