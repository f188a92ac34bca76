// Orvalis.exe under Wine and Xvfb, driven from its File menu as a user would: the accounts are
// exported from one data folder and imported into an empty data file in another, and the repair
// window rebuilds the keys of every table while the program runs. Screenshots go to
// build/win64/screenshots.
#include <gtest/gtest.h>

#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::Account;
using e2e::FrameTitle;
using e2e::Program;

// The accounts of a data folder, read with the program's table objects in this process while the
// program may have them open too.
std::vector<PasswordRecord> ReadAccounts(const std::wstring& folder) {
  wchar_t home[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, home);
  SetCurrentDirectoryW(folder.c_str());
  std::vector<PasswordRecord> out;
  {
    BuildFileOwnerKey();
    PasswordRecord r{};
    rt::Table t(OVPAS.CurrentDecl());
    t.SetBuffer(&r);
    if (t.Open(rt::ReadOnlyDenyNone) == 0) {
      t.SetKeyOrder(PAS_K_PAS_ID);
      while (t.Next() == 0) out.push_back(r);
    }
  }
  SetCurrentDirectoryW(home);
  return out;
}

class Utilities : public ::testing::Test {
 protected:
  // Starts the program in the folder and shows its frame with Win+S, once its account list is
  // open; the frame.
  HWND ShowFrame(Program& program) {
    HWND frame = program.WaitWindow(FrameTitle);
    if (!frame) return nullptr;
    if (!rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; })) return nullptr;
    rt::test::PressKeys({VK_LWIN, 'S'});
    if (!rt::test::PumpUntil([&] { return IsWindowVisible(frame) && GetForegroundWindow() == frame; })) return nullptr;
    return frame;
  }

  // The centre of item `item` of `count` items (no separators) of the newest menu window.
  static POINT ItemOfNewestMenu(int item, int count) {
    const RECT r = rt::test::ScreenRect(rt::test::ShownMenu());
    const int height = (r.bottom - r.top - 6) / count;
    return POINT{r.left + 30, r.top + 3 + item * height + height / 2};
  }

  // File > Database Tools: the menu bar's first item clicked with the mouse, then the letter of
  // "&Database Tools" in the menu, which opens its submenu.
  static bool OpenDatabaseTools(HWND frame) {
    POINT corner{0, 0};
    ClientToScreen(frame, &corner);
    if (!rt::test::Click(POINT{corner.x + 16, corner.y - GetSystemMetrics(SM_CYMENU) / 2 - 1})) return false;
    if (!rt::test::PumpUntil([&] {
          return rt::test::MenuWindows().size() == 1 && (rt::test::ThreadFlags(frame) & GUI_INMENUMODE) != 0;
        }))
      return false;
    // Under a heavy load Wine's menu loop has been seen to drop the first letter; the letter
    // is pressed again then (the submenu has no item of its own with that letter).
    for (int attempt = 0; attempt < 3; ++attempt) {
      rt::test::PressKeys({'D'});
      if (rt::test::PumpUntil([] { return rt::test::MenuWindows().size() == 2; }, rt::test::WaitLimitMs / 4)) return true;
    }
    return false;
  }

  // Database Tools > Passwords > Import (0) or Export (1).
  static bool PasswordsTransfer(HWND frame, int item) {
    if (!OpenDatabaseTools(frame)) return false;
    rt::test::PressKeys({'P'});  // "&Passwords" opens its submenu
    if (!rt::test::PumpUntil([] { return rt::test::MenuWindows().size() == 3; })) return false;
    if (!rt::test::Click(ItemOfNewestMenu(item, 2))) return false;
    return rt::test::PumpUntil([] { return rt::test::MenuWindows().empty(); });
  }

  // Database Tools > Repair.
  static bool RepairItem(HWND frame) {
    if (!OpenDatabaseTools(frame)) return false;
    if (!rt::test::Click(ItemOfNewestMenu(2, 3))) return false;
    return rt::test::PumpUntil([] { return rt::test::MenuWindows().empty(); });
  }

  // Waits for a message box of the program, keeps a screenshot of the screen, and presses Enter.
  static std::string AnswerMessage(Program& program, const std::wstring& caption, const std::string& shot) {
    HWND box = program.WaitWindow(caption);
    if (!box) return "(no \"" + rt::test::Utf8(caption) + "\" box)";
    // The box's static texts (the first one may be its icon), once the box has made them.
    std::string shown;
    EXPECT_TRUE(rt::test::PumpUntil([&] {
      shown.clear();
      for (HWND s = FindWindowExW(box, nullptr, L"Static", nullptr); s; s = FindWindowExW(box, s, L"Static", nullptr))
        shown += rt::test::TextOf(s);
      return !shown.empty();
    }));
    EXPECT_TRUE(rt::test::ToFront(box));
    EXPECT_TRUE(rt::test::WaitReady(box));
    rt::test::Shot(shot);
    rt::test::PressKeys({VK_RETURN});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return !IsWindow(box); })) << "the box stayed";
    return shown;
  }
};

