// Orvalis.exe under Wine and Xvfb on a new user's first start: in an empty folder the setup wizard
// comes up, the user steps through its pages with the keyboard, types a master password twice and
// finishes; the program is then logged off with an empty store, the log-on takes the new password
// and shows an empty account list, where the user adds a first account with the new-account
// wizard. Started again, the program asks for that password and shows the account.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "desktop/DesktopEvents.h"
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::FrameTitle;
using e2e::Program;
constexpr wchar_t WizardTitle[] = L"Setup Wizard (New)";
constexpr wchar_t MasterPassword[] = L"Blue heron 7";

void Pause(int ms) { rt::test::PumpUntil([] { return false; }, ms); }

void Keys(std::initializer_list<WORD> keys) {
  rt::test::PressKeys(keys);
  Pause(300);
}

void Shot(HWND window, const char* name) { rt::test::Shot(name, window); }

// A click in the middle of the control of a window that shows this text.
bool ClickChild(HWND window, const wchar_t* text) {
  HWND child = rt::test::ChildWithTitle(window, text);
  RECT r{};
  if (!child || !GetWindowRect(child, &r)) return false;
  rt::test::Click(rt::test::Centre(r));
  Pause(300);
  return true;
}

// The window with this title in front; nullptr when it did not come.
HWND InFront(Program& program, const wchar_t* title) { return program.WaitInFront(title, true); }

