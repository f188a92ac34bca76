// Orvalis.exe under Wine and Xvfb with a master record that logs on by clicking a sample theme's
// picture, which ships in the folder "Themes" beside the program (the data folder has no copy):
// the user logs on by clicking three cells and opens Lists > Themes, which lists the theme. (The
// theme form over a theme in use is tried with real windows in tests/gui/themes.)
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::FrameTitle;
using e2e::Program;
constexpr wchar_t DialogTitle[] = L"Enter Master Password";

using rt::test::Click;
using rt::test::ScreenRect;

// The middle of cell (column, row) of a 4 x 3 grid over the picture.
POINT CellCentre(const RECT& picture, int column, int row) {
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  return POINT{picture.left + (2 * column - 1) * w / 8, picture.top + (2 * row - 1) * h / 6};
}

void Shot(const std::string& name) { rt::test::Shot(name + ".png"); }

TEST(ThemesProgram, AShippedPictureLogsOnAndListsThemesShowsItsTheme) {
  const std::wstring folder = e2e::MakeFolder(L"themes");
  // Cells (1, 1), (2, 2) and (4, 3): characters 2, 7 and 16 of the cell map.
  // The "Harbour" sample theme (4 x 3, Themes\Harbour.jpg) asked for by the picture log-on.
  const e2e::PictureTheme harbour{"Harbour", "Themes\\Harbour.jpg", "Grid", 4, 3, 0xFFFFFF};
  e2e::WriteData(folder, true, "BGP", {}, &harbour);
  rt::test::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.FrameInTray();
  ASSERT_NE(frame, nullptr);

  // Win+S over the notepad.
  HWND dialog = e2e::PressWinSOver(program, notepad, DialogTitle);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(rt::test::WaitReady(dialog));
  HWND image = rt::test::ChildOfClass(dialog, L"OrvalisImage", true);
  ASSERT_NE(image, nullptr) << "the picture beside the program is shown";
  const RECT picture = ScreenRect(image);
  EXPECT_EQ(picture.right - picture.left, 360);
  EXPECT_EQ(picture.bottom - picture.top, 270);
  Shot("e2e-harbour-logon");
  ASSERT_TRUE(e2e::ClickCounted(dialog, CellCentre(picture, 1, 1), 1)) << e2e::PasswordShown(dialog);
  ASSERT_TRUE(e2e::ClickCounted(dialog, CellCentre(picture, 2, 2), 2)) << e2e::PasswordShown(dialog);
  ASSERT_TRUE(Click(CellCentre(picture, 4, 3)));
  ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(DialogTitle) == nullptr; }));
  ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; }));

  // Lists > Themes: the menu "Lists" opened as Alt+L opens it, its third item clicked.
  ASSERT_TRUE(rt::test::ToFront(frame));
  PostMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, 'l');
  HWND popup = nullptr;
  ASSERT_TRUE(rt::test::PumpUntil([&] { return (popup = rt::test::ShownMenu()) != nullptr; }));
  ASSERT_TRUE(rt::test::PumpUntil([&] { return (rt::test::ThreadFlags(frame) & GUI_INMENUMODE) != 0; }));
  RECT items{};
  GetClientRect(popup, &items);
  MapWindowPoints(popup, nullptr, reinterpret_cast<POINT*>(&items), 2);
  const int itemHeight = (items.bottom - items.top) / 3;
  ASSERT_TRUE(Click(POINT{items.left + 30, items.top + 2 * itemHeight + itemHeight / 2}));
  HWND list = nullptr;
  ASSERT_TRUE(rt::test::PumpUntil([&] { return (list = rt::test::ChildWithTitle(frame, L"Image Themes")) != nullptr; }));
  HWND rows = nullptr;
  ASSERT_TRUE(rt::test::PumpUntil([&] { return (rows = rt::test::ChildOfClass(list, L"SysListView32", true)) != nullptr; }));
  ASSERT_TRUE(rt::test::PumpUntil([&] { return SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0) == 1; }));

  Shot("e2e-theme-list");
}

}  // namespace
