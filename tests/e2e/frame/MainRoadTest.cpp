// Orvalis.exe under Wine and Xvfb on the main road's hard cases: a log-off while a message box is
// open on the account list's thread, a watched window that another window keeps from the front,
// a Send whose target loses the front half-way, and a second copy of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/DesktopEvents.h"
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::Account;
using e2e::FrameTitle;
using e2e::Program;

// The visible top-level windows of a process.
std::vector<HWND> VisibleWindowsOf(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } s{pid, {}};
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        auto* search = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == search->pid && IsWindowVisible(h)) search->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// "class \"title\"" of each window.
std::string Describe(const std::vector<HWND>& windows) {
  std::string out;
  for (HWND h : windows) {
    wchar_t cls[64] = {}, title[128] = {};
    GetClassNameW(h, cls, 64);
    GetWindowTextW(h, title, 128);
    out += rt::test::Utf8(cls) + " \"" + rt::test::Utf8(title) + "\"; ";
  }
  return out;
}

// A window of the test's own that a user would type into: a multi-line edit filling it, which
// takes the focus whenever the window does.
LRESULT CALLBACK TypingWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SETFOCUS) {
    if (HWND edit = GetWindow(h, GW_CHILD)) SetFocus(edit);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

struct TypingWindow {
  explicit TypingWindow(const wchar_t* title, int x, int y, int show = SW_SHOW) {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = TypingWindowProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = L"OrvalisE2eTypingWindow";
      return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    window = CreateWindowExW(0, L"OrvalisE2eTypingWindow", title, WS_POPUP | WS_BORDER | WS_CAPTION, x, y, 320, 160,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0, 300, 120, window,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, show);
  }
  ~TypingWindow() {
    if (window) DestroyWindow(window);
  }
  TypingWindow(const TypingWindow&) = delete;
  TypingWindow& operator=(const TypingWindow&) = delete;
  std::string Text() const { return rt::test::TextOf(edit); }
  HWND window = nullptr;
  HWND edit = nullptr;
};

TEST(MainRoad, LogOffWithAMessageBoxOnTheListsThreadLeavesNothingOfTheProgramOnTheScreen) {
  const std::wstring folder = e2e::MakeFolder(L"logoff-box");
  e2e::WriteData(folder, true, "", {Account{.pattern = "*No Such Window*"}});
  TypingWindow user(L"Elsewhere", 700, 600);
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; }));

  // Win+P sends the list's account: its target does not exist, and the list says so.
  ASSERT_TRUE(rt::test::ToFront(user.window));
  rt::test::PressKeys({VK_LWIN, 'P'});
  HWND box = nullptr;
  ASSERT_TRUE(rt::test::PumpUntil([&] { return (box = program.Window(L"Cannot Send")) && IsWindowVisible(box); }));

  HWND list = rt::test::ChildWithTitle(frame, L"Passwords");
  ASSERT_NE(list, nullptr);

  // The user brings the frame forward (Win+S) and logs off (Ctrl+O) while the box waits for its
  // answer: the box and the list leave the screen at once, only the logged-off frame stays.
  rt::test::PressKeys({VK_LWIN, 'S'});
  ASSERT_TRUE(rt::test::PumpUntil([&] { return IsWindowVisible(frame) && GetForegroundWindow() == frame; }));
  ASSERT_TRUE(IsWindowVisible(box)) << "the box still waits";
  // The frame takes the keyboard from the list (whose thread waits in its box) once it is in front.
  const DWORD frameThread = GetWindowThreadProcessId(frame, nullptr);
  ASSERT_TRUE(rt::test::WaitFocus(frame, [&](HWND f) { return GetWindowThreadProcessId(f, nullptr) == frameThread; }));
  rt::test::PressKeys({VK_CONTROL, 'O'});
  std::vector<HWND> shown;
  EXPECT_TRUE(rt::test::PumpUntil(
      [&] {
        shown = VisibleWindowsOf(program.ProcessId());
        return shown == std::vector<HWND>{frame} && !(IsWindow(list) && IsWindowVisible(list));
      }))
      << Describe(shown) << " on the screen";
  // The list has closed behind it, and its box with it.
  EXPECT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") == nullptr; }));
  EXPECT_FALSE(IsWindow(box));
}