// A message box of the program with this caption, answered with Enter (its OK); the box's text.
std::string AnswerBox(Program& program, const wchar_t* caption, const char* shot = nullptr) {
  HWND box = InFront(program, caption);
  if (!box) return "(no \"" + rt::test::Utf8(caption) + "\" box)";
  std::string text;
  EnumChildWindows(
      box,
      [](HWND h, LPARAM p) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(h, cls, 32);
        if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextLengthW(h) > 0) {
          *reinterpret_cast<std::string*>(p) += rt::test::TextOf(h);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  if (shot) Shot(box, shot);
  Keys({VK_RETURN});
  rt::test::PumpUntil([&] { return !IsWindow(box); });
  return text;
}

// The master password typed into the entry dialog with this title and OK pressed (Enter).
bool TypePassword(Program& program, const wchar_t* title, const char* shot = nullptr) {
  HWND dialog = InFront(program, title);
  if (!dialog) return false;
  Pause(300);
  rt::test::TypeText(MasterPassword);
  Pause(300);
  if (shot) Shot(dialog, shot);
  Keys({VK_RETURN});
  return rt::test::PumpUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

// The frame's account list, once the user is logged on; nullptr when it did not open.
HWND AccountList(HWND frame) {
  HWND list = nullptr;
  rt::test::PumpUntil(
      [&] {
        HWND child = rt::test::ChildWithTitle(frame, L"Passwords");
        return child && (list = rt::test::ChildOfClass(child, WC_LISTVIEWW)) != nullptr;
      });
  return list;
}

TEST(FirstStart, TheSetupWizardLeadsANewUserToAStoreThatTheNewPasswordOpens) {
  const std::wstring folder = e2e::MakeFolder(L"first-start");
  {
    Program program(folder);
    ASSERT_TRUE(program.Started());
    HWND wizard = InFront(program, WizardTitle);
    ASSERT_NE(wizard, nullptr) << "no setup wizard at the first start";
    Pause(500);
    Shot(wizard, "setup-welcome.png");
    // Alt+N through the pages: Basic, Inactivity, Custom Fields.
    const char* pages[] = {"setup-basic.png", "setup-inactivity.png", "setup-custom.png"};
    for (const char* page : pages) {
      Keys({VK_MENU, 'N'});
      Pause(300);
      Shot(wizard, page);
    }
    // On the last page OK is the default button.
    Keys({VK_RETURN});
    EXPECT_NE(AnswerBox(program, L"Tip", "setup-tip.png").find("master\" password"), std::string::npos);
    ASSERT_TRUE(TypePassword(program, L"Enter new master password", "setup-new-password.png"));
    ASSERT_TRUE(TypePassword(program, L"Re-enter new password to confirm"));
    EXPECT_NE(AnswerBox(program, L"Tip").find("completed the basic set up"), std::string::npos);
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(WizardTitle) == nullptr; }));

    // Logged off, the frame shown: Ctrl+L logs on with the new password.
    HWND frame = InFront(program, FrameTitle);
    ASSERT_NE(frame, nullptr);
    Pause(300);
    Shot(frame, "setup-done-frame.png");
    EXPECT_EQ(rt::test::ChildWithTitle(frame, L"Passwords"), nullptr);
    Keys({VK_CONTROL, 'L'});
    ASSERT_TRUE(TypePassword(program, L"Enter Master Password"));
    HWND list = AccountList(frame);
    ASSERT_NE(list, nullptr) << "not logged on";
    EXPECT_EQ(rt::test::ListRows(list), 0);
    Pause(500);
    Shot(frame, "setup-logged-on.png");

    // The first account: the list's "&New" opens the new-account wizard; F5 in its category entry
    // opens the category list, whose "&New" adds the first category, "&Select" takes it; then
    // the description, and Enter through the other pages to Finish.
    ASSERT_TRUE(rt::test::ToFront(frame));
    Keys({VK_MENU, 'N'});
    HWND form = InFront(program, L"New Password Account");
    ASSERT_NE(form, nullptr);
    Keys({VK_RETURN});
    Keys({VK_MENU, 'C'});
    Keys({VK_F5});
    HWND categories = InFront(program, L"Categories");
    ASSERT_NE(categories, nullptr);
    Keys({VK_MENU, 'N'});
    HWND categoryForm = InFront(program, L"Add Category");
    ASSERT_NE(categoryForm, nullptr);
    rt::test::TypeText(L"Web");
    Pause(300);
    Keys({VK_RETURN});
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Add Category") == nullptr; }));
    ASSERT_TRUE(rt::test::ToFront(categories));
    Keys({VK_MENU, 'S'});
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Categories") == nullptr; }));
    ASSERT_TRUE(rt::test::ToFront(form));
    Keys({VK_MENU, 'D'});
    Keys({VK_HOME});
    Keys({VK_SHIFT, VK_END});
    rt::test::TypeText(L"Bank");
    Pause(300);
    Shot(form, "setup-first-account.png");
    for (int page = 0; page < 6 && IsWindow(form); ++page) {
      ASSERT_TRUE(rt::test::ToFront(form));
      Keys({VK_RETURN});
    }
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"New Password Account") == nullptr; }));
    std::string shown;
    EXPECT_TRUE(rt::test::PumpUntil([&] { return (shown = rt::test::ListCell(AccountList(frame), 0, 2)) == "Bank"; }))
        << shown << " " << rt::test::ListRows(AccountList(frame));
    Shot(frame, "setup-first-account-list.png");

    // F10 opens the settings again, without the Welcome page; the image switch enables the theme
    // button, which opens the theme picker. Everything put back, Escape closes without a question.
    Keys({VK_F10});
    HWND settings = InFront(program, L"Setup Wizard (Change)");
    ASSERT_NE(settings, nullptr);
    Pause(300);
    Shot(settings, "setup-change.png");
    const wchar_t imageCheck[] = L"&Use an image theme for master password entry";
    ASSERT_TRUE(ClickChild(settings, imageCheck));
    ASSERT_TRUE(ClickChild(settings, L"&Select theme to use"));
    HWND picker = InFront(program, L"Select Theme");
    EXPECT_NE(picker, nullptr);
    if (picker) {
      Pause(500);
      Shot(picker, "setup-theme-picker.png");
      Keys({VK_ESCAPE});
      EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Select Theme") == nullptr; }));
    }
    ASSERT_TRUE(rt::test::ToFront(settings));
    ASSERT_TRUE(ClickChild(settings, imageCheck));
    Keys({VK_ESCAPE});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Setup Wizard (Change)") == nullptr; }));

    // Actions, Change Master Password (the menu's last item but one): the window that explains
    // the steps; cancelled.
    ASSERT_TRUE(rt::test::ToFront(frame));
    // "&Actions" is the menu bar's fourth title, about 115 pixels from the left.
    POINT client{0, 0};
    ClientToScreen(frame, &client);
    rt::test::Click(POINT{client.x + 115, client.y - GetSystemMetrics(SM_CYMENU) / 2});
    HWND menu = nullptr;
    ASSERT_TRUE(rt::test::PumpUntil([&] { return (menu = rt::test::ShownMenu()) != nullptr; }));
    const RECT items = rt::test::ScreenRect(menu);
    rt::test::Click(POINT{items.left + 60, items.bottom - 26});
    HWND change = InFront(program, L"Change Master Password");
    ASSERT_NE(change, nullptr);
    Pause(300);
    Shot(change, "change-master-password.png");
    Keys({VK_ESCAPE});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Change Master Password") == nullptr; }));

    // Exit from the notification area's menu: its last item.
    menu = e2e::OpenTrayMenu(frame);
    ASSERT_NE(menu, nullptr);
    const RECT r = rt::test::ScreenRect(menu);
    rt::test::Click(POINT{r.left + 40, r.bottom - 10});
    ASSERT_TRUE(program.Ended());
    // The program that let its files go last left no journal beside them.
    WIN32_FIND_DATAW found{};
    HANDLE journals = FindFirstFileW((folder + L"\\*-journal").c_str(), &found);
    EXPECT_EQ(journals, INVALID_HANDLE_VALUE) << "a journal is left: " << rt::test::Utf8(found.cFileName);
    if (journals != INVALID_HANDLE_VALUE) FindClose(journals);
  }

  // The next start asks for the master password: a double click on the notification-area icon
  // starts the log-on.
  Program again(folder);
  HWND frame = again.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(again.Window(WizardTitle), nullptr);
  Pause(500);
  PostMessageW(frame, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(TypePassword(again, L"Enter Master Password"));
  HWND list = AccountList(frame);
  ASSERT_NE(list, nullptr) << "the new password did not log on";
  std::string shown;
  EXPECT_TRUE(rt::test::PumpUntil([&] { return (shown = rt::test::ListCell(AccountList(frame), 0, 2)) == "Bank"; })) << shown;
}

TEST(FirstStart, LeavingTheFirstSetupEndsTheProgram) {
  const std::wstring folder = e2e::MakeFolder(L"first-start-left");
  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND wizard = InFront(program, WizardTitle);
  ASSERT_NE(wizard, nullptr);
  Keys({VK_ESCAPE});
  EXPECT_TRUE(program.Ended());
}

}  // namespace
