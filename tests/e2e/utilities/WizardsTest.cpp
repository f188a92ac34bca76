// Orvalis.exe under Wine and Xvfb, used as a person would: the password generator from the
// Actions menu, a document encrypted and decrypted again through both wizards, and the About
// window from the notification area's menu, cut to an ellipse and dragged with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>
#include <string>

#include "accounts/Wizard_GeneratePassword.h"
#include "desktop/DesktopEvents.h"
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::FrameTitle;
using e2e::Program;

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

// The program, started logged on (no master password) with its frame shown and in front.
class WizardsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = e2e::MakeFolder(rt::test::Wide(info->name()));
    e2e::WriteData(folder_, true, "", {});
    program_ = std::make_unique<Program>(folder_);
    ASSERT_TRUE(program_->Started());
    frame_ = program_->WaitWindow(FrameTitle);
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(rt::test::PumpUntil([&] { return !IsWindowVisible(frame_); }));
    PostMessageW(frame_, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(rt::test::PumpUntil([&] { return IsWindowVisible(frame_) && GetForegroundWindow() == frame_; }));
    // The account list opens at log-on; the frame's menu takes the keys either way.
    ASSERT_TRUE(rt::test::PumpUntil([&] { return (list_ = rt::test::ChildWithTitle(frame_, L"Passwords")) != nullptr; }));
    ASSERT_TRUE(KeyboardInTheList());
  }

  // The keyboard is in the account list (it takes it once it has loaded): the frame's shortcuts
  // work from there.
  bool KeyboardInTheList() {
    return rt::test::ToFront(frame_) && rt::test::PumpUntil([&] {
      HWND focus = rt::test::FocusOnThreadOf(frame_);
      return focus && IsChild(list_, focus);
    });
  }

  // Waits for a window of the program to be shown and in front.
  HWND WaitShown(const std::wstring& title) {
    HWND w = nullptr;
    const bool shown = rt::test::PumpUntil(
        [&] { return (w = program_->Window(title)) && IsWindowVisible(w) && GetForegroundWindow() == w; });
    if (!shown) {
      wchar_t front[256] = {};
      GetWindowTextW(GetForegroundWindow(), front, 256);
      ADD_FAILURE() << rt::test::Utf8(title) << (w ? (IsWindowVisible(w) ? " is shown" : " is hidden") : " is not open")
                    << "; in front: " << rt::test::Utf8(front);
      return nullptr;
    }
    return w;
  }
  bool WaitGone(const std::wstring& title) { return program_->WaitGone(title); }
  // Presses Enter on a message box with this caption; its text.
  std::wstring AnswerMessage(const std::wstring& caption, const std::wstring& textStart) {
    HWND box = WaitShown(caption);
    EXPECT_NE(box, nullptr) << rt::test::Utf8(caption);
    if (!box) return {};
    std::wstring text = rt::test::ChildTextStartingWith(box, textStart);
    rt::test::PressKeys({VK_RETURN});
    EXPECT_TRUE(WaitGone(caption));
    return text;
  }

  std::wstring folder_;
  std::unique_ptr<Program> program_;
  HWND frame_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(WizardsOnScreen, TheGeneratorFromTheMenuPutsANewPasswordOnTheClipboard) {
  rt::test::PressKeys({VK_CONTROL, 'G'});
  HWND generator = WaitShown(L"Generate Password");
  ASSERT_NE(generator, nullptr);
  // "A&ll Characters", then twelve of them in "&Size:".
  rt::test::PressKeys({VK_MENU, 'L'});
  rt::test::PressKeys({VK_MENU, 'S'});
  rt::test::PressKeys({VK_HOME});
  rt::test::PressKeys({VK_SHIFT, VK_END});
  rt::test::TypeText(L"12");
  rt::test::PressKeys({VK_RETURN});
  const std::wstring text = AnswerMessage(L"Generation Complete", L"The generated password is ");
  ASSERT_TRUE(WaitGone(L"Generate Password"));
  const std::wstring prefix = L"The generated password is ";
  ASSERT_EQ(text.size(), prefix.size() + 12 + 1) << rt::test::Utf8(text);
  const std::wstring password = text.substr(prefix.size(), 12);
  EXPECT_EQ(ClipboardText(), password);
  for (wchar_t c : password)
    EXPECT_NE(std::string(AllCharactersSet).find(static_cast<char>(c)), std::string::npos) << rt::test::Utf8(password);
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
  rt::test::PressKeys({VK_CONTROL, 'E'});
  ASSERT_NE(WaitShown(L"Encryption Wizard"), nullptr);
  rt::test::TypeText(document);
  rt::test::PressKeys({VK_RETURN});
  EXPECT_EQ(AnswerMessage(L"Encryption Complete", L"The file"),
            L"The file has been encrypted, and stored as " + store + L".");
  ASSERT_TRUE(WaitGone(L"Encryption Wizard"));
  EXPECT_EQ(GetFileAttributesW(document.c_str()), INVALID_FILE_ATTRIBUTES);
  const std::string stored = e2e::ReadWholeFile(store);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.find(bytes.substr(0, 64)), std::string::npos);  // not in the clear

  ASSERT_TRUE(KeyboardInTheList());
  rt::test::PressKeys({VK_CONTROL, 'D'});
  ASSERT_NE(WaitShown(L"Decryption Wizard"), nullptr);
  rt::test::TypeText(store);
  rt::test::PressKeys({VK_RETURN});
  EXPECT_EQ(AnswerMessage(L"Decryption Complete", L"The file"), L"The file has been decrypted as " + document + L".");
  ASSERT_TRUE(WaitGone(L"Decryption Wizard"));
  EXPECT_EQ(e2e::ReadWholeFile(document), bytes);
  EXPECT_EQ(GetFileAttributesW(store.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WizardsOnScreen, TheAboutWindowIsAnEllipseThatTheMouseDrags) {
  // From the notification area's menu: "About" is the item above the last separator and "E&xit".
  HWND menu = e2e::OpenTrayMenu(frame_);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return (rt::test::ThreadFlags(frame_) & GUI_INMENUMODE) != 0; }));
  const RECT m = rt::test::ScreenRect(menu);
  ASSERT_TRUE(rt::test::Click({m.left + 40, m.bottom - 38}));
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

  // Pressed on the picture and dragged, the window follows the mouse, step by step.
  POINT grab{r.left + width / 2, r.top + height / 4};
  ASSERT_TRUE(rt::test::MovePointer(grab));
  rt::test::LeftButton(true);
  const auto dragging = [&] { return (rt::test::ThreadFlags(about) & GUI_INMOVESIZE) != 0; };
  ASSERT_TRUE(rt::test::PumpUntil(dragging)) << "the press on the picture starts no drag";
  RECT moved{};
  for (int step = 1; step <= 10; ++step) {
    ASSERT_TRUE(rt::test::MovePointer({grab.x + 8 * step, grab.y + 5 * step}));
    EXPECT_TRUE(rt::test::PumpUntil([&] {
      moved = rt::test::ScreenRect(about);
      return moved.left == r.left + 8 * step && moved.top == r.top + 5 * step;
    })) << "step " << step << ": " << moved.left - r.left << "," << moved.top - r.top;
  }
  rt::test::LeftButton(false);
  EXPECT_TRUE(rt::test::PumpUntil([&] { return !dragging(); }));
  moved = rt::test::ScreenRect(about);
  EXPECT_EQ(moved.left, r.left + 80);
  EXPECT_EQ(moved.top, r.top + 50);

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
  // Clicked as a hand clicks, through the X server: after a move Wine's own stacking of the
  // windows can lag behind what the X server shows, and a click made up inside Wine (SendInput)
  // is routed by Wine's stacking alone, so it could land in the frame beneath.
  ASSERT_TRUE(rt::test::XClick(rt::test::Centre(b)));
  EXPECT_TRUE(WaitGone(L"About Qel Orvalis"));
}

}  // namespace

