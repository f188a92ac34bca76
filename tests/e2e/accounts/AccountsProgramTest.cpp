// Orvalis.exe under Wine and Xvfb, worked with the keyboard and the mouse as a user works it: the
// account form opened from the account list changes an account, the category list opened from the
// form adds a category with the category form and gives it to the account, and both are in the
// data file once the program has ended; started again, the program shows the changed account. A
// new user logs on, adds an account with the new-account wizard from the toolbar, page by page,
// aiming it at notepad by clicking notepad, and sends it there.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "desktop/DesktopEvents.h"
#include "logon/NewThemeCellMap.h"
#include "tests/e2e/frame/ProgramSupport.h"
#include "tests/gui/ui/NativeDriver.h"

namespace {

using e2e::Account;
using e2e::Program;

constexpr wchar_t FrameTitle[] = L"Qel Orvalis";

// What "Orvalis.TPS" holds once the program has ended: the accounts' "category/description" and
// the categories, read with the program's own table objects.
struct Stored {
  std::vector<std::string> accounts, categories;
};

Stored ReadData(const std::wstring& folder) {
  wchar_t home[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, home);
  SetCurrentDirectoryW(folder.c_str());
  rt::StartRuntime();
  GlobalErrorReporter.Init();
  BuildFileOwnerKey();
  UseNewThemeCellMap(&NewThemeCellMap);
  InitTables();
  Stored out;
  if (OVCATRelations->Open() == 0) {
    if (OVPAS.Handle().SetKeyOrder(PAS_K_PAS_ID) == 0)
      while (OVPAS.Handle().Next() == 0) out.accounts.push_back(PAS->Category.Clip() + "/" + PAS->Description.Clip());
    if (OVCAT.Handle().SetKeyOrder(CAT_K_Category) == 0)
      while (OVCAT.Handle().Next() == 0) out.categories.push_back(CAT->Category.Clip());
  }
  OVCATRelations->Close();
  KillTables();
  GlobalErrorReporter.Kill();
  SetCurrentDirectoryW(home);
  return out;
}

// The program with its frame shown and its account list open; nullptr when it did not get there.
HWND ShowFrame(Program& program) {
  HWND frame = program.WaitWindow(FrameTitle);
  if (!frame) return nullptr;
  if (!gui::PumpUntil([&] { return e2e::ChildWithTitle(frame, L"Passwords") != nullptr; }, 15000)) return nullptr;
  // A double click on the notification-area icon shows the frame.
  PostMessageW(frame, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
  if (!gui::PumpUntil([&] { return IsWindowVisible(frame) != 0; }, 10000)) return nullptr;
  if (!gui::ToFront(frame)) return nullptr;
  return frame;
}

void Keys(std::initializer_list<WORD> keys) {
  e2e::PressKeys(keys);
  gui::PumpUntil([] { return false; }, 300);
}


// A click of the left mouse button at a point of the screen.
void Click(POINT at) {
  INPUT in[3] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = static_cast<LONG>(at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    i.mi.dy = static_cast<LONG>(at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  }
  in[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
  in[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
  SendInput(1, &in[0], sizeof(INPUT));
  gui::PumpUntil([] { return false; }, 200);
  SendInput(2, &in[1], sizeof(INPUT));
}

// The list view of an MDI child of the frame, found again each time (the runtime may make a list
// view anew when its colours change).
HWND ListOf(HWND frame, const wchar_t* title) {
  HWND child = e2e::ChildWithTitle(frame, title);
  return child ? e2e::ChildOfClass(child, WC_LISTVIEWW) : nullptr;
}


TEST(AccountsProgram, AChangeInTheFormsReachesTheListsAndTheDataFile) {
  const std::wstring folder = e2e::MakeFolder(L"forms");
  e2e::WriteData(folder, true, "", {Account{.description = "Bank"}});
  {
    Program program(folder);
    ASSERT_TRUE(program.Started());
    HWND frame = ShowFrame(program);
    ASSERT_NE(frame, nullptr);
    auto accountList = [&] { return ListOf(frame, L"Passwords"); };
    ASSERT_TRUE(gui::PumpUntil([&] { return e2e::ListRows(accountList()) == 1; }, 10000));
    EXPECT_EQ(e2e::ListCell(accountList(), 0, 2), "Bank");

    // Alt+C: the list's "&Change" opens the account form on its four tabs.
    Keys({VK_MENU, 'C'});
    HWND form = program.WaitWindow(L"Change Password Account", 10000);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == form; }, 5000));
    HWND sheet = e2e::ChildOfClass(form, WC_TABCONTROLW);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(SendMessageW(sheet, TCM_GETITEMCOUNT, 0, 0), 4);
    // Alt+D puts the caret into the description; End, and two more characters.
    Keys({VK_MENU, 'D'});
    Keys({VK_END});
    e2e::TypeText(L" 2");
    gui::PumpUntil([] { return false; }, 300);

    // F5 in the category entry (Alt+C) opens the category list to pick one; its "&New" adds a
    // category with the category form, "&Select" picks it.
    Keys({VK_MENU, 'C'});
    Keys({VK_F5});
    HWND picker = program.WaitWindow(L"Categories", 10000);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == picker; }, 5000));
    auto categoryList = [&] { return e2e::ChildOfClass(picker, WC_LISTVIEWW); };
    ASSERT_TRUE(gui::PumpUntil([&] { return e2e::ListRows(categoryList()) == 1; }, 10000));
    EXPECT_EQ(e2e::ListCell(categoryList(), 0, 0), "Web");
    Keys({VK_MENU, 'N'});
    HWND categoryForm = program.WaitWindow(L"Add Category", 10000);
    ASSERT_NE(categoryForm, nullptr);
    ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == categoryForm; }, 5000));
    e2e::TypeText(L"Travel");
    gui::PumpUntil([] { return false; }, 300);
    Keys({VK_RETURN});
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Add Category") == nullptr; }, 10000));
    EXPECT_TRUE(gui::PumpUntil([&] { return e2e::ListRows(categoryList()) == 2; }, 10000));
    EXPECT_EQ(e2e::ListCell(categoryList(), 0, 0), "Travel");
    ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == picker; }, 5000));
    Keys({VK_MENU, 'S'});
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Categories") == nullptr; }, 10000));

    ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == form; }, 5000));
    Keys({VK_RETURN});  // OK, the form's default button
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Change Password Account") == nullptr; }, 10000));
    std::string shown;
    EXPECT_TRUE(gui::PumpUntil([&] { return (shown = e2e::ListCell(accountList(), 0, 2)) == "Bank 2"; }, 10000)) << shown;
    EXPECT_EQ(e2e::ListCell(accountList(), 0, 1), "Travel");

    // The close box hides the frame in the notification area; Exit from the area's menu.
    PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame); }, 10000));
    PostMessageW(frame, TrayCallbackMessage, 101, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(
        gui::PumpUntil([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }, 10000));
    // A click on its last item, "Exit".
    RECT r{};
    GetWindowRect(menu, &r);
    Click(POINT{r.left + 40, r.bottom - 10});
    ASSERT_TRUE(program.Ended(15000));
  }

  const Stored stored = ReadData(folder);
  EXPECT_EQ(stored.accounts, std::vector<std::string>{"Travel/Bank 2"});
  EXPECT_EQ(stored.categories, (std::vector<std::string>{"Travel", "Web"}));

  // Started again, the list shows the account as it was changed.
  Program again(folder);
  HWND frame = again.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  std::string shown;
  EXPECT_TRUE(gui::PumpUntil([&] { return (shown = e2e::ListCell(ListOf(frame, L"Passwords"), 0, 2)) == "Bank 2"; }, 15000))
      << shown;
}

