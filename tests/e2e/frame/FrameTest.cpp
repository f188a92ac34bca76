// Orvalis.exe under Wine and Xvfb with a data folder made by the test: it starts hidden in the
// notification area, a watched account types into a notepad opened later once, Win+S shows the
// frame with the log-on dialog, and Exit from the notification-area menu ends it with the frame's
// position kept.
#include <gtest/gtest.h>

#include "desktop/DesktopEvents.h"
#include "tests/e2e/frame/ProgramSupport.h"

namespace {

using e2e::Account;
using e2e::Program;

constexpr wchar_t FrameTitle[] = L"Qel Orvalis";

TEST(Program, StartsHiddenInTheNotificationAreaWithABlankMasterPasswordAndTheAccountListOpen) {
  const std::wstring folder = e2e::MakeFolder(L"blank");
  e2e::WriteData(folder, true, "", {Account{}});
  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame); }, 10000));
  EXPECT_TRUE(gui::PumpUntil([&] { return e2e::TrayIconShown(frame); }, 10000));
  EXPECT_TRUE(gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") != nullptr; }, 15000));
}

TEST(Program, SendTypesTheSelectedAccountIntoNotepad) {
  const std::wstring folder = e2e::MakeFolder(L"send");
  e2e::WriteData(folder, true, "", {Account{.password = "p[w]{x}", .pattern = "*Notepad*"}});
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") != nullptr; }, 15000));
  gui::PumpUntil([] { return false; }, 1000);
  EXPECT_EQ(gui::TextOf(notepad.edit), "");

  // Win+P presses the account list's Send button; the list's only account is selected.
  ASSERT_TRUE(gui::ToFront(notepad.window));
  e2e::PressKeys({VK_LWIN, 'P'});
  const std::string typed = "jsmith\tp[w]{x}\r\n";
  std::string got;
  EXPECT_TRUE(gui::PumpUntil([&] { return (got = gui::TextOf(notepad.edit)) == typed; }, 15000)) << got;
  gui::PumpUntil([] { return false; }, 2000);
  EXPECT_EQ(gui::TextOf(notepad.edit), typed);
}

TEST(Program, AWatchedAccountTypesOnceIntoANotepadOpenedAfterTheStart) {
  const std::wstring folder = e2e::MakeFolder(L"watch");
  e2e::WriteData(folder, true, "", {Account{.pattern = "*Notepad*", .watch = 1}});
  Program program(folder);
  ASSERT_NE(program.WaitWindow(FrameTitle), nullptr);
  gui::PumpUntil([] { return false; }, 1500);

  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  const std::string typed = "jsmith\ts3cret\r\n";
  std::string got;
  EXPECT_TRUE(gui::PumpUntil([&] { return (got = gui::TextOf(notepad.edit)) == typed; }, 15000)) << got;
  // Later ticks leave it alone while the window keeps its title.
  gui::PumpUntil([] { return false; }, 4000);
  EXPECT_EQ(gui::TextOf(notepad.edit), typed);
}

TEST(Program, WinSShowsTheFrameAndTheLogOnDialogAndTheMasterPasswordLogsOn) {
  const std::wstring folder = e2e::MakeFolder(L"logon");
  // Once logged on, the watched account shows it by typing into the notepad that is open.
  e2e::WriteData(folder, true, "abc", {Account{.pattern = "*Notepad*", .watch = 1}});
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame); }, 10000));
  gui::PumpUntil([] { return false; }, 2000);
  EXPECT_EQ(gui::TextOf(notepad.edit), "") << "nothing is typed while logged off";

  // The user works in notepad and presses Win+S.
  ASSERT_TRUE(gui::ToFront(notepad.window));
  e2e::PressKeys({VK_LWIN, 'S'});
  HWND dialog = program.WaitWindow(L"Enter Master Password", 15000);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(frame));
  ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == dialog; }, 5000));
  e2e::TypeText(L"abc");
  e2e::PressKeys({VK_RETURN});
  EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Enter Master Password") == nullptr; }, 10000));
  std::string got;
  EXPECT_TRUE(gui::PumpUntil([&] { return (got = gui::TextOf(notepad.edit)) == "jsmith\ts3cret\r\n"; }, 15000))
      << got;
}

TEST(Program, ExitFromTheNotificationAreaMenuEndsItAndThePositionIsKept) {
  const std::wstring folder = e2e::MakeFolder(L"exit");
  e2e::WriteData(folder, true, "", {});
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame); }, 10000));
  // The start is complete once the account list has opened (a menu shown before would lose the
  // keyboard to it).
  ASSERT_TRUE(gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") != nullptr; }, 15000));

  PostMessageW(frame, TrayCallbackMessage, 101, WM_RBUTTONUP);
  HWND menu = nullptr;
  ASSERT_TRUE(gui::PumpUntil([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }, 10000));
  // "Exit", the menu's last item, clicked as a user clicks it.
  RECT r{};
  ASSERT_TRUE(GetWindowRect(menu, &r));
  e2e::Click(POINT{(r.left + r.right) / 2, r.bottom - 10});
  EXPECT_TRUE(program.Ended(15000));

  const std::string ini = e2e::ReadFile(folder + L"\\Orvalis.INI");
  EXPECT_NE(ini.find("[Main]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("XPos="), std::string::npos) << ini;
  EXPECT_NE(ini.find("Width="), std::string::npos) << ini;
}

}  // namespace
