// Orvalis.exe under Wine and Xvfb, driven from its File menu as a user would: the accounts are
// exported from one data folder and imported into an empty data file in another, and the repair
// window rebuilds the keys of every table while the program runs. Screenshots go to
// build/win64/screenshots.
#include <gtest/gtest.h>

#include "tests/e2e/frame/ProgramSupport.h"
#include "tests/gui/ui/NativeDriver.h"

namespace {

using e2e::Account;
using e2e::Program;

constexpr wchar_t FrameTitle[] = L"Qel Orvalis";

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
    if (!gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") != nullptr; }, 20000)) return nullptr;
    e2e::PressKeys({VK_LWIN, 'S'});
    gui::PumpUntil([&] { return IsWindowVisible(frame) && GetForegroundWindow() == frame; }, 10000);
    return frame;
  }

  static void Mouse(POINT p, DWORD flags) {
    INPUT in{};
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((p.x * 65535 + w / 2) / (w - 1));
    in.mi.dy = static_cast<LONG>((p.y * 65535 + h / 2) / (h - 1));
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(INPUT));
  }
  static void Click(POINT p) {
    Mouse(p, 0);
    gui::PumpUntil([] { return false; }, 100);
    Mouse(p, MOUSEEVENTF_LEFTDOWN);
    Mouse(p, MOUSEEVENTF_LEFTUP);
  }

  // The system's menu windows on the screen, the newest (a submenu) last.
  static std::vector<RECT> MenuWindows() {
    std::vector<RECT> found;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          wchar_t cls[16] = {};
          GetClassNameW(h, cls, 16);
          RECT r{};
          if (std::wstring(cls) == L"#32768" && IsWindowVisible(h) && GetWindowRect(h, &r))
            reinterpret_cast<std::vector<RECT>*>(p)->insert(reinterpret_cast<std::vector<RECT>*>(p)->begin(), r);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  // Moves the mouse down an open menu until the item under it opens a submenu (the user looks for
  // "Database Tools"); false when none does.
  static bool HoverToSubmenu(int from) {
    auto menus = MenuWindows();
    if (menus.empty()) return false;
    const RECT r = menus.back();
    for (int y = r.top + from; y < r.bottom - 2; y += 4) {
      Mouse(POINT{r.left + 30, y}, 0);
      if (gui::PumpUntil([&] { return MenuWindows().size() > menus.size(); }, 120)) return true;
    }
    return false;
  }

  // The centre of item `item` of `count` items (no separators) of the newest menu window.
  static POINT ItemOfNewestMenu(int item, int count) {
    const RECT r = MenuWindows().back();
    const int height = (r.bottom - r.top - 6) / count;
    return POINT{r.left + 30, r.top + 3 + item * height + height / 2};
  }

  // File > Database Tools, as a user goes with the mouse: the menu bar's first item, then down
  // to the item that opens the submenu of the database tools.
  static bool OpenDatabaseTools(HWND frame) {
    POINT corner{0, 0};
    ClientToScreen(frame, &corner);
    Click(POINT{corner.x + 16, corner.y - GetSystemMetrics(SM_CYMENU) / 2 - 1});
    if (!gui::PumpUntil([] { return MenuWindows().size() == 1; }, 5000)) return false;
    // "Database Tools" is the only item of the File menu that opens a submenu.
    if (!HoverToSubmenu(40)) {
      rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\menu-failed.png");
      return false;
    }
    return true;
  }

  // Closes whatever menus are open, as a user does with a click beside them: on the frame's
  // status bar, where a click does nothing else (Escape could reach the account list and close it
  // when a menu had already gone).
  static void CloseMenus(HWND frame) {
    RECT r{};
    GetWindowRect(frame, &r);
    for (int i = 0; i < 3 && !MenuWindows().empty(); ++i) {
      Click(POINT{r.left + 40, r.bottom - 12});
      gui::PumpUntil([] { return MenuWindows().empty(); }, 1000);
    }
  }

  // A walk through the menus, tried again from the start when a menu opened too late for the
  // mouse (a loaded machine): the user would simply go again.
  template <class Walk>
  static bool ThroughMenus(HWND frame, Walk walk) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (walk()) return true;
      rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\menu-failed-" + std::to_string(attempt) + ".png");
      CloseMenus(frame);
      gui::PumpUntil([] { return false; }, 300);
    }
    return false;
  }

  // Database Tools > Passwords > Import (0) or Export (1).
  static bool PasswordsTransfer(HWND frame, int item) {
    return ThroughMenus(frame, [&] {
      if (!OpenDatabaseTools(frame)) return false;
      Mouse(ItemOfNewestMenu(0, 3), 0);  // "&Passwords" opens its submenu
      if (!gui::PumpUntil([] { return MenuWindows().size() == 3; }, 5000)) return false;
      gui::PumpUntil([] { return false; }, 200);
      Click(ItemOfNewestMenu(item, 2));
      return gui::PumpUntil([] { return MenuWindows().empty(); }, 5000);
    });
  }

  // Database Tools > Repair.
  static bool RepairItem(HWND frame) {
    return ThroughMenus(frame, [&] {
      if (!OpenDatabaseTools(frame)) return false;
      gui::PumpUntil([] { return false; }, 200);
      Click(ItemOfNewestMenu(2, 3));
      return gui::PumpUntil([] { return MenuWindows().empty(); }, 5000);
    });
  }

  // Waits for a message box of the program, keeps a screenshot of the screen, and presses Enter.
  static std::string AnswerMessage(Program& program, const std::wstring& caption, const std::string& shot) {
    HWND box = program.WaitWindow(caption, 30000);
    if (!box) return "(no \"" + gui::Utf8(caption) + "\" box)";
    // The box's static texts (the first one may be its icon), once the box has made them.
    std::string shown;
    gui::PumpUntil([&] {
      shown.clear();
      for (HWND s = FindWindowExW(box, nullptr, L"Static", nullptr); s; s = FindWindowExW(box, s, L"Static", nullptr))
        shown += gui::TextOf(s);
      return !shown.empty();
    }, 5000);
    gui::ToFront(box);
    rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\" + shot);
    e2e::PressKeys({VK_RETURN});
    gui::PumpUntil([&] { return !IsWindow(box); }, 10000);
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
  const std::string exported = e2e::ReadFile(from + L"\\ExPas.BAS");
  EXPECT_NE(exported.find("\"Bank, \"\"Nord\"\" Zürich\""), std::string::npos) << exported;

  const std::wstring to = e2e::MakeFolder(L"import");
  e2e::WriteData(to, true, "", {});
  ASSERT_TRUE(CopyFileW((from + L"\\ExPas.BAS").c_str(), (to + L"\\ExPas.BAS").c_str(), FALSE));
  Program program(to);
  HWND frame = ShowFrame(program);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(PasswordsTransfer(frame, 0));
  std::vector<PasswordRecord> imported;
  EXPECT_TRUE(gui::PumpUntil([&] { return (imported = ReadAccounts(to)).size() == 2; }, 30000));
  ASSERT_EQ(imported.size(), 2u);
  EXPECT_EQ(imported[0].Description.Clip(), "Bank, \"Nord\" Zürich");
  EXPECT_EQ(imported[0].Password.Clip(), "p,a\"ss ✓");
  EXPECT_EQ(imported[1].Name.Clip(), "mary");
  EXPECT_EQ(program.Window(L"Import Failed"), nullptr);
  gui::PumpUntil([&] { return program.Window(L"Processing Records") == nullptr; }, 10000);
  // Back in the account list, the user sees the accounts that came in.
  HWND list = e2e::ChildWithTitle(frame, L"Passwords");
  ASSERT_NE(list, nullptr);
  RECT r{};
  GetWindowRect(list, &r);
  Click(POINT{(r.left + r.right) / 2, r.bottom - 20});
  gui::PumpUntil([] { return false; }, 1500);
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\import-done.png");
}