TEST(MainRoad, AWatchedWindowKeptFromTheFrontIsTypedIntoOnceItIsFree) {
  const std::wstring folder = e2e::MakeFolder(L"watch-held");
  e2e::WriteData(folder, true, "", {Account{.pattern = "Bank Login", .watch = 1}});
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  // The program runs its watch (its frame's timer comes round) before the login window opens.
  ASSERT_TRUE(e2e::WaitFrameTick(frame)) << e2e::FrameStatus(frame);

  // The login window opens behind its own "Please wait" box, which keeps it from the front.
  TypingWindow login(L"Bank Login", 100, 100, SW_SHOWNOACTIVATE);
  EnableWindow(login.window, FALSE);
  TypingWindow wait(L"Please wait", 200, 150);
  ASSERT_TRUE(rt::test::ToFront(wait.window));
  // The watch has looked at the windows with the box in front.
  ASSERT_TRUE(e2e::WaitFrameTick(frame, wait.window)) << e2e::FrameStatus(frame);
  EXPECT_EQ(rt::test::TextBeforeMark(wait.edit), "") << "nothing is typed anywhere meanwhile";
  EXPECT_EQ(login.Text(), "");

  // The box lets go: the login window is typed into, once.
  EnableWindow(login.window, TRUE);
  DestroyWindow(wait.window);
  wait.window = nullptr;
  const std::string typed = "jsmith\ts3cret\r\n";
  std::string got;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (got = login.Text()) == typed; })) << got;
  // Later ticks of the watch leave it alone.
  ASSERT_TRUE(e2e::WaitFrameTick(frame, login.window)) << e2e::FrameStatus(frame);
  EXPECT_EQ(rt::test::TextBeforeMark(login.edit), typed);
}

TEST(MainRoad, ASendWhoseTargetLosesTheFrontHalfWayStopsAndSaysSo) {
  const std::wstring folder = e2e::MakeFolder(L"send-lost");
  e2e::WriteData(folder, true, "",
                 {Account{.password = "a{b}cdefghijklmnopqrstuvwxyz0123456789", .pattern = "Bank Login"}});
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; }));

  TypingWindow login(L"Bank Login", 100, 100);
  TypingWindow other(L"Another Program", 500, 100);
  // Once "{" has arrived in the login window, the user turns to the other window.
  static HWND thief = nullptr;
  static WNDPROC editProc = nullptr;
  thief = other.window;
  editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      login.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        const LRESULT r = CallWindowProcW(editProc, h, m, wp, lp);
        if (m == WM_CHAR && wp == '{') SetForegroundWindow(thief);
        return r;
      })));
  ASSERT_TRUE(rt::test::ToFront(login.window));
  rt::test::PressKeys({VK_LWIN, 'P'});

  HWND box = nullptr;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (box = program.Window(L"Cannot Send")) != nullptr; }))
      << "typed: " << login.Text();
  // The send has ended (it says so): every key it typed has been handled once the key after them
  // has.
  ASSERT_TRUE(rt::test::ToFront(other.window));
  ASSERT_TRUE(rt::test::InputHandled(other.edit));
  const std::string typed = login.Text();
  EXPECT_EQ(typed.rfind("jsmith\ta{", 0), 0u) << typed;
  EXPECT_LT(typed.size(), std::string("jsmith\ta{b}cdefghijklmnopqrstuvwxyz0123456789\r\n").size()) << typed;
  EXPECT_EQ(other.Text(), "") << "nothing more is typed anywhere";
  SetWindowLongPtrW(login.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
}

TEST(MainRoad, ASecondCopyEndsAndBringsTheFirstForward) {
  const std::wstring folder = e2e::MakeFolder(L"second-copy");
  e2e::WriteData(folder, true, "", {Account{}});
  Program first(folder);
  HWND frame = first.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return !IsWindowVisible(frame); }));
  TypingWindow user(L"Elsewhere", 700, 600);
  ASSERT_TRUE(rt::test::ToFront(user.window));

  Program second(folder);
  ASSERT_TRUE(second.Started());
  EXPECT_TRUE(second.Ended());
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_TRUE(rt::test::PumpUntil([&] { return IsWindowVisible(frame) && GetForegroundWindow() == frame; }));
  EXPECT_TRUE(VisibleWindowsOf(second.ProcessId()).empty());
  EXPECT_FALSE(first.Ended(0)) << "the first copy runs on";
}

}  // namespace
