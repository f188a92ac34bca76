// Orvalis.exe under Wine and Xvfb with a master record that asks for a picture log-on: Win+S
// shows the picture dialog, a wrong sequence of clicks is refused with "Access Denied", the right
// one logs on (a watched account then types into the notepad that is open). The clicks go to
// screen positions computed from where the program shows its picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "logon/PositionCode.h"
#include "tests/e2e/frame/ProgramSupport.h"
#include "tests/gui/ui/NativeDriver.h"

namespace {

using e2e::Program;

constexpr wchar_t FrameTitle[] = L"Qel Orvalis";
constexpr wchar_t DialogTitle[] = L"Enter Master Password";

struct Theme {
  std::string image;
  std::string basis;
  int columns = 3, rows = 3;
};

// "Orvalis.TPS" in the folder: the master record asking for the image log-on on theme 1, the
// theme, and one watched account for the notepad; the theme's picture copied beside it.
void WriteData(const std::wstring& folder, const std::string& password, const Theme& theme) {
  const char* sources = std::getenv("ORVALIS_SOURCE_DIR");
  ASSERT_NE(sources, nullptr);
  std::filesystem::copy_file(std::filesystem::path(sources) / "tests/gui/logon/pictures" / theme.image,
                             std::filesystem::path(folder) / theme.image);
  wchar_t home[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, home);
  SetCurrentDirectoryW(folder.c_str());
  rt::StartRuntime();
  rt::SetKeyDerivationIterations(10);
  UseSettingsFile("Orvalis.INI");
  GlobalErrorReporter.Init();
  BuildFileOwnerKey();
  InitTables();

  OVGSDRelations->Open();
  OVGSDAccess->PrimeRecord();
  GSD->GSD_ID = 1;
  GSD->Description = "Hills";
  GSD->Columns = static_cast<std::uint8_t>(theme.columns);
  GSD->Rows = static_cast<std::uint8_t>(theme.rows);
  GSD->Image = theme.image;
  GSD->Basis = theme.basis;
  GSD->Style = "Actual Size";
  GSD->ShowGrid = 1;
  GSD->ShowHint = 1;
  GSD->GridColor = 0x00FFFF;
  GSD->Password = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + std::string(102, 'x');
  EXPECT_EQ(OVGSDAccess->Insert(), 0);
  OVGSDRelations->Close();

  OVMASAccess->Open();
  OVMASAccess->PrimeRecord();
  MAS->MAS_ID = 1;
  MAS->Password = password;
  MAS->EncPassword = "stamp";
  MAS->UseMasterPasswordImage = 1;
  MAS->GSD_ID = 1;
  EXPECT_EQ(OVMASAccess->Insert(), 0);
  OVMASAccess->Close();

  OVCATRelations->Open();
  OVCATAccess->PrimeRecord();
  CAT->Category = "Web";
  OVCATAccess->Insert();
  OVPASAccess->PrimeRecord();
  PAS->Category = "Web";
  PAS->Description = "Bank";
  PAS->Name = "jsmith";
  PAS->Password = "s3cret";
  PAS->TargetWindow = "*Notepad*";
  PAS->Action = "[NAME][TAB][PASSWORD][ENTER]";
  PAS->Watch = 1;
  OVPASAccess->Insert();
  OVCATRelations->Close();
  OVWRDAccess->Open();
  OVWRDAccess->Close();

  KillTables();
  GlobalErrorReporter.Kill();
  SetCurrentDirectoryW(home);
}

// The first child window of a class (any depth), nullptr when none.
HWND ChildOfClass(HWND parent, const wchar_t* cls) {
  struct Search {
    const wchar_t* cls;
    HWND found;
  } s{cls, nullptr};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM p) -> BOOL {
        auto* search = reinterpret_cast<Search*>(p);
        wchar_t name[64] = {};
        GetClassNameW(h, name, 64);
        if (lstrcmpW(name, search->cls) == 0 && IsWindowVisible(h)) {
          search->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

void Click(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
  gui::PumpUntil([] { return false; }, 150);
}

RECT ScreenRectOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// The middle of cell (column, row) of a 3 x 3 grid over the picture.
POINT CellCentre(const RECT& picture, int column, int row) {
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  return POINT{picture.left + (2 * column - 1) * w / 6, picture.top + (2 * row - 1) * h / 6};
}

class PictureLogon : public ::testing::Test {
 protected:
  // The program logged off, the log-on dialog shown by Win+S over the notepad; its picture.
  HWND OpenDialog(Program& program, gui::Notepad& notepad, RECT& picture) {
    HWND frame = program.WaitWindow(FrameTitle);
    EXPECT_NE(frame, nullptr);
    // At its start the program hides in the notification area.
    if (!started_) {
      EXPECT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame); }, 10000));
    }
    started_ = true;
    // The program takes its hot keys a moment after it hid; until then Win+S reaches the notepad
    // as an "s", which is taken out again.
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 10 && !dialog; ++attempt) {
      EXPECT_TRUE(gui::ToFront(notepad.window));
      e2e::PressKeys({VK_LWIN, 'S'});
      dialog = program.WaitWindow(DialogTitle, 1500);
      if (!dialog) SetWindowTextW(notepad.edit, L"");
    }
    EXPECT_NE(dialog, nullptr);
    if (!dialog) {
      rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-nodialog.png");
      return nullptr;
    }
    EXPECT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == dialog; }, 5000));
    HWND image = ChildOfClass(dialog, L"OrvalisImage");
    EXPECT_NE(image, nullptr);
    if (image) picture = ScreenRectOf(image);
    return dialog;
  }

  // OK of the dialog, then "Access Denied" answered.
  void RefusedAfterOk(Program& program, HWND dialog) {
    HWND ok = e2e::ChildWithTitle(dialog, L"&OK");
    ASSERT_NE(ok, nullptr);
    const RECT r = ScreenRectOf(ok);
    Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    HWND denied = program.WaitWindow(L"Access Denied", 10000);
    ASSERT_NE(denied, nullptr);
    rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-access-denied.png");
    ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == denied; }, 5000));
    e2e::PressKeys({VK_RETURN});
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Access Denied") == nullptr; }, 10000));
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(DialogTitle) == nullptr; }, 10000));
  }

  // Logged on: the dialog went and the watched account types into the notepad.
  void ExpectLoggedOn(Program& program, gui::Notepad& notepad) {
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(DialogTitle) == nullptr; }, 10000));
    std::string got;
    EXPECT_TRUE(gui::PumpUntil([&] { return (got = gui::TextOf(notepad.edit)) == "jsmith\ts3cret\r\n"; }, 15000))
        << got;
  }

  bool started_ = false;
};

