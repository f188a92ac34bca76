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

using rt::test::PressKeys;

void Shot(HWND window, const char* name) { rt::test::Shot(name, window); }

// A click in the middle of the control of a window that shows this text, once it takes clicks.
bool ClickChild(HWND window, const wchar_t* text) {
  HWND child = nullptr;
  if (!rt::test::PumpUntil([&] {
        child = rt::test::ChildWithTitle(window, text);
        return child && IsWindowVisible(child) && IsWindowEnabled(child);
      }))
    return false;
  return rt::test::Click(rt::test::Centre(rt::test::ScreenRect(child)));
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
  PressKeys({VK_RETURN});
  if (!rt::test::PumpUntil([&] { return !IsWindow(box); })) text += " (the box stayed)";
  return text;
}

// The focus is in an entry of the window.
bool InAnEntry(HWND window) {
  return rt::test::WaitFocus(window, [](HWND f) {
    wchar_t cls[16] = {};
    GetClassNameW(f, cls, 16);
    return lstrcmpiW(cls, L"Edit") == 0 && IsWindowVisible(f);
  });
}

// The master password typed into the entry dialog with this title and OK pressed (Enter).
bool TypePassword(Program& program, const wchar_t* title, const char* shot = nullptr) {
  HWND dialog = InFront(program, title);
  if (!dialog || !InAnEntry(dialog) || !rt::test::ThreadIdle(dialog)) return false;
  // The characters reach the entry before Enter presses OK (a password entry of another program
  // does not show what it holds).
  rt::test::TypeText(MasterPassword);
  if (shot) Shot(dialog, shot);
  PressKeys({VK_RETURN});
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
    ASSERT_TRUE(rt::test::WaitChildShown(wizard, L"Welcome to the Qel Orvalis."));
    Shot(wizard, "setup-welcome.png");
    // Alt+N through the pages: Basic, Inactivity, Custom Fields.
    const std::pair<const wchar_t*, const char*> pages[] = {
        {L"&Show passwords wherever they are displayed", "setup-basic.png"},
        {L"&Monitor for inactivity", "setup-inactivity.png"},
        {L"Label for custom field #&1:", "setup-custom.png"}};
    for (const auto& [shows, shot] : pages) {
      // The page before has been made and its thread waits for keys.
      ASSERT_TRUE(rt::test::WaitReady(wizard)) << shot;
      PressKeys({VK_MENU, 'N'});
      ASSERT_TRUE(rt::test::WaitChildShown(wizard, shows)) << shot;
      Shot(wizard, shot);
    }
    // On the last page OK is the default button.
    PressKeys({VK_RETURN});
    EXPECT_NE(AnswerBox(program, L"Tip", "setup-tip.png").find("master\" password"), std::string::npos);
    ASSERT_TRUE(TypePassword(program, L"Enter new master password", "setup-new-password.png"));
    ASSERT_TRUE(TypePassword(program, L"Re-enter new password to confirm"));
    EXPECT_NE(AnswerBox(program, L"Tip").find("completed the basic set up"), std::string::npos);
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(WizardTitle) == nullptr; }));

    // Logged off, the frame shown: Ctrl+L logs on with the new password.
    HWND frame = InFront(program, FrameTitle);
    ASSERT_NE(frame, nullptr);
    Shot(frame, "setup-done-frame.png");
    EXPECT_EQ(rt::test::ChildWithTitle(frame, L"Passwords"), nullptr);
    PressKeys({VK_CONTROL, 'L'});
    ASSERT_TRUE(TypePassword(program, L"Enter Master Password"));
    HWND list = AccountList(frame);
    ASSERT_NE(list, nullptr) << "not logged on";
    EXPECT_EQ(rt::test::ListRows(list), 0);
    Shot(frame, "setup-logged-on.png");

    // The first account: the list's "&New" opens the new-account wizard; F5 in its category entry
    // opens the category list, whose "&New" adds the first category, "&Select" takes it; then
    // the description, and Enter through the other pages to Finish.
    ASSERT_TRUE(rt::test::ToFront(frame));
    PressKeys({VK_MENU, 'N'});
    HWND form = InFront(program, L"New Password Account");
    ASSERT_NE(form, nullptr);
    PressKeys({VK_RETURN});
    ASSERT_TRUE(rt::test::WaitChildShown(form, L"You can give this account a &description:"));
    PressKeys({VK_MENU, 'C'});
    ASSERT_TRUE(rt::test::WaitFocusBelow(
        form, L"You can assign a &category, such as personal, business, credit card, etc:"));
    PressKeys({VK_F5});
    HWND categories = InFront(program, L"Categories");
    ASSERT_NE(categories, nullptr);
    PressKeys({VK_MENU, 'N'});
    HWND categoryForm = InFront(program, L"Add Category");
    ASSERT_NE(categoryForm, nullptr);
    ASSERT_TRUE(InAnEntry(categoryForm));
    rt::test::TypeText(L"Web");
    ASSERT_TRUE(rt::test::WaitFocusShowing(categoryForm, "Web"));
    PressKeys({VK_RETURN});
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Add Category") == nullptr; }));
    ASSERT_TRUE(rt::test::ToFront(categories));
    PressKeys({VK_MENU, 'S'});
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Categories") == nullptr; }));
    ASSERT_TRUE(rt::test::ToFront(form));
    PressKeys({VK_MENU, 'D'});
    ASSERT_TRUE(rt::test::WaitFocusBelow(form, L"You can give this account a &description:"));
    PressKeys({VK_HOME});
    PressKeys({VK_SHIFT, VK_END});
    rt::test::TypeText(L"Bank");
    ASSERT_TRUE(rt::test::WaitFocusShowing(form, "Bank"));
    Shot(form, "setup-first-account.png");
    // Enter through the other pages to Finish: each Enter once the page before it has shown.
    const wchar_t* const next[] = {L"If there is a &name associated with this account, enter it here:",
                                   L"enter the name of the URL or document here:",
                                   L"to the Qel Orvalis and press NEXT.",
                                   L"What is the title of the window in the target application?",
                                   L"What should be sent to the target application?"};
    for (const wchar_t* shows : next) {
      ASSERT_TRUE(rt::test::ToFront(form));
      PressKeys({VK_RETURN});
      ASSERT_TRUE(rt::test::WaitChildShown(form, shows)) << rt::test::Utf8(shows);
    }
    ASSERT_TRUE(rt::test::ToFront(form));
    PressKeys({VK_RETURN});
    ASSERT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"New Password Account") == nullptr; }));
    std::string shown;
    EXPECT_TRUE(rt::test::PumpUntil([&] { return (shown = rt::test::ListCell(AccountList(frame), 0, 2)) == "Bank"; }))
        << shown << " " << rt::test::ListRows(AccountList(frame));
    Shot(frame, "setup-first-account-list.png");

    // F10 opens the settings again, without the Welcome page; the image switch enables the theme
    // button, which opens the theme picker. Everything put back, Escape closes without a question.
    PressKeys({VK_F10});
    HWND settings = InFront(program, L"Setup Wizard (Change)");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(rt::test::WaitChildShown(settings, L"&Use an image theme for master password entry"));
    Shot(settings, "setup-change.png");
    const wchar_t imageCheck[] = L"&Use an image theme for master password entry";
    const auto imageChecked = [&](bool checked) {
      return rt::test::PumpUntil([&] {
        HWND check = rt::test::ChildWithTitle(settings, imageCheck);
        return check && (SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED) == checked;
      });
    };
    ASSERT_TRUE(ClickChild(settings, imageCheck));
    ASSERT_TRUE(imageChecked(true));
    ASSERT_TRUE(ClickChild(settings, L"&Select theme to use"));
    HWND picker = InFront(program, L"Select Theme");
    EXPECT_NE(picker, nullptr);
    if (picker) {
      Shot(picker, "setup-theme-picker.png");
      PressKeys({VK_ESCAPE});
      EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Select Theme") == nullptr; }));
    }
    ASSERT_TRUE(rt::test::ToFront(settings));
    ASSERT_TRUE(ClickChild(settings, imageCheck));
    ASSERT_TRUE(imageChecked(false));
    // The theme button goes back to disabled with the switch: the settings are as they were.
    ASSERT_TRUE(rt::test::PumpUntil([&] {
      HWND button = rt::test::ChildWithTitle(settings, L"&Select theme to use");
      return button && !IsWindowEnabled(button);
    }));
    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Setup Wizard (Change)") == nullptr; }));

    // Actions, Change Master Password (the menu's last item but one): the window that explains
    // the steps; cancelled.
    ASSERT_TRUE(rt::test::ToFront(frame));
    // "&Actions" is the menu bar's fourth title, about 115 pixels from the left.
    POINT client{0, 0};
    ClientToScreen(frame, &client);
    ASSERT_TRUE(rt::test::Click(POINT{client.x + 115, client.y - GetSystemMetrics(SM_CYMENU) / 2}));
    HWND menu = nullptr;
    ASSERT_TRUE(rt::test::PumpUntil([&] { return (menu = rt::test::ShownMenu()) != nullptr; }));
    const RECT items = rt::test::ScreenRect(menu);
    ASSERT_TRUE(rt::test::Click(POINT{items.left + 60, items.bottom - 26}));
    HWND change = InFront(program, L"Change Master Password");
    ASSERT_NE(change, nullptr);
    Shot(change, "change-master-password.png");
    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(rt::test::PumpUntil([&] { return program.Window(L"Change Master Password") == nullptr; }));

    // Exit from the notification area's menu: its last item.
    menu = e2e::OpenTrayMenu(frame);
    ASSERT_NE(menu, nullptr);
    const RECT r = rt::test::ScreenRect(menu);
    ASSERT_TRUE(rt::test::Click(POINT{r.left + 40, r.bottom - 10}));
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
  // Once its start is complete (its icon in the notification area), a double click on the icon.
  ASSERT_TRUE(rt::test::PumpUntil([&] { return rt::test::TrayIconShown(frame); }));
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
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(program.Ended());
}

}  // namespace
