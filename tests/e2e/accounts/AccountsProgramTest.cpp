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
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::Account;
using e2e::FrameTitle;
using e2e::Program;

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
  if (!rt::test::PumpUntil([&] { return rt::test::ChildWithTitle(frame, L"Passwords") != nullptr; })) return nullptr;
  // A double click on the notification-area icon shows the frame.
  PostMessageW(frame, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
  if (!rt::test::PumpUntil([&] { return IsWindowVisible(frame) != 0; })) return nullptr;
  if (!rt::test::ToFront(frame)) return nullptr;
  return frame;
}

using rt::test::PressKeys;
using rt::test::WaitFocusShowing;

// The list view of an MDI child of the frame, found again each time (the runtime may make a list
// view anew when its colours change).
HWND ListOf(HWND frame, const wchar_t* title) {
  HWND child = rt::test::ChildWithTitle(frame, title);
  return child ? rt::test::ChildOfClass(child, WC_LISTVIEWW) : nullptr;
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
    ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::ListRows(accountList()) == 1; }));
    EXPECT_EQ(rt::test::ListCell(accountList(), 0, 2), "Bank");

    // Alt+C: the list's "&Change" opens the account form on its four tabs.
    PressKeys({VK_MENU, 'C'});
    HWND form = program.WaitWindow(L"Change Password Account");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rt::test::WaitReady(form));
    HWND sheet = rt::test::ChildOfClass(form, WC_TABCONTROLW);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(SendMessageW(sheet, TCM_GETITEMCOUNT, 0, 0), 4);
    // Alt+D puts the caret into the description; End, and two more characters.
    PressKeys({VK_MENU, 'D'});
    ASSERT_TRUE(WaitFocusShowing(form, "Bank"));
    PressKeys({VK_END});
    rt::test::TypeText(L" 2");
    ASSERT_TRUE(WaitFocusShowing(form, "Bank 2"));

    // F5 in the category entry (Alt+C) opens the category list to pick one; its "&New" adds a
    // category with the category form, "&Select" picks it.
    PressKeys({VK_MENU, 'C'});
    ASSERT_TRUE(WaitFocusShowing(form, "Web"));
    PressKeys({VK_F5});
    HWND picker = program.WaitWindow(L"Categories");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(rt::test::WaitReady(picker));
    auto categoryList = [&] { return rt::test::ChildOfClass(picker, WC_LISTVIEWW); };
    ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::ListRows(categoryList()) == 1; }));
    EXPECT_EQ(rt::test::ListCell(categoryList(), 0, 0), "Web");
    PressKeys({VK_MENU, 'N'});
    HWND categoryForm = program.WaitWindow(L"Add Category");
    ASSERT_NE(categoryForm, nullptr);
    ASSERT_TRUE(rt::test::WaitReady(categoryForm));
    rt::test::TypeText(L"Travel");
    ASSERT_TRUE(WaitFocusShowing(categoryForm, "Travel"));
    PressKeys({VK_RETURN});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Add Category") == nullptr; }));
    EXPECT_TRUE(rt::test::PumpUntil([&] { return rt::test::ListRows(categoryList()) == 2; }));
    EXPECT_EQ(rt::test::ListCell(categoryList(), 0, 0), "Travel");
    ASSERT_TRUE(rt::test::WaitReady(picker));
    PressKeys({VK_MENU, 'S'});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Categories") == nullptr; }));

    ASSERT_TRUE(rt::test::WaitReady(form));
    PressKeys({VK_RETURN});  // OK, the form's default button
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Change Password Account") == nullptr; }));
    std::string shown;
    EXPECT_TRUE(rt::test::PumpUntil([&] { return (shown = rt::test::ListCell(accountList(), 0, 2)) == "Bank 2"; })) << shown;
    EXPECT_EQ(rt::test::ListCell(accountList(), 0, 1), "Travel");

    // The close box hides the frame in the notification area; Exit from the area's menu.
    PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(rt::test::PumpUntil([&] { return !IsWindowVisible(frame); }));
    HWND menu = e2e::OpenTrayMenu(frame);
    ASSERT_NE(menu, nullptr);
    // A click on its last item, "Exit".
    const RECT r = rt::test::ScreenRect(menu);
    ASSERT_TRUE(rt::test::Click(POINT{r.left + 40, r.bottom - 10}));
    ASSERT_TRUE(program.Ended());
  }

  const Stored stored = ReadData(folder);
  EXPECT_EQ(stored.accounts, std::vector<std::string>{"Travel/Bank 2"});
  EXPECT_EQ(stored.categories, (std::vector<std::string>{"Travel", "Web"}));

  // Started again, the list shows the account as it was changed.
  Program again(folder);
  HWND frame = again.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  std::string shown;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (shown = rt::test::ListCell(ListOf(frame, L"Passwords"), 0, 2)) == "Bank 2"; }))
      << shown;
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

