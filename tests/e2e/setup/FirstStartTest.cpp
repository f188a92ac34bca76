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
#include "tests/e2e/frame/ProgramSupport.h"
#include "tests/gui/ui/NativeDriver.h"

namespace {

using e2e::Program;

constexpr wchar_t FrameTitle[] = L"Qel Orvalis";
constexpr wchar_t WizardTitle[] = L"Setup Wizard (New)";
constexpr wchar_t MasterPassword[] = L"Blue heron 7";

void Pause(int ms) { gui::PumpUntil([] { return false; }, ms); }

void Keys(std::initializer_list<WORD> keys) {
  e2e::PressKeys(keys);
  Pause(300);
}

void Shot(HWND window, const char* name) {
  rt::test::SaveScreenshot(window, rt::test::ScreenshotFolder() + "/" + name, false);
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
  Pause(200);
  SendInput(2, &in[1], sizeof(INPUT));
}

// A click in the middle of the control of a window that shows this text.
bool ClickChild(HWND window, const wchar_t* text) {
  HWND child = e2e::ChildWithTitle(window, text);
  RECT r{};
  if (!child || !GetWindowRect(child, &r)) return false;
  Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  Pause(300);
  return true;
}

// The window with this title in front; nullptr when it did not come.
HWND InFront(Program& program, const wchar_t* title, int timeoutMs = 20000) {
  HWND w = program.WaitWindow(title, timeoutMs);
  if (!w || !gui::ToFront(w)) return nullptr;
  return w;
}

// A message box of the program with this caption, answered with Enter (its OK); the box's text.
std::string AnswerBox(Program& program, const wchar_t* caption, const char* shot = nullptr) {
  HWND box = InFront(program, caption);
  if (!box) return "(no \"" + gui::Utf8(caption) + "\" box)";
  std::string text;
  EnumChildWindows(
      box,
      [](HWND h, LPARAM p) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(h, cls, 32);
        if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextLengthW(h) > 0) {
          *reinterpret_cast<std::string*>(p) += gui::TextOf(h);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  if (shot) Shot(box, shot);
  Keys({VK_RETURN});
  gui::PumpUntil([&] { return !IsWindow(box); }, 10000);
  return text;
}

// The master password typed into the entry dialog with this title and OK pressed (Enter).
bool TypePassword(Program& program, const wchar_t* title, const char* shot = nullptr) {
  HWND dialog = InFront(program, title);
  if (!dialog) return false;
  Pause(300);
  e2e::TypeText(MasterPassword);
  Pause(300);
  if (shot) Shot(dialog, shot);
  Keys({VK_RETURN});
  return gui::PumpUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
}

// The frame's account list, once the user is logged on; nullptr when it did not open.
HWND AccountList(HWND frame) {
  HWND list = nullptr;
  gui::PumpUntil(
      [&] {
        HWND child = e2e::ChildWithTitle(frame, L"Passwords");
        return child && (list = e2e::ChildOfClass(child, WC_LISTVIEWW)) != nullptr;
      },
      20000);
  return list;
}

TEST(FirstStart, TheSetupWizardLeadsANewUserToAStoreThatTheNewPasswordOpens) {
  const std::wstring folder = e2e::MakeFolder(L"first-start");
  {
    Program program(folder);
    ASSERT_TRUE(program.Started());
    HWND wizard = InFront(program, WizardTitle, 60000);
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
    ASSERT_TRUE(gui::PumpUntil([&] { return program.Window(WizardTitle) == nullptr; }, 10000));

    // Logged off, the frame shown: Ctrl+L logs on with the new password.
    HWND frame = InFront(program, FrameTitle);
    ASSERT_NE(frame, nullptr);
    Pause(300);
    Shot(frame, "setup-done-frame.png");
    EXPECT_EQ(e2e::ChildWithTitle(frame, L"Passwords"), nullptr);
    Keys({VK_CONTROL, 'L'});
    ASSERT_TRUE(TypePassword(program, L"Enter Master Password"));
    HWND list = AccountList(frame);
    ASSERT_NE(list, nullptr) << "not logged on";
    EXPECT_EQ(e2e::ListRows(list), 0);
    Pause(500);
    Shot(frame, "setup-logged-on.png");

    // The first account: the list's "&New" opens the new-account wizard; F5 in its category entry
    // opens the category list, whose "&New" adds the first category, "&Select" takes it; then
    // the description, and Enter through the other pages to Finish.
    ASSERT_TRUE(gui::ToFront(frame));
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
    e2e::TypeText(L"Web");
    Pause(300);
    Keys({VK_RETURN});
    ASSERT_TRUE(gui::PumpUntil([&] { return program.Window(L"Add Category") == nullptr; }, 10000));
    ASSERT_TRUE(gui::ToFront(categories));
    Keys({VK_MENU, 'S'});
    ASSERT_TRUE(gui::PumpUntil([&] { return program.Window(L"Categories") == nullptr; }, 10000));
    ASSERT_TRUE(gui::ToFront(form));
    Keys({VK_MENU, 'D'});
    Keys({VK_HOME});
    Keys({VK_SHIFT, VK_END});
    e2e::TypeText(L"Bank");
    Pause(300);
    Shot(form, "setup-first-account.png");
    for (int page = 0; page < 6 && IsWindow(form); ++page) {
      ASSERT_TRUE(gui::ToFront(form));
      Keys({VK_RETURN});
    }
    ASSERT_TRUE(gui::PumpUntil([&] { return program.Window(L"New Password Account") == nullptr; }, 10000));
    std::string shown;
    EXPECT_TRUE(gui::PumpUntil([&] { return (shown = e2e::ListCell(AccountList(frame), 0, 2)) == "Bank"; }, 10000))
        << shown << " " << e2e::ListRows(AccountList(frame));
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
      EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Select Theme") == nullptr; }, 10000));
    }
    ASSERT_TRUE(gui::ToFront(settings));
    ASSERT_TRUE(ClickChild(settings, imageCheck));
    Keys({VK_ESCAPE});
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Setup Wizard (Change)") == nullptr; }, 10000));

    // Actions, Change Master Password (the menu's last item but one): the window that explains
    // the steps; cancelled.
    ASSERT_TRUE(gui::ToFront(frame));
    // "&Actions" is the menu bar's fourth title, about 115 pixels from the left.
    POINT client{0, 0};
    ClientToScreen(frame, &client);
    Click(POINT{client.x + 115, client.y - GetSystemMetrics(SM_CYMENU) / 2});
    HWND menu = nullptr;
    ASSERT_TRUE(
        gui::PumpUntil([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }, 10000));
    RECT items{};
    GetWindowRect(menu, &items);
    Click(POINT{items.left + 60, items.bottom - 26});
    HWND change = InFront(program, L"Change Master Password");
    ASSERT_NE(change, nullptr);
    Pause(300);
    Shot(change, "change-master-password.png");
    Keys({VK_ESCAPE});
    EXPECT_TRUE(gui::PumpUntil([&] { return program.Window(L"Change Master Password") == nullptr; }, 10000));

    // Exit from the notification area's menu: its last item.
    PostMessageW(frame, TrayCallbackMessage, 101, WM_RBUTTONUP);
    ASSERT_TRUE(
        gui::PumpUntil([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }, 10000));
    RECT r{};
    GetWindowRect(menu, &r);
    Click(POINT{r.left + 40, r.bottom - 10});
    ASSERT_TRUE(program.Ended(20000));
    // The program that let its files go last left no journal beside them.
    WIN32_FIND_DATAW found{};
    HANDLE journals = FindFirstFileW((folder + L"\\*-journal").c_str(), &found);
    EXPECT_EQ(journals, INVALID_HANDLE_VALUE) << "a journal is left: " << gui::Utf8(found.cFileName);
    if (journals != INVALID_HANDLE_VALUE) FindClose(journals);
  }

  // The next start asks for the master password: a double click on the notification-area icon
  // starts the log-on.
  Program again(folder);
  HWND frame = again.WaitWindow(FrameTitle, 30000);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(again.Window(WizardTitle), nullptr);
  Pause(500);
  PostMessageW(frame, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(TypePassword(again, L"Enter Master Password"));
  HWND list = AccountList(frame);
  ASSERT_NE(list, nullptr) << "the new password did not log on";
  std::string shown;
  EXPECT_TRUE(gui::PumpUntil([&] { return (shown = e2e::ListCell(AccountList(frame), 0, 2)) == "Bank"; }, 10000)) << shown;
}

TEST(FirstStart, LeavingTheFirstSetupEndsTheProgram) {
  const std::wstring folder = e2e::MakeFolder(L"first-start-left");
  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND wizard = InFront(program, WizardTitle, 60000);
  ASSERT_NE(wizard, nullptr);
  Keys({VK_ESCAPE});
  EXPECT_TRUE(program.Ended(20000));
}

}  // namespace