TEST_F(PictureLogon, TheImageGridRefusesAWrongSequenceAndLogsOnWithTheRightOne) {
  const std::wstring folder = e2e::MakeFolder(L"picture-grid");
  // Cells (1,1), (2,2) and (3,3): characters 2, 6 and 10 of the cell map.
  WriteData(folder, "BFJ", Theme{"hills.jpg", "Grid"});
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  RECT picture{};
  HWND dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(picture.right - picture.left, 256);
  EXPECT_EQ(picture.bottom - picture.top, 192);
  for (int column : {1, 2, 3}) Click(CellCentre(picture, column, 1));
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-grid.png");
  RefusedAfterOk(program, dialog);
  EXPECT_EQ(gui::TextOf(notepad.edit), "") << "still logged off";

  dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  Click(CellCentre(picture, 1, 1));
  Click(CellCentre(picture, 2, 2));
  Click(CellCentre(picture, 3, 3));
  ExpectLoggedOn(program, notepad);
}

TEST_F(PictureLogon, ClickPositionsLogOnNearTheStoredPlaces) {
  const std::wstring folder = e2e::MakeFolder(L"picture-location");
  const rt::Rect scale{0, 0, 240, 180};
  const std::string master = PointToPositionCode({60, 50}, scale) + PointToPositionCode({170, 60}, scale) +
                             PointToPositionCode({90, 130}, scale);
  WriteData(folder, master, Theme{"shapes.gif", "Location"});
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  RECT picture{};
  HWND dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(picture.right - picture.left, 240);
  // The right places but the last one far off.
  Click(POINT{picture.left + 60, picture.top + 50});
  Click(POINT{picture.left + 170, picture.top + 60});
  Click(POINT{picture.left + 200, picture.top + 150});
  RefusedAfterOk(program, dialog);

  dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  Click(POINT{picture.left + 62, picture.top + 47});
  Click(POINT{picture.left + 166, picture.top + 63});
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-location.png");
  Click(POINT{picture.left + 93, picture.top + 128});
  ExpectLoggedOn(program, notepad);
}

}  // namespace