TEST(AccountsProgram, ANewUserAddsAnAccountWithTheWizardFromTheToolbarAndSendsItToNotepad) {
  const std::wstring folder = e2e::MakeFolder(L"wizard");
  e2e::WriteData(folder, true, "abc", {});
  rt::test::Notepad notepad;
  ASSERT_NE(notepad.edit, nullptr);
  Program program(folder);
  HWND frame = program.FrameInTray();
  ASSERT_NE(frame, nullptr);

  // Log on: Win+S shows the frame and asks for the master password.
  HWND logon = e2e::PressWinSOver(program, notepad, L"Enter Master Password");
  ASSERT_NE(logon, nullptr);
  ASSERT_TRUE(rt::test::WaitReady(logon));
  rt::test::TypeText(L"abc");
  PressKeys({VK_RETURN});
  ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Enter Master Password") == nullptr; }));
  auto accountList = [&] { return ListOf(frame, L"Passwords"); };
  ASSERT_TRUE(rt::test::PumpUntil([&] { return accountList() != nullptr; }));
  EXPECT_EQ(rt::test::ListRows(accountList()), 0);
  ASSERT_TRUE(rt::test::ToFront(frame));

  // A click on the toolbar's "Add New Password Account" (its third button).
  HWND toolbar = rt::test::ChildOfClass(frame, TOOLBARCLASSNAMEW);
  ASSERT_NE(toolbar, nullptr);
  const RECT insert = rt::test::ToolbarButtonRect(toolbar, 2);
  ASSERT_GT(insert.right, insert.left);
  ASSERT_TRUE(rt::test::Click(rt::test::Centre(insert)));
  HWND wizard = program.WaitWindow(L"New Password Account");
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(rt::test::WaitReady(wizard));
  auto shot = [](const char* name) { EXPECT_TRUE(rt::test::Shot(name)); };
  shot("e2e-wizard-1-introduction.png");
  // Each key that takes the wizard on is handled once its page shows, each that moves the focus
  // once the focus has moved: the keys after it go where the user means them.
  auto page = [&](const wchar_t* shows) { return rt::test::WaitChildShown(wizard, shows); };

  // Introduction: the first kind (sent when the user asks) is chosen; Enter presses Next.
  PressKeys({VK_RETURN});
  ASSERT_TRUE(page(L"You can give this account a &description:"));
  // Description: the category is the first one; Alt+D goes to the description.
  PressKeys({VK_MENU, 'D'});
  ASSERT_TRUE(rt::test::WaitFocusBelow(wizard, L"You can give this account a &description:"));
  rt::test::TypeText(L"Mail");
  ASSERT_TRUE(WaitFocusShowing(wizard, "Mail"));
  shot("e2e-wizard-2-description.png");
  PressKeys({VK_RETURN});
  ASSERT_TRUE(page(L"If there is a &name associated with this account, enter it here:"));
  // Password: the name starts as the user's own; the user types another, then the password.
  // The page has taken all it had queued (its entry filled, the focus set) before the keys.
  ASSERT_TRUE(rt::test::WaitFocusBelow(wizard, L"If there is a &name associated with this account, enter it here:"));
  ASSERT_TRUE(rt::test::ThreadIdle(wizard));
  PressKeys({VK_CONTROL, 'A'});
  DWORD_PTR selected = 0;
  std::string name;
  ASSERT_TRUE(rt::test::WaitFocus(wizard, [&](HWND f) {
    selected = SendMessageW(f, EM_GETSEL, 0, 0);
    name = rt::test::TextOf(f);
    return !name.empty() && LOWORD(selected) == 0 && HIWORD(selected) == rt::test::Wide(name).size();
  })) << "\"" << name << "\" selected " << LOWORD(selected) << " to " << HIWORD(selected);
  rt::test::TypeText(L"ann");
  ASSERT_TRUE(WaitFocusShowing(wizard, "ann"));
  PressKeys({VK_MENU, 'P'});
  ASSERT_TRUE(rt::test::WaitFocusBelow(wizard, L"Enter the &password or sensitive information you want to track:"));
  rt::test::TypeText(L"s3cret");  // (a password entry of another program does not show what it holds)
  shot("e2e-wizard-3-password.png");
  PressKeys({VK_RETURN});
  // URL: nothing to start.
  ASSERT_TRUE(page(L"enter the name of the URL or document here:"));
  shot("e2e-wizard-4-url.png");
  PressKeys({VK_RETURN});
  // Target: the user clicks notepad, then goes back to the wizard and presses Next.
  ASSERT_TRUE(page(L"to the Qel Orvalis and press NEXT."));
  shot("e2e-wizard-5-target.png");
  // (notepad lies behind the frame; its lower part shows)
  RECT text{};
  GetWindowRect(notepad.edit, &text);
  ASSERT_TRUE(rt::test::Click(POINT{text.left + 60, text.bottom - 30}));
  ASSERT_TRUE(rt::test::PumpUntil([&] { return GetForegroundWindow() == notepad.window; }));
  // The frame notes the window in front at its next tick.
  ASSERT_TRUE(e2e::WaitDefaultTarget(frame, notepad.window)) << e2e::FrameStatus(frame);
  // Notepad, now in front, covers the wizard: the user switches back to it as from a taskbar.
  ASSERT_TRUE(rt::test::ToFront(wizard));
  PressKeys({VK_RETURN});
  // Interaction: the target is the window the user clicked.
  std::string title;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (title = rt::test::TextOf(TopComboBox(wizard))) == "Untitled - Notepad"; }))
      << title;
  shot("e2e-wizard-6-interaction.png");
  ASSERT_EQ(GetForegroundWindow(), wizard);
  PressKeys({VK_RETURN});
  // Send: the user picks "Name and Password" with the mouse, and Finish (the default button).
  HWND nameAndPassword = rt::test::ChildWithTitle(wizard, L"Name and Password");
  ASSERT_NE(nameAndPassword, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return IsWindowVisible(nameAndPassword) != 0; }));
  RECT radio{};
  GetWindowRect(nameAndPassword, &radio);
  ASSERT_TRUE(rt::test::Click(POINT{radio.left + 6, (radio.top + radio.bottom) / 2}));
  HWND finish = rt::test::ChildWithTitle(wizard, L"&Finish");
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(rt::test::PumpUntil([&] { return IsWindowVisible(finish) != 0; }));
  shot("e2e-wizard-7-send.png");
  PressKeys({VK_RETURN});
  ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"New Password Account") == nullptr &&
                                          !IsWindow(wizard); }));

  // The account list shows the new account.
  std::string shown;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (shown = rt::test::ListCell(accountList(), 0, 2)) == "Mail"; })) << shown;
  EXPECT_EQ(rt::test::ListCell(accountList(), 0, 1), "Web");
  shot("e2e-wizard-added.png");

  // Win+P sends the list's account into notepad: its name, a tab, its password and Enter.
  SendMessageW(notepad.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ASSERT_TRUE(rt::test::ToFront(notepad.window));
  rt::test::PressKeys({VK_LWIN, 'P'});
  const std::string typed = "ann\ts3cret\r\n";
  std::string got;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (got = rt::test::TextOf(notepad.edit)) == typed; })) << got;
}

}  // namespace
