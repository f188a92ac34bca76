// Orvalis.exe under Wine and Xvfb, started hidden with a master password: a double click on its
// icon asks for the master password, and xdotool types it on the X display the moment the box is
// mapped, with no click and no wait before. Every key must reach the password entry: the log-on
// then opens the account list, never "Access Denied".
#include <gtest/gtest.h>

#include "desktop/DesktopEvents.h"
#include "tests/support/win32/ProgramSupport.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using e2e::Program;


constexpr char Password[] = "letmein42";

// Starts xdotool as a Unix program: it waits until a window of that title is mapped and types at
// once (the text holds no quotes). Its handle cannot be waited on; the program's windows say what the keys did.
bool TypeOnceShown(const std::string& title, const std::string& text) {
  // Without a window manager nothing gives a new window the X keyboard focus: xdotool gives it the
  // moment the window is mapped, as a window manager does, and types at once. Typed with no window
  // named, the keys are real key presses (XTEST) that go wherever the focus is, as a person's do;
  // keys sent to a named window are synthetic and Wine ignores them.
  std::wstring line = L"Z:\\bin\\bash -c \"id=$(timeout 60 xdotool search --sync --onlyvisible --name '^" + rt::test::Wide(title) +
                      L"$' | head -n 1) && xdotool windowfocus $id && xdotool type --delay 15 '" + rt::test::Wide(text) +
                      L"' && xdotool key Return\"";
  return rt::test::StartUnixProgram(line);
}

TEST(EarlyKeys, AMasterPasswordTypedTheMomentTheLogOnBoxShowsLogsOn) {
  // A few starts: the keys race the box's first moments on the screen each time.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::wstring folder = e2e::MakeFolder(L"early-keys");
    e2e::WriteData(folder, true, Password, {e2e::Account{}});
    Program program(folder);
    ASSERT_TRUE(program.Started());
    HWND frame = program.WaitWindow(e2e::FrameTitle);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(rt::test::PumpUntil([&] { return !IsWindowVisible(frame); }, 15000)) << "starts in the notification area";

    ASSERT_TRUE(TypeOnceShown("Enter Master Password", Password));
    PostMessageW(frame, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
    HWND list = nullptr, denied = nullptr;
    ASSERT_TRUE(rt::test::PumpUntil(
        [&] {
          list = rt::test::ChildWithTitle(frame, L"Passwords");
          denied = program.Window(L"Access Denied");
          return list != nullptr || denied != nullptr;
        },
        30000))
        << "neither logged on nor refused; the entry holds "
        << rt::test::TextOf(rt::test::ChildOfClass(program.Window(L"Enter Master Password"), L"Edit")).size() << " characters";
    rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\early-keys-" + std::to_string(round) + ".png",
                             false);
    EXPECT_EQ(denied, nullptr) << "the typed password lost keys on its way to the entry";
    EXPECT_NE(list, nullptr);
  }
}

}  // namespace