// The rectangle of a toolbar's button (by its index), in screen coordinates; empty when none.
RECT ToolbarButtonRect(HWND toolbar, int index) {
  RECT r{};
  DWORD pid = 0;
  GetWindowThreadProcessId(toolbar, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return r;
  if (void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE)) {
    DWORD_PTR ok = 0;
    SendMessageTimeoutW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote),
                        SMTO_ABORTIFHUNG, 2000, &ok);
    if (ok) {
      ReadProcessMemory(process, remote, &r, sizeof r, nullptr);
      MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return r;
}

// The visible combo box nearest the top of a window (the page's first), nullptr when none.
HWND TopComboBox(HWND window) {
  struct Search {
    HWND found;
    LONG top;
  } s{nullptr, 0};
  EnumChildWindows(
      window,
      [](HWND h, LPARAM p) -> BOOL {
        auto* search = reinterpret_cast<Search*>(p);
        wchar_t name[64] = {};
        GetClassNameW(h, name, 64);
        RECT r{};
        GetWindowRect(h, &r);
        if (lstrcmpiW(name, WC_COMBOBOXW) == 0 && IsWindowVisible(h) && (!search->found || r.top < search->top)) {
          search->found = h;
          search->top = r.top;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(AccountsProgram, ANewUserAddsAnAccountWithTheWizardFromTheToolbarAndSendsItToNotepad) {
  const std::wstring folder = e2e::MakeFolder(L"wizard");
  e2e::WriteData(folder, true, "abc", {});
  gui::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame); }, 10000));

  // Log on: Win+S shows the frame and asks for the master password (pressed again while the
  // program is still registering its hot keys).
  HWND logon = nullptr;
  for (int attempt = 0; attempt < 5 && !logon; ++attempt) {
    ASSERT_TRUE(gui::ToFront(notepad.window));
    e2e::PressKeys({VK_LWIN, 'S'});
    logon = program.WaitWindow(L"Enter Master Password", 3000);
  }
  ASSERT_NE(logon, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == logon; }, 5000));
  e2e::TypeText(L"abc");
  Keys({VK_RETURN});
  ASSERT_TRUE(gui::PumpUntil([&] { return program.Window(L"Enter Master Password") == nullptr; }, 10000));
  auto accountList = [&] { return ListOf(frame, L"Passwords"); };
  ASSERT_TRUE(gui::PumpUntil([&] { return accountList() != nullptr; }, 15000));
  EXPECT_EQ(e2e::ListRows(accountList()), 0);
  ASSERT_TRUE(gui::ToFront(frame));

  // A click on the toolbar's "Add New Password Account" (its third button).
  HWND toolbar = e2e::ChildOfClass(frame, TOOLBARCLASSNAMEW);
  ASSERT_NE(toolbar, nullptr);
  const RECT insert = ToolbarButtonRect(toolbar, 2);
  ASSERT_GT(insert.right, insert.left);
  Click(Centre(insert));
  HWND wizard = program.WaitWindow(L"New Password Account", 10000);
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == wizard; }, 5000));
  auto shot = [](const char* name) {
    gui::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\" + name));
  };
  shot("e2e-wizard-1-introduction.png");

  // Introduction: the first kind (sent when the user asks) is chosen; Enter presses Next.
  Keys({VK_RETURN});
  // Description: the category is the first one; Alt+D goes to the description.
  Keys({VK_MENU, 'D'});
  e2e::TypeText(L"Mail");
  shot("e2e-wizard-2-description.png");
  Keys({VK_RETURN});
  // Password: the name starts as the user's own; the user types another, then the password.
  Keys({VK_CONTROL, 'A'});
  e2e::TypeText(L"ann");
  Keys({VK_MENU, 'P'});
  e2e::TypeText(L"s3cret");
  shot("e2e-wizard-3-password.png");
  Keys({VK_RETURN});
  // URL: nothing to start.
  shot("e2e-wizard-4-url.png");
  Keys({VK_RETURN});
  // Target: the user clicks notepad, then goes back to the wizard and presses Next.
  shot("e2e-wizard-5-target.png");
  // (notepad lies behind the frame; its lower part shows)
  RECT text{};
  GetWindowRect(notepad.edit, &text);
  Click(POINT{text.left + 60, text.bottom - 30});
  ASSERT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == notepad.window; }, 5000));
  gui::PumpUntil([] { return false; }, 2500);  // the frame notes the window in front at its next tick
  // Notepad, now in front, covers the wizard: the user switches back to it as from a taskbar.
  ASSERT_TRUE(gui::ToFront(wizard));
  Keys({VK_RETURN});
  // Interaction: the target is the window the user clicked.
  std::string title;
  EXPECT_TRUE(gui::PumpUntil([&] { return (title = gui::TextOf(TopComboBox(wizard))) == "Untitled - Notepad"; }, 5000))
      << title;
  shot("e2e-wizard-6-interaction.png");
  ASSERT_EQ(GetForegroundWindow(), wizard);
  Keys({VK_RETURN});
  // Send: the user picks "Name and Password" with the mouse, and Finish (the default button).
  HWND nameAndPassword = e2e::ChildWithTitle(wizard, L"Name and Password");
  ASSERT_NE(nameAndPassword, nullptr);
  ASSERT_TRUE(gui::PumpUntil([&] { return IsWindowVisible(nameAndPassword) != 0; }, 5000));
  RECT radio{};
  GetWindowRect(nameAndPassword, &radio);
  Click(POINT{radio.left + 6, (radio.top + radio.bottom) / 2});
  HWND finish = e2e::ChildWithTitle(wizard, L"&Finish");
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(gui::PumpUntil([&] { return IsWindowVisible(finish) != 0; }, 5000));
  shot("e2e-wizard-7-send.png");
  Keys({VK_RETURN});
  ASSERT_TRUE(gui::PumpUntil([&] { return program.Window(L"New Password Account") == nullptr &&
                                          !IsWindow(wizard); }, 10000));

  // The account list shows the new account.
  std::string shown;
  EXPECT_TRUE(gui::PumpUntil([&] { return (shown = e2e::ListCell(accountList(), 0, 2)) == "Mail"; }, 10000)) << shown;
  EXPECT_EQ(e2e::ListCell(accountList(), 0, 1), "Web");
  shot("e2e-wizard-added.png");

  // Win+P sends the list's account into notepad: its name, a tab, its password and Enter.
  SendMessageW(notepad.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ASSERT_TRUE(gui::ToFront(notepad.window));
  e2e::PressKeys({VK_LWIN, 'P'});
  const std::string typed = "ann\ts3cret\r\n";
  std::string got;
  EXPECT_TRUE(gui::PumpUntil([&] { return (got = gui::TextOf(notepad.edit)) == typed; }, 15000)) << got;
}

}  // namespace
