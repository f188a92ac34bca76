// Orvalis.exe under Wine and Xvfb with a data folder made by the test: it starts hidden in the
// notification area, a watched account types into a notepad opened later once, Win+S shows the
// frame with the log-on dialog, and Exit from the notification-area menu ends it with the frame's
// position kept.
#include <gtest/gtest.h>

#include "desktop/DesktopEvents.h"
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::Account;
using e2e::FrameTitle;
using e2e::Program;

TEST(Program, StartsHiddenInTheNotificationAreaWithABlankMasterPasswordAndTheAccountListOpen) {
  const std::wstring folder = e2e::MakeFolder(L"blank");
  e2e::WriteData(folder, true, "", {Account{}});
  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(rt::test::PumpUntil([&] { return !IsWindowVisible(frame); }));
  EXPECT_TRUE(rt::test::PumpUntil([&] { return rt::test::TrayIconShown(frame); }));
  EXPECT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; }));
}

TEST(Program, SendTypesTheSelectedAccountIntoNotepad) {
  const std::wstring folder = e2e::MakeFolder(L"send");
  e2e::WriteData(folder, true, "", {Account{.password = "p[w]{x}", .pattern = "*Notepad*"}});
  rt::test::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; }));
  // The frame has looked at the windows with notepad in front: an account that is not watched
  // typed nothing.
  ASSERT_TRUE(e2e::WaitFrameTick(frame, notepad.window)) << e2e::FrameStatus(frame);
  EXPECT_EQ(rt::test::TextBeforeMark(notepad.edit), "");

  // Win+P presses the account list's Send button; the list's only account is selected.
  ASSERT_TRUE(rt::test::ToFront(notepad.window));
  rt::test::PressKeys({VK_LWIN, 'P'});
  const std::string typed = "jsmith\tp[w]{x}\r\n";
  std::string got;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (got = rt::test::TextOf(notepad.edit)) == typed; })) << got;
  EXPECT_EQ(rt::test::TextBeforeMark(notepad.edit), typed) << "typed once";
}

TEST(Program, AWatchedAccountTypesOnceIntoANotepadOpenedAfterTheStart) {
  const std::wstring folder = e2e::MakeFolder(L"watch");
  e2e::WriteData(folder, true, "", {Account{.pattern = "*Notepad*", .watch = 1}});
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  // The program runs its watch (its frame's timer comes round) before notepad opens.
  ASSERT_TRUE(e2e::WaitFrameTick(frame)) << e2e::FrameStatus(frame);

  rt::test::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  const std::string typed = "jsmith\ts3cret\r\n";
  std::string got;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (got = rt::test::TextOf(notepad.edit)) == typed; })) << got;
  // Later ticks leave it alone while the window keeps its title.
  ASSERT_TRUE(e2e::WaitFrameTick(frame, notepad.window)) << e2e::FrameStatus(frame);
  EXPECT_EQ(rt::test::TextBeforeMark(notepad.edit), typed);
}

TEST(Program, WinSShowsTheFrameAndTheLogOnDialogAndTheMasterPasswordLogsOn) {
  const std::wstring folder = e2e::MakeFolder(L"logon");
  // Once logged on, the watched account shows it by typing into the notepad that is open.
  e2e::WriteData(folder, true, "abc", {Account{.pattern = "*Notepad*", .watch = 1}});
  rt::test::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.FrameInTray();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(e2e::WaitFrameTick(frame, notepad.window)) << e2e::FrameStatus(frame);
  EXPECT_EQ(rt::test::TextBeforeMark(notepad.edit), "") << "nothing is typed while logged off";

  // The user works in notepad and presses Win+S.
  HWND dialog = e2e::PressWinSOver(program, notepad, L"Enter Master Password");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(frame));
  ASSERT_TRUE(rt::test::WaitReady(dialog));
  rt::test::TypeText(L"abc");
  rt::test::PressKeys({VK_RETURN});
  EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Enter Master Password") == nullptr; }));
  std::string got;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (got = rt::test::TextOf(notepad.edit)) == "jsmith\ts3cret\r\n"; }))
      << got;
}

TEST(Program, ExitFromTheNotificationAreaMenuEndsItAndThePositionIsKept) {
  const std::wstring folder = e2e::MakeFolder(L"exit");
  e2e::WriteData(folder, true, "", {});
  Program program(folder);
  HWND frame = program.FrameInTray();
  ASSERT_NE(frame, nullptr);
  // The start is complete once the account list has opened (a menu shown before would lose the
  // keyboard to it).
  ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; }));

  HWND menu = e2e::OpenTrayMenu(frame);
  ASSERT_NE(menu, nullptr);
  // "Exit", the menu's last item, clicked as a user clicks it.
  const RECT r = rt::test::ScreenRect(menu);
  ASSERT_TRUE(rt::test::Click(POINT{(r.left + r.right) / 2, r.bottom - 10}));
  EXPECT_TRUE(program.Ended());

  const std::string ini = e2e::ReadWholeFile(folder + L"\\Orvalis.INI");
  EXPECT_NE(ini.find("[Main]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("XPos="), std::string::npos) << ini;
  EXPECT_NE(ini.find("Width="), std::string::npos) << ini;
}

}  // namespace
