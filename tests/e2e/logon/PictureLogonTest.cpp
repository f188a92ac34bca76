// Orvalis.exe under Wine and Xvfb with a master record that asks for a picture log-on: Win+S over
// a notepad shows the picture dialog, a wrong sequence of clicks is refused with "Access Denied",
// the right one logs on (the frame then opens the account list). The clicks go to screen
// positions computed from where the program shows its picture.
//
// The data files are written as an earlier version wrote them, the master password in clear: the
// first log-on converts the record to the password's verifier, after which no page of the file
// holds the password, and later log-ons (typed, or on the grid, which closes by itself once the
// verifier matches) compare with the verifier.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/DataFileKey.h"
#include "data/Settings.h"
#include "logon/PositionCode.h"
#include "platform/Runtime.h"
#include "platform/store/indexed/PlainImage.h"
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
// theme and one account; the theme's picture copied beside it.
void WriteData(const std::wstring& folder, const std::string& password, const Theme& theme) {
  const char* sources = std::getenv("ORVALIS_SOURCE_DIR");
  ASSERT_NE(sources, nullptr);
  std::filesystem::copy_file(std::filesystem::path(sources) / "tests/gui/logon/pictures" / theme.image,
                             std::filesystem::path(folder) / theme.image);
  const e2e::PictureTheme hills{"Hills", theme.image, theme.basis, theme.columns, theme.rows, 0x00FFFF};
  e2e::WriteData(folder, true, password, {e2e::Account{"Bank", "jsmith", "s3cret", "", "", 0}}, &hills);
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

// The text under the picture ("Password:  ** (2)").
std::string EntryShown(HWND dialog) {
  struct Search {
    std::string text;
  } s;
  EnumChildWindows(
      dialog,
      [](HWND h, LPARAM p) -> BOOL {
        const std::string text = gui::TextOf(h);
        if (text.rfind("Password:", 0) != 0) return TRUE;
        reinterpret_cast<Search*>(p)->text = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.text;
}

// Clicks the dialog and waits until it counts the click.
void ClickCounted(HWND dialog, POINT at, int count) {
  Click(at);
  const std::string want = "(" + std::to_string(count) + ")";
  EXPECT_TRUE(gui::PumpUntil([&] {
    const std::string shown = EntryShown(dialog);
    return shown.size() >= want.size() && shown.compare(shown.size() - want.size(), want.size(), want) == 0;
  }, 5000)) << "click " << count << " not counted: " << EntryShown(dialog);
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

// The installation's key, as the program in `folder` has it (the data protection of this user).
std::string KeyOf(const std::wstring& folder) {
  wchar_t home[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, home);
  SetCurrentDirectoryW(folder.c_str());
  rt::StartRuntime();
  ForgetInstallationKey();
  UseSettingsFile("Orvalis.INI");
  const std::string key = InstallationOwnerKey();
  ForgetInstallationKey();
  SetCurrentDirectoryW(home);
  return key;
}

// The files of the folder that hold `text`: as they lie on the disk and, for a store, with every
// page opened under the key (free pages included).
std::vector<std::string> FilesHolding(const std::wstring& folder, const std::string& text, const std::string& key) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = e2e::ReadFile(entry.path().wstring());
    std::string plain = bytes;
    if (bytes.find(text) != std::string::npos || (rt::store::OpenImage(plain, key) && plain.find(text) != std::string::npos))
      found.push_back(entry.path().filename().string());
  }
  return found;
}

class PictureLogon : public ::testing::Test {
 protected:
  // The program logged off, the log-on dialog shown by Win+S over the notepad; its picture.
  HWND OpenDialog(Program& program, gui::Notepad& notepad, RECT& picture) {
    HWND dialog = ShowDialog(program, notepad);
    if (!dialog) return nullptr;
    HWND image = e2e::ChildOfClass(dialog, L"OrvalisImage", true);
    EXPECT_NE(image, nullptr);
    if (image) picture = ScreenRectOf(image);
    return dialog;
  }

  // The log-on dialog shown by Win+S over the notepad, in front.
  HWND ShowDialog(Program& program, gui::Notepad& notepad) {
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
      dialog = program.WaitWindow(DialogTitle, 4000);
      if (!dialog) SetWindowTextW(notepad.edit, L"");
    }
    EXPECT_NE(dialog, nullptr);
    if (!dialog) {
      rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-nodialog.png");
      return nullptr;
    }
    EXPECT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == dialog; }, 5000));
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

  // Logged on: the dialog went and the frame opened the account list.
  void ExpectLoggedOn(Program& program) {
    // A verifier takes a slow derivation (and the first log-on converts the record).
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(DialogTitle) == nullptr; }, 30000));
    HWND frame = program.Window(FrameTitle);
    EXPECT_TRUE(gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") != nullptr; }, 15000));
  }

  static bool AccountListOpen(Program& program) {
    return e2e::ChildWithTitle(program.Window(FrameTitle), L"Passwords") != nullptr;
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
  for (int column : {1, 2, 3}) ClickCounted(dialog, CellCentre(picture, column, 1), column);
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-grid.png");
  RefusedAfterOk(program, dialog);
  EXPECT_FALSE(AccountListOpen(program)) << "still logged off";

  dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  ClickCounted(dialog, CellCentre(picture, 1, 1), 1);
  ClickCounted(dialog, CellCentre(picture, 2, 2), 2);
  Click(CellCentre(picture, 3, 3));
  ExpectLoggedOn(program);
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
  ClickCounted(dialog, POINT{picture.left + 60, picture.top + 50}, 1);
  ClickCounted(dialog, POINT{picture.left + 170, picture.top + 60}, 2);
  ClickCounted(dialog, POINT{picture.left + 200, picture.top + 150}, 3);
  RefusedAfterOk(program, dialog);
  EXPECT_FALSE(AccountListOpen(program)) << "still logged off";

  dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  ClickCounted(dialog, POINT{picture.left + 62, picture.top + 47}, 1);
  ClickCounted(dialog, POINT{picture.left + 166, picture.top + 63}, 2);
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-location.png");
  Click(POINT{picture.left + 93, picture.top + 128});
  ExpectLoggedOn(program);
}

