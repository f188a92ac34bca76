// Orvalis.exe under Wine and Xvfb, used as a person would: the password generator from the
// Actions menu, a document encrypted and decrypted again through both wizards, and the About
// window from the notification area's menu, cut to an ellipse and dragged with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#include <string>

#include "accounts/Wizard_GeneratePassword.h"
#include "desktop/DesktopEvents.h"
#include "tests/e2e/frame/ProgramSupport.h"

namespace {

using e2e::Program;

constexpr wchar_t FrameTitle[] = L"Qel Orvalis";

// The text of the first child of a window whose text starts with `start` ("" when none).
std::wstring ChildTextStartingWith(HWND parent, const std::wstring& start) {
  struct Search {
    const std::wstring* start;
    std::wstring found;
  } s{&start, {}};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM p) -> BOOL {
        auto* search = reinterpret_cast<Search*>(p);
        wchar_t text[512] = {};
        GetWindowTextW(h, text, 512);
        if (std::wstring(text).rfind(*search->start, 0) == 0) {
          search->found = text;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

void MouseButton(bool down) {
  INPUT i{};
  i.type = INPUT_MOUSE;
  i.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &i, sizeof i);
}

void Pause(int ms) { gui::PumpUntil([] { return false; }, ms); }

void ClickAt(POINT p) {
  SetCursorPos(p.x, p.y);
  Pause(100);
  MouseButton(true);
  MouseButton(false);
}

// The program, started logged on (no master password) with its frame shown and in front.
class WizardsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = e2e::MakeFolder(gui::Wide(info->name()));
    e2e::WriteData(folder_, true, "", {});
    program_ = std::make_unique<Program>(folder_);
    ASSERT_TRUE(program_->Started());
    frame_ = program_->WaitWindow(FrameTitle);
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(gui::PumpUntil([&] { return !IsWindowVisible(frame_); }, 10000));
    PostMessageW(frame_, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(gui::PumpUntil([&] { return IsWindowVisible(frame_) && GetForegroundWindow() == frame_; }, 10000));
    // The account list opens at log-on; the frame's menu takes the keys either way.
    ASSERT_TRUE(gui::PumpUntil([&] { return (list_ = e2e::ChildWithTitle(frame_, L"Passwords")) != nullptr; }, 15000));
    ASSERT_TRUE(KeyboardInTheList());
  }

  // The keyboard is in the account list (it takes it once it has loaded): the frame's shortcuts
  // work from there.
  bool KeyboardInTheList() {
    gui::ToFront(frame_);
    return gui::PumpUntil(
        [&] {
          GUITHREADINFO gi{};
          gi.cbSize = sizeof gi;
          return GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &gi) && gi.hwndFocus &&
                 IsChild(list_, gi.hwndFocus);
        },
        15000);
  }

  // Waits for a window of the program to be shown and in front.
  HWND WaitShown(const std::wstring& title, int timeoutMs = 15000) {
    HWND w = nullptr;
    const bool shown = gui::PumpUntil(
        [&] { return (w = program_->Window(title)) && IsWindowVisible(w) && GetForegroundWindow() == w; }, timeoutMs);
    if (!shown) {
      wchar_t front[256] = {};
      GetWindowTextW(GetForegroundWindow(), front, 256);
      ADD_FAILURE() << gui::Utf8(title) << (w ? (IsWindowVisible(w) ? " is shown" : " is hidden") : " is not open")
                    << "; in front: " << gui::Utf8(front);
      return nullptr;
    }
    return w;
  }
  bool WaitGone(const std::wstring& title) {
    return gui::PumpUntil([&] { return program_->Window(title) == nullptr; }, 15000);
  }
  // Presses Enter on a message box with this caption; its text.
  std::wstring AnswerMessage(const std::wstring& caption, const std::wstring& textStart) {
    HWND box = WaitShown(caption);
    EXPECT_NE(box, nullptr) << gui::Utf8(caption);
    if (!box) return {};
    std::wstring text = ChildTextStartingWith(box, textStart);
    e2e::PressKeys({VK_RETURN});
    EXPECT_TRUE(WaitGone(caption));
    return text;
  }

