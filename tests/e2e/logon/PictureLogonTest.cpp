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
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::FrameTitle;
using e2e::Program;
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

using rt::test::Click;
using rt::test::ScreenRect;

// Clicks the dialog and waits until it counts the click.
void ClickCounted(HWND dialog, POINT at, int count) {
  EXPECT_TRUE(e2e::ClickCounted(dialog, at, count))
      << "click " << count << " not counted: " << e2e::PasswordShown(dialog);
}

// The middle of cell (column, row) of a 3 x 3 grid over the picture.
POINT CellCentre(const RECT& picture, int column, int row) {
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  return POINT{picture.left + (2 * column - 1) * w / 6, picture.top + (2 * row - 1) * h / 6};
}

// The installation's key, as the program in `folder` has it (the data protection of this user).
std::string KeyOf(const std::wstring& folder) {
  std::string key;
  e2e::InProgramFolder(folder, false, [&] { key = InstallationOwnerKey(); });
  return key;
}

// The files of the folder that hold `text`: as they lie on the disk and, for a store, with every
// page opened under the key (free pages included).
std::vector<std::string> FilesHolding(const std::wstring& folder, const std::string& text, const std::string& key) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = rt::test::ReadWholeFile(entry.path().wstring());
    std::string plain = bytes;
    if (bytes.find(text) != std::string::npos || (rt::store::OpenImage(plain, key) && plain.find(text) != std::string::npos))
      found.push_back(entry.path().filename().string());
  }
  return found;
}

class PictureLogon : public ::testing::Test {
 protected:
  // The program logged off, the log-on dialog shown by Win+S over the notepad; its picture.
  HWND OpenDialog(Program& program, rt::test::Notepad& notepad, RECT& picture) {
    HWND dialog = ShowDialog(program, notepad);
    if (!dialog) return nullptr;
    HWND image = rt::test::ChildOfClass(dialog, L"OrvalisImage", true);
    EXPECT_NE(image, nullptr);
    if (image) picture = ScreenRect(image);
    return dialog;
  }

  // The log-on dialog shown by Win+S over the notepad, in front.
  HWND ShowDialog(Program& program, rt::test::Notepad& notepad) {
    HWND frame = program.WaitWindow(FrameTitle);
    EXPECT_NE(frame, nullptr);
    // At its start the program hides in the notification area.
    if (!started_) {
      EXPECT_TRUE(rt::test::PumpUntil([&] { return !IsWindowVisible(frame); }));
    }
    started_ = true;
    HWND dialog = e2e::PressWinSOver(program, notepad, DialogTitle);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) {
      rt::test::Shot("e2e-nodialog.png");
      return nullptr;
    }
    EXPECT_TRUE(rt::test::WaitReady(dialog));
    return dialog;
  }

  // OK of the dialog, then "Access Denied" answered.
  void RefusedAfterOk(Program& program, HWND dialog) {
    HWND ok = rt::test::ChildWithTitle(dialog, L"&OK");
    ASSERT_NE(ok, nullptr);
    const RECT r = ScreenRect(ok);
    ASSERT_TRUE(Click(rt::test::Centre(r)));
    HWND denied = program.WaitWindow(L"Access Denied");
    ASSERT_NE(denied, nullptr);
    rt::test::Shot("e2e-access-denied.png");
    ASSERT_TRUE(rt::test::WaitReady(denied));
    rt::test::PressKeys({VK_RETURN});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Access Denied") == nullptr; }));
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(DialogTitle) == nullptr; }));
  }

  // Logged on: the dialog went and the frame opened the account list.
  void ExpectLoggedOn(Program& program) {
    // A verifier takes a slow derivation (and the first log-on converts the record): the wait's
    // limit allows for it.
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(DialogTitle) == nullptr; }));
    HWND frame = program.Window(FrameTitle);
    EXPECT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; }));
  }

  static bool AccountListOpen(Program& program) {
    return rt::test::ChildWithTitle(program.Window(FrameTitle), L"Passwords") != nullptr;
  }

  bool started_ = false;
};

TEST_F(PictureLogon, TheImageGridRefusesAWrongSequenceAndLogsOnWithTheRightOne) {
  const std::wstring folder = e2e::MakeFolder(L"picture-grid");
  // Cells (1,1), (2,2) and (3,3): characters 2, 6 and 10 of the cell map.
  WriteData(folder, "BFJ", Theme{"hills.jpg", "Grid"});
  rt::test::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  RECT picture{};
  HWND dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(picture.right - picture.left, 256);
  EXPECT_EQ(picture.bottom - picture.top, 192);
  for (int column : {1, 2, 3}) ClickCounted(dialog, CellCentre(picture, column, 1), column);
  rt::test::Shot("e2e-grid.png");
  RefusedAfterOk(program, dialog);
  EXPECT_FALSE(AccountListOpen(program)) << "still logged off";

  dialog = OpenDialog(program, notepad, picture);
  ASSERT_NE(dialog, nullptr);
  ClickCounted(dialog, CellCentre(picture, 1, 1), 1);
  ClickCounted(dialog, CellCentre(picture, 2, 2), 2);
  ASSERT_TRUE(Click(CellCentre(picture, 3, 3)));
  ExpectLoggedOn(program);
}

TEST_F(PictureLogon, ClickPositionsLogOnNearTheStoredPlaces) {
  const std::wstring folder = e2e::MakeFolder(L"picture-location");
  const rt::Rect scale{0, 0, 240, 180};
  const std::string master = PointToPositionCode({60, 50}, scale) + PointToPositionCode({170, 60}, scale) +
                             PointToPositionCode({90, 130}, scale);
  WriteData(folder, master, Theme{"shapes.gif", "Location"});
  rt::test::Notepad notepad;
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
  rt::test::Shot("e2e-location.png");
  ASSERT_TRUE(Click(POINT{picture.left + 93, picture.top + 128}));
  ExpectLoggedOn(program);
}

TEST_F(PictureLogon, AnEarlierVersionsTypedPasswordTakesTheVerifierAndNoPageKeepsIt) {
  const std::wstring folder = e2e::MakeFolder(L"typed-conversion");
  const std::string password = "Tr0ub4dor&3xQ";
  e2e::WriteData(folder, true, password, {e2e::Account{"Bank", "jsmith", "s3cret", "", "", 0}});
  const std::string key = KeyOf(folder);
  ASSERT_EQ(key.size(), 40u);
  ASSERT_EQ(FilesHolding(folder, password, key), std::vector<std::string>{"Orvalis.TPS"}) << "the search finds it";
  rt::test::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "converted at this log-on" : "against the verifier");
    Program program(folder);
    started_ = false;
    HWND dialog = ShowDialog(program, notepad);
    ASSERT_NE(dialog, nullptr);
    rt::test::TypeText(std::wstring(password.begin(), password.end()));
    rt::test::PressKeys({VK_RETURN});
    ExpectLoggedOn(program);
    if (run == 2) rt::test::Shot("e2e-logon-verifier.png");
    // Ended as a kill ends it.
  }
  EXPECT_EQ(FilesHolding(folder, password, key), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(folder, "MPV1-PBKDF2-SHA256$", key), std::vector<std::string>{"Orvalis.TPS"});
}

TEST_F(PictureLogon, AfterTheConversionTheGridClosesByItselfOnTheVerifier) {
  const std::wstring folder = e2e::MakeFolder(L"grid-conversion");
  WriteData(folder, "BFJ", Theme{"hills.jpg", "Grid"});
  rt::test::Notepad notepad;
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