TEST_F(PictureLogon, AnEarlierVersionsTypedPasswordTakesTheVerifierAndNoPageKeepsIt) {
  const std::wstring folder = e2e::MakeFolder(L"typed-conversion");
  const std::string password = "Tr0ub4dor&3xQ";
  e2e::WriteData(folder, true, password, {e2e::Account{"Bank", "jsmith", "s3cret", "", "", 0}});
  const std::string key = KeyOf(folder);
  ASSERT_EQ(key.size(), 40u);
  ASSERT_EQ(FilesHolding(folder, password, key), std::vector<std::string>{"Orvalis.TPS"}) << "the search finds it";
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "converted at this log-on" : "against the verifier");
    Program program(folder);
    started_ = false;
    HWND dialog = ShowDialog(program, notepad);
    ASSERT_NE(dialog, nullptr);
    e2e::TypeText(std::wstring(password.begin(), password.end()));
    e2e::PressKeys({VK_RETURN});
    ExpectLoggedOn(program);
    if (run == 2) rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\e2e-logon-verifier.png");
    // Ended as a kill ends it.
  }
  EXPECT_EQ(FilesHolding(folder, password, key), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(folder, "MPV1-PBKDF2-SHA256$", key), std::vector<std::string>{"Orvalis.TPS"});
}

TEST_F(PictureLogon, AfterTheConversionTheGridClosesByItselfOnTheVerifier) {
  const std::wstring folder = e2e::MakeFolder(L"grid-conversion");
  WriteData(folder, "BFJ", Theme{"hills.jpg", "Grid"});
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "converted at this log-on" : "against the verifier");
    Program program(folder);
    started_ = false;
    RECT picture{};
    HWND dialog = OpenDialog(program, notepad, picture);
    ASSERT_NE(dialog, nullptr);
    ClickCounted(dialog, CellCentre(picture, 1, 1), 1);
    ClickCounted(dialog, CellCentre(picture, 2, 2), 2);
    Click(CellCentre(picture, 3, 3));
    ExpectLoggedOn(program);
  }
  EXPECT_EQ(FilesHolding(folder, "MPV1-PBKDF2-SHA256$", KeyOf(folder)), std::vector<std::string>{"Orvalis.TPS"});
}

}  // namespace