  std::wstring folder_;
  std::unique_ptr<Program> program_;
  HWND frame_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(WizardsOnScreen, TheGeneratorFromTheMenuPutsANewPasswordOnTheClipboard) {
  e2e::PressKeys({VK_CONTROL, 'G'});
  HWND generator = WaitShown(L"Generate Password");
  ASSERT_NE(generator, nullptr);
  // "A&ll Characters", then twelve of them in "&Size:".
  e2e::PressKeys({VK_MENU, 'L'});
  e2e::PressKeys({VK_MENU, 'S'});
  e2e::PressKeys({VK_HOME});
  e2e::PressKeys({VK_SHIFT, VK_END});
  e2e::TypeText(L"12");
  e2e::PressKeys({VK_RETURN});
  const std::wstring text = AnswerMessage(L"Generation Complete", L"The generated password is ");
  ASSERT_TRUE(WaitGone(L"Generate Password"));
  const std::wstring prefix = L"The generated password is ";
  ASSERT_EQ(text.size(), prefix.size() + 12 + 1) << gui::Utf8(text);
  const std::wstring password = text.substr(prefix.size(), 12);
  EXPECT_EQ(ClipboardText(), password);
  for (wchar_t c : password)
    EXPECT_NE(std::string(AllCharactersSet).find(static_cast<char>(c)), std::string::npos) << gui::Utf8(password);
}

TEST_F(WizardsOnScreen, ADocumentGoesIntoAStoreAndComesBack) {
  const std::wstring document = folder_ + L"\\report.txt", store = document + L".ENC";
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7 % 251);
  {
    FILE* f = _wfopen(document.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  e2e::PressKeys({VK_CONTROL, 'E'});
  ASSERT_NE(WaitShown(L"Encryption Wizard"), nullptr);
  e2e::TypeText(document);
  e2e::PressKeys({VK_RETURN});
  EXPECT_EQ(AnswerMessage(L"Encryption Complete", L"The file"),
            L"The file has been encrypted, and stored as " + store + L".");
  ASSERT_TRUE(WaitGone(L"Encryption Wizard"));
  EXPECT_EQ(GetFileAttributesW(document.c_str()), INVALID_FILE_ATTRIBUTES);
  const std::string stored = e2e::ReadFile(store);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.find(bytes.substr(0, 64)), std::string::npos);  // not in the clear

  ASSERT_TRUE(KeyboardInTheList());
  e2e::PressKeys({VK_CONTROL, 'D'});
  ASSERT_NE(WaitShown(L"Decryption Wizard"), nullptr);
  e2e::TypeText(store);
  e2e::PressKeys({VK_RETURN});
  EXPECT_EQ(AnswerMessage(L"Decryption Complete", L"The file"), L"The file has been decrypted as " + document + L".");
  ASSERT_TRUE(WaitGone(L"Decryption Wizard"));
  EXPECT_EQ(e2e::ReadFile(document), bytes);
  EXPECT_EQ(GetFileAttributesW(store.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WizardsOnScreen, TheAboutWindowIsAnEllipseThatTheMouseDrags) {
  // From the notification area's menu: "About" is the item above the last separator and "E&xit".
  PostMessageW(frame_, TrayCallbackMessage, 101, WM_RBUTTONUP);
  HWND menu = nullptr;
  ASSERT_TRUE(gui::PumpUntil([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }, 10000));
  RECT m{};
  GetWindowRect(menu, &m);
  Pause(300);
  ClickAt({m.left + 40, m.bottom - 38});
  HWND about = WaitShown(L"About Qel Orvalis");
  ASSERT_NE(about, nullptr);
  RECT r{};
  GetWindowRect(about, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  EXPECT_GT(width, 250);
  EXPECT_GT(height, 250);
  // Cut to an ellipse: the corners are not the window's.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(about, region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 4, 4));
  EXPECT_FALSE(PtInRegion(region, width - 4, height - 4));
  EXPECT_TRUE(PtInRegion(region, width / 2, height / 2));
  DeleteObject(region);
  EXPECT_NE(GetAncestor(WindowFromPoint({r.left + 4, r.top + 4}), GA_ROOT), about);
  EXPECT_EQ(GetAncestor(WindowFromPoint({r.left + width / 2, r.top + height / 4}), GA_ROOT), about);

  // Pressed on the picture and dragged, the window follows the mouse.
  POINT grab{r.left + width / 2, r.top + height / 4};
  SetCursorPos(grab.x, grab.y);
  Pause(200);
  MouseButton(true);
  Pause(300);
  for (int step = 1; step <= 10; ++step) {
    SetCursorPos(grab.x + 8 * step, grab.y + 5 * step);
    Pause(40);
  }
  MouseButton(false);
  RECT moved{};
  EXPECT_TRUE(gui::PumpUntil([&] {
    GetWindowRect(about, &moved);
    return moved.left == r.left + 80 && moved.top == r.top + 50;
  }, 5000)) << moved.left - r.left << "," << moved.top - r.top;

  // The close button on the picture closes it: of the three buttons side by side, the middle one.
  std::vector<std::pair<LONG, HWND>> buttons;
  for (HWND c = GetWindow(about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    RECT b{};
    GetWindowRect(c, &b);
    if (lstrcmpiW(cls, L"Button") == 0) buttons.emplace_back(b.left, c);
  }
  ASSERT_EQ(buttons.size(), 3u);
  std::sort(buttons.begin(), buttons.end());
  HWND close = buttons[1].second;
  ASSERT_NE(close, nullptr);
  RECT b{};
  GetWindowRect(close, &b);
  ClickAt({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  EXPECT_TRUE(WaitGone(L"About Qel Orvalis"));
}

// Not run by the test command: starts the program as the tests do and leaves it running for the
// seconds in ORVALIS_E2E_HOLD, so that a person can look at it (xdotool, screenshots).
TEST_F(WizardsOnScreen, DISABLED_HoldForAPerson) {
  const char* hold = std::getenv("ORVALIS_E2E_HOLD");
  Pause(1000 * (hold ? std::atoi(hold) : 60));
}

}  // namespace

