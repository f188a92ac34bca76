// Orvalis.exe under Wine and Xvfb with a master record that logs on by clicking a sample theme's
// picture, which ships in the folder "Themes" beside the program (the data folder has no copy):
// the user logs on by clicking three cells and opens Lists > Themes, which lists the theme. (The
// theme form over a theme in use is tried with real windows in tests/gui/themes.)
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "tests/e2e/frame/ProgramSupport.h"
#include "tests/gui/ui/NativeDriver.h"

namespace {

using e2e::Program;

constexpr wchar_t FrameTitle[] = L"Qel Orvalis";
constexpr wchar_t DialogTitle[] = L"Enter Master Password";

void Click(POINT at, int clicks = 1) {
  SetCursorPos(at.x, at.y);
  for (int i = 0; i < clicks; ++i) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
  }
  gui::PumpUntil([] { return false; }, 150);
}

RECT ScreenRectOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// The middle of cell (column, row) of a 4 x 3 grid over the picture.
POINT CellCentre(const RECT& picture, int column, int row) {
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  return POINT{picture.left + (2 * column - 1) * w / 8, picture.top + (2 * row - 1) * h / 6};
}

void Shot(const std::string& name) {
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\" + name + ".png");
}

TEST(ThemesProgram, AShippedPictureLogsOnAndListsThemesShowsItsTheme) {
  const std::wstring folder = e2e::MakeFolder(L"themes");
  // Cells (1, 1), (2, 2) and (4, 3): characters 2, 7 and 16 of the cell map.
  // The "Harbour" sample theme (4 x 3, Themes\Harbour.jpg) asked for by the picture log-on.
  const e2e::PictureTheme harbour{"Harbour", "Themes\\Harbour.jpg", "Grid", 4, 3, 0xFFFFFF};
  e2e::WriteData(folder, true, "BGP", {}, &harbour);
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame); }, 10000));

  // Win+S over the notepad (the program takes its hot keys a moment after it hid).
  HWND dialog = nullptr;
  for (int attempt = 0; attempt < 10 && !dialog; ++attempt) {
    ASSERT_TRUE(gui::ToFront(notepad.window));
    e2e::PressKeys({VK_LWIN, 'S'});
    dialog = program.WaitWindow(DialogTitle, 4000);
    if (!dialog) SetWindowTextW(notepad.edit, L"");
  }
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == dialog; }, 5000));
  HWND image = e2e::ChildOfClass(dialog, L"OrvalisImage", true);
  ASSERT_NE(image, nullptr) << "the picture beside the program is shown";
  const RECT picture = ScreenRectOf(image);
  EXPECT_EQ(picture.right - picture.left, 360);
  EXPECT_EQ(picture.bottom - picture.top, 270);
  Shot("e2e-harbour-logon");
  Click(CellCentre(picture, 1, 1));
  Click(CellCentre(picture, 2, 2));
  Click(CellCentre(picture, 4, 3));
  ASSERT_TRUE(gui::PumpUntil([&] { return program.Window(DialogTitle) == nullptr; }, 10000));
  ASSERT_TRUE(gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") != nullptr; }, 15000));

  // Lists > Themes: the menu "Lists" opened as Alt+L opens it, its third item clicked.
  ASSERT_TRUE(gui::ToFront(frame));
  PostMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, 'l');
  HWND popup = nullptr;
  ASSERT_TRUE(gui::PumpUntil([&] { return (popup = FindWindowW(L"#32768", nullptr)) != nullptr && IsWindowVisible(popup); },
                             5000));
  RECT items{};
  GetClientRect(popup, &items);
  MapWindowPoints(popup, nullptr, reinterpret_cast<POINT*>(&items), 2);
  const int itemHeight = (items.bottom - items.top) / 3;
  Click(POINT{items.left + 30, items.top + 2 * itemHeight + itemHeight / 2});
  HWND list = nullptr;
  ASSERT_TRUE(gui::PumpUntil([&] { return (list = e2e::ChildWithTitle(frame, L"Image Themes")) != nullptr; }, 10000));
  HWND rows = nullptr;
  ASSERT_TRUE(gui::PumpUntil([&] { return (rows = e2e::ChildOfClass(list, L"SysListView32", true)) != nullptr; }, 10000));
  ASSERT_TRUE(gui::PumpUntil([&] { return SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0) == 1; }, 5000));

  Shot("e2e-theme-list");
}

}  // namespace