TEST_F(Utilities, TheRepairWindowRebuildsEveryTableWhileTheProgramRuns) {
  const std::wstring folder = e2e::MakeFolder(L"repair");
  e2e::WriteData(folder, true, "", {Account{}, Account{.description = "Mail"}});
  Program program(folder);
  HWND frame = ShowFrame(program);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(RepairItem(frame));
  HWND repair = program.WaitWindow(L"Repair", 20000);
  ASSERT_NE(repair, nullptr);
  ASSERT_TRUE(gui::ToFront(repair));
  e2e::PressKeys({VK_MENU, 'G'});  // Ta&g All
  gui::PumpUntil([] { return false; }, 500);
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\repair-tagged.png");

  e2e::PressKeys({VK_MENU, 'B'});  // &Build
  // The account list closes first; the run ends back in the list of tables, without a message.
  EXPECT_TRUE(gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") == nullptr; }, 20000));
  EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Progress...") == nullptr && GetForegroundWindow() == repair; },
                             30000));
  gui::PumpUntil([] { return false; }, 500);
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\repair-built.png");
  for (const wchar_t* caption : {L"File Access Error", L"Repair Error", L"Error"}) EXPECT_EQ(program.Window(caption), nullptr);
  EXPECT_EQ(ReadAccounts(folder).size(), 2u);

  e2e::PressKeys({VK_MENU, 'O'});  // Cl&ose
  EXPECT_TRUE(gui::PumpUntil([&] { return !IsWindow(repair); }, 10000));
}

}  // namespace
