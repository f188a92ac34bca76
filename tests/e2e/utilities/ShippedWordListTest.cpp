// Orvalis.exe started in a data folder that is not its own, as a user starts it: the generator's
// "Word" draws a word from the word list that ships beside the program, and the data folder gets
// no word list of its own (an empty one there would hide the shipped list from then on).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "desktop/DesktopEvents.h"
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::Program;

TEST(ShippedWordList, AWordComesFromTheListBesideTheProgram) {
  const std::wstring folder = e2e::MakeFolder(L"shipped-word-list");
  e2e::WriteData(folder, true, "", {});
  ASSERT_EQ(GetFileAttributesW((folder + L"\\OVWRD.TPS").c_str()), INVALID_FILE_ATTRIBUTES);
  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND frame = program.WaitWindow(L"Qel Orvalis");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return !IsWindowVisible(frame); }, 15000));
  PostMessageW(frame, TrayCallbackMessage, 101, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(rt::test::PumpUntil([&] { return IsWindowVisible(frame) && GetForegroundWindow() == frame; }, 15000));
  // Logged on (no master password): the account list opens; the frame's keys work from it.
  HWND list = nullptr;
  ASSERT_TRUE(rt::test::PumpUntil([&] { return (list = rt::test::ChildWithTitle(frame, L"Passwords")) != nullptr; }, 15000));
  ASSERT_TRUE(rt::test::PumpUntil(
      [&] {
        GUITHREADINFO gi{};
        gi.cbSize = sizeof gi;
        return GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &gi) && gi.hwndFocus &&
               IsChild(list, gi.hwndFocus);
      },
      15000));

  rt::test::PressKeys({VK_CONTROL, 'G'});
  HWND generator = nullptr;
  ASSERT_TRUE(rt::test::PumpUntil(
      [&] {
        generator = program.Window(L"Generate Password");
        return generator && IsWindowVisible(generator) && GetForegroundWindow() == generator;
      },
      15000));
  // "Wor&d" of five letters.
  rt::test::PressKeys({VK_MENU, 'D'});
  rt::test::PressKeys({VK_MENU, 'S'});
  rt::test::PressKeys({VK_HOME});
  rt::test::PressKeys({VK_SHIFT, VK_END});
  rt::test::TypeText(L"5");
  rt::test::PressKeys({VK_RETURN});
  HWND done = nullptr;
  ASSERT_TRUE(rt::test::PumpUntil(
      [&] { return (done = program.Window(L"Generation Complete")) != nullptr && IsWindowVisible(done); }, 30000))
      << "no password was generated: " << rt::test::Utf8(rt::test::ChildTextStartingWith(program.Window(L"Generate Password"), L"No "));
  const std::wstring prefix = L"The generated password is ";
  const std::wstring text = rt::test::ChildTextStartingWith(done, prefix);
  ASSERT_EQ(text.size(), prefix.size() + 5 + 1) << rt::test::Utf8(text);
  for (wchar_t c : text.substr(prefix.size(), 5)) EXPECT_TRUE(c < 128 && std::isalpha(static_cast<int>(c))) << rt::test::Utf8(text);
  rt::test::PressKeys({VK_RETURN});
  EXPECT_EQ(GetFileAttributesW((folder + L"\\OVWRD.TPS").c_str()), INVALID_FILE_ATTRIBUTES)
      << "a word list was made in the data folder";
}

}  // namespace
