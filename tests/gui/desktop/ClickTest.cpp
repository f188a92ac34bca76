// Clicks and double clicks of the key sender arrive at a small window of ours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/SendKeys.h"
#include "tests/support/win32/RealWindows.h"

namespace {

struct Mouse {
  UINT message;
  bool shift, control;
  friend bool operator==(const Mouse&, const Mouse&) = default;
};
std::vector<Mouse> received;

LRESULT CALLBACK RecordMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) {
    received.push_back({message, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0});
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::string Describe(const std::vector<Mouse>& all) {
  std::string s;
  for (const Mouse& m : all) s += std::to_string(m.message) + (m.shift ? "+" : "") + (m.control ? "^" : "") + " ";
  return s;
}

struct ClickCase {
  const char* text;
  std::vector<Mouse> arrives;
};

TEST(Clicks, ClicksAndDoubleClicksArriveAtTheWindowUnderTheCursor) {
  SendKeysClass keys;
  keys.Init("[]");
  HWND target = rt::test::MakeWindow(L"Click target", RecordMouse, 200, 200, 300, 200);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(rt::test::ToFront(target));

  const ClickCase cases[] = {
      {"[MouseLeft]", {{WM_LBUTTONDOWN, false, false}, {WM_LBUTTONUP, false, false}}},
      {"[MouseLeft2]",
       {{WM_LBUTTONDOWN, false, false}, {WM_LBUTTONUP, false, false}, {WM_LBUTTONDBLCLK, false, false}, {WM_LBUTTONUP, false, false}}},
      {"[MouseRight]", {{WM_RBUTTONDOWN, false, false}, {WM_RBUTTONUP, false, false}}},
      {"[MouseRight2]",
       {{WM_RBUTTONDOWN, false, false}, {WM_RBUTTONUP, false, false}, {WM_RBUTTONDBLCLK, false, false}, {WM_RBUTTONUP, false, false}}},
      {"[MouseCenter]", {{WM_MBUTTONDOWN, false, false}, {WM_MBUTTONUP, false, false}}},
      {"[MouseCenter2]",
       {{WM_MBUTTONDOWN, false, false}, {WM_MBUTTONUP, false, false}, {WM_MBUTTONDBLCLK, false, false}, {WM_MBUTTONUP, false, false}}},
      {"[+MouseLeft]", {{WM_LBUTTONDOWN, true, false}, {WM_LBUTTONUP, true, false}}},
      {"[^Mouse]", {{WM_LBUTTONDOWN, false, true}, {WM_LBUTTONUP, false, true}}},
  };
  int x = 250;
  for (const ClickCase& c : cases) {
    // A new place for every case, so that its first click never completes a double click of
    // the case before.
    x += 25;
    ASSERT_TRUE(rt::test::MovePointer({x, 300}));
    received.clear();
    keys.SendString(c.text);
    // Nothing more arrives: a key pressed after the clicks arrives after all of them.
    EXPECT_TRUE(rt::test::InputHandled(target)) << c.text;
    EXPECT_EQ(received, c.arrives) << c.text << ": " << Describe(received);
  }
  DestroyWindow(target);
}

}  // namespace