TEST_F(Utilities, AccountsExportedFromOneDataFileComeBackIntoAnEmptyOne) {
  const std::wstring from = e2e::MakeFolder(L"export");
  e2e::WriteData(from, true, "",
                 {Account{.description = "Bank, \"Nord\" Zürich", .password = "p,a\"ss ✓"},
                  Account{.description = "Mail", .name = "mary"}});
  {
    Program program(from);
    ASSERT_TRUE(program.Started());
    HWND frame = ShowFrame(program);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PasswordsTransfer(frame, 1));
    const std::string text = AnswerMessage(program, L"Complete", "export-complete.png");
    EXPECT_NE(text.find("Passwords have been exported to ExPas.BAS."), std::string::npos) << text;
    EXPECT_NE(text.find("clear text"), std::string::npos) << text;
  }
  const std::string exported = e2e::ReadWholeFile(from + L"\\ExPas.BAS");
  EXPECT_NE(exported.find("\"Bank, \"\"Nord\"\" Zürich\""), std::string::npos) << exported;

  const std::wstring to = e2e::MakeFolder(L"import");
  e2e::WriteData(to, true, "", {});
  ASSERT_TRUE(CopyFileW((from + L"\\ExPas.BAS").c_str(), (to + L"\\ExPas.BAS").c_str(), FALSE));
  Program program(to);
  HWND frame = ShowFrame(program);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(PasswordsTransfer(frame, 0));
  std::vector<PasswordRecord> imported;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (imported = ReadAccounts(to)).size() == 2; }));
  ASSERT_EQ(imported.size(), 2u);
  EXPECT_EQ(imported[0].Description.Clip(), "Bank, \"Nord\" Zürich");
  EXPECT_EQ(imported[0].Password.Clip(), "p,a\"ss ✓");
  EXPECT_EQ(imported[1].Name.Clip(), "mary");
  EXPECT_EQ(program.Window(L"Import Failed"), nullptr);
  EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Processing Records") == nullptr; }));
  // Back in the account list, the user sees the accounts that came in.
  HWND list = rt::test::ChildWithTitle(frame, L"Passwords");
  ASSERT_NE(list, nullptr);
  RECT r{};
  GetWindowRect(list, &r);
  ASSERT_TRUE(rt::test::Click(POINT{(r.left + r.right) / 2, r.bottom - 20}));
  rt::test::Shot("import-done.png");
}

TEST_F(Utilities, TheRepairWindowRebuildsEveryTableWhileTheProgramRuns) {
  const std::wstring folder = e2e::MakeFolder(L"repair");
  e2e::WriteData(folder, true, "", {Account{}, Account{.description = "Mail"}});
  Program program(folder);
  HWND frame = ShowFrame(program);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(RepairItem(frame));
  HWND repair = program.WaitWindow(L"Repair");
  ASSERT_NE(repair, nullptr);
  ASSERT_TRUE(rt::test::ToFront(repair));
  ASSERT_TRUE(rt::test::WaitReady(repair));
  HWND results = rt::test::ChildOfClass(repair, WC_LISTVIEWW);
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(rt::test::ListRows(results), 7);
  // The buttons are pressed as a click does (BM_CLICK): under Xvfb with no window manager, Wine
  // has been seen to route typed keys to the frame while the repair window was in front by its
  // own account; a click on the button itself does not depend on that.
  auto press = [&](const wchar_t* text) {
    HWND button = rt::test::ChildWithTitle(repair, text);
    return button != nullptr && PostMessageW(button, BM_CLICK, 0, 0) != 0;
  };
  ASSERT_TRUE(press(L"Ta&g All"));
  ASSERT_TRUE(rt::test::ThreadIdle(repair));
  rt::test::Shot("repair-tagged.png");

  ASSERT_TRUE(press(L"&Build"));
  // The account list closes first; the run ends back in the list of tables, without a message,
  // each table saying what was done to it.
  EXPECT_TRUE(rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") == nullptr; }))
      << program.Windows();
  EXPECT_TRUE(rt::test::PumpUntil([&] {
    return program.Window(L"Progress...") == nullptr && rt::test::ListCell(results, 0, 3) == "Keys built";
  })) << program.Windows() << " the first row's result: " << rt::test::ListCell(results, 0, 3);
  rt::test::Shot("repair-built.png");
  for (const wchar_t* caption : {L"File Access Error", L"Repair Error", L"Error"}) EXPECT_EQ(program.Window(caption), nullptr);
  EXPECT_EQ(ReadAccounts(folder).size(), 2u);
  for (int row = 0; row < 7; ++row) {
    const std::string result = rt::test::ListCell(results, row, 3);
    EXPECT_TRUE(result == "Keys built" || result == "No file") << "row " << row << ": " << result;
  }

  ASSERT_TRUE(press(L"Cl&ose"));
  EXPECT_TRUE(rt::test::PumpUntil([&] { return !IsWindow(repair); })) << program.Windows();
}

}  // namespace
