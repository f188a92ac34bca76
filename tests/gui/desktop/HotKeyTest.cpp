// Win+S and Win+P, pressed for real, arrive as WM_HOTKEY at the window that registered them.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/DesktopEvents.h"
#include "desktop/HotKeys.h"
#include "tests/support/win32/RealWindows.h"
#include "tests/unit/desktop/RecordingRuntime.h"

namespace {

std::vector<WPARAM> hotKeysSeen;   // by the window's own procedure

LRESULT CALLBACK RecordHotKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) hotKeysSeen.push_back(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void PressWith(WORD modifier, WORD key) {
  INPUT in[4] = {};
  const WORD keys[4] = {modifier, key, key, modifier};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = keys[i];
    in[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
    in[i].ki.dwFlags = (i >= 2 ? KEYEVENTF_KEYUP : 0) | (keys[i] == VK_LWIN ? KEYEVENTF_EXTENDEDKEY : 0);
  }
  SendInput(4, in, sizeof(INPUT));
}

TEST(HotKeys, WinSAndWinPArriveAtTheRegisteringWindow) {
  HWND frame = rt::test::MakeWindow(L"Hot-key owner", RecordHotKeys);
  ASSERT_NE(frame, nullptr);
  RecordingRuntime runtime;
  runtime.window = reinterpret_cast<rt::os::WindowHandle>(frame);
  hotKeysSeen.clear();

  HotKeyClass keys;
  keys.Init();
  keys.AddKey("WinS");
  keys.AddKey("WinP");
  keys.Enable();
  ASSERT_EQ(keys.FAILEDKEYQ.Records(), 0);

  HotKeyClass::KeyRow row;
  std::vector<int> pressed;
  auto take = [&] {
    while (keys.TakePressedKey(row)) pressed.push_back(row.ID);
  };
  PressWith(VK_LWIN, 'S');
  EXPECT_TRUE(rt::test::PumpUntil([&] { take(); return pressed.size() == 1; }));
  PressWith(VK_LWIN, 'P');
  EXPECT_TRUE(rt::test::PumpUntil([&] { take(); return pressed.size() == 2; }));

  EXPECT_EQ(pressed, (std::vector<int>{keys.ParseKey("WinS"), keys.ParseKey("WinP")}));
  EXPECT_EQ(runtime.TakePosted(), (std::vector<RecordingRuntime::Posted>{{HotKeyEvent, 0}, {HotKeyEvent, 0}}));
  // "WinP" has id 1 and "WinS" id 2; the window's own procedure saw both presses.
  EXPECT_EQ(hotKeysSeen, (std::vector<WPARAM>{2, 1}));

  keys.Disable();
  ASSERT_TRUE(rt::test::ToFront(frame));
  PressWith(VK_LWIN, 'P');
  // A key pressed after it arrives after it: Win+P has been handled as an ordinary key.
  EXPECT_TRUE(rt::test::InputHandled(frame));
  EXPECT_EQ(hotKeysSeen.size(), 2u);

  keys.Kill();
  EXPECT_EQ(GetWindowLongPtrW(frame, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordHotKeys));
  DestroyWindow(frame);
}

}  // namespace
