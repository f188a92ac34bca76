// Text typed into Wine's notepad through the real desktop arrives character for character, and
// the window lister finds notepad and its edit field with its text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/SendKeys.h"
#include "desktop/WindowList.h"
#include "tests/support/win32/RealWindows.h"

namespace {

// Drives one notepad process with the key sender and the window lister, and reads back what
// reached it. The process starts once for the suite and is shared by the tests, so each test sets
// the edit field's text itself before relying on it. Typing goes through Type, which empties the
// field, brings notepad to the front and sends; Arrived then waits for the input to land before
// reading. The lister tests fill the global queues and walk their rows, and the last one does so
// beside a window whose thread has stopped answering.
class Notepad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    notepad = std::make_unique<rt::test::Notepad>();
    GlobalSendKeys.Init("[]");
  }
  static void TearDownTestSuite() { notepad.reset(); }

  void SetUp() override {
    ASSERT_NE(notepad->window, nullptr) << "notepad did not start";
    ASSERT_NE(notepad->edit, nullptr);
  }

  // Empties notepad, brings it to the front and types the text as one send.
  bool Type(const std::string& text) {
    // WM_SETTEXT is sent, not posted, so the field is already empty when the first key goes out.
    SendMessageW(notepad->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    if (!rt::test::ToFront(notepad->window)) return false;
    const std::vector<SendPart> parts{{rt::SecretString(text), false}};
    return GlobalSendKeys.SendParts(parts, reinterpret_cast<rt::os::WindowHandle>(notepad->window));
  }

  // What notepad holds once everything typed has arrived: a mark typed after it arrives after it.
  static std::string Arrived() { return rt::test::TextBeforeMark(notepad->edit); }

  static std::unique_ptr<rt::test::Notepad> notepad;
};

std::unique_ptr<rt::test::Notepad> Notepad::notepad;

// The text as given to the key sender, and what the edit field must then hold. They differ where
// brackets carry a meaning: "one[tab]two[enter]three" must arrive with a real tab and a "\r\n".
struct TypedCase {
  std::string text;
  std::string arrives;
};

TEST_F(Notepad, TypedTextArrivesExactly) {
  // The bracket row covers the literal cases: "[[" gives one "[", while the unknown name "[foo]",
  // the empty "[]" and the unclosed "[tab" arrive as written. In "[+a][+b]c" the plus shifts just
  // the key in its own brackets, so c stays small.
  const TypedCase cases[] = {
      {"Hello World", "Hello World"},
      {"The quick brown FOX jumps 0123456789", "The quick brown FOX jumps 0123456789"},
      {"!@#$%^&*()_+-=;:'\",./<>?`~|\\{}", "!@#$%^&*()_+-=;:'\",./<>?`~|\\{}"},
      {"a[[b] c] [foo] [] [tab", "a[b] c] [foo] [] [tab"},
      {"one[tab]two[enter]three", "one\ttwo\r\nthree"},
      {"[+a][+b]c", "ABc"},
      {"é ü € ß", "é ü € ß"},
      {"Grüße, ½ → ✓", "Grüße, ½ → ✓"},
  };
  for (const TypedCase& c : cases) {
    EXPECT_TRUE(Type(c.text)) << c.text;
    EXPECT_EQ(Arrived(), c.arrives) << '"' << c.text << '"';
  }
}

TEST_F(Notepad, TextArrivesRightWithCapsLockOnAndCapsLockStaysOn) {
  ASSERT_TRUE(rt::test::ToFront(notepad->window));
  auto pressCapsLock = [] {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_CAPITAL;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
  };
  // Bit 0 of GetKeyState is the toggle state, not whether the key is down. It follows the input
  // messages this thread has taken from its queue, hence the pumping below before the change can
  // be seen.
  const bool wasOn = (GetKeyState(VK_CAPITAL) & 1) != 0;
  pressCapsLock();
  ASSERT_TRUE(rt::test::PumpUntil([&] { return ((GetKeyState(VK_CAPITAL) & 1) != 0) != wasOn; }))
      << "CapsLock did not toggle";
  const bool on = !wasOn;

  EXPECT_TRUE(Type("Ab cD"));
  EXPECT_EQ(Arrived(), "Ab cD");
  EXPECT_TRUE(rt::test::PumpUntil([&] { return ((GetKeyState(VK_CAPITAL) & 1) != 0) == on; }))
      << "CapsLock is " << ((GetKeyState(VK_CAPITAL) & 1) != 0 ? "on" : "off");
  // CapsLock ends off whichever way it stood at the start, so the tests that follow do not inherit
  // it switched on.
  if (on) pressCapsLock();
}

// Two refusals are checked: a target that is not in front, and a target that is in front but
// belongs to this program. The field is preset to "untouched", so a single stray key would show.
TEST_F(Notepad, NothingIsTypedWhenTheTargetIsNotInFront) {
  HWND ours = rt::test::MakeWindow(L"In front");
  ASSERT_TRUE(rt::test::ToFront(ours));
  SendMessageW(notepad->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"untouched"));
  const std::vector<SendPart> parts{{"secret", false}};
  EXPECT_FALSE(GlobalSendKeys.SendParts(parts, reinterpret_cast<rt::os::WindowHandle>(notepad->window)));
  EXPECT_FALSE(GlobalSendKeys.SendParts(parts, reinterpret_cast<rt::os::WindowHandle>(ours)));   // our own
  // Our window is still in front and has handled every key sent so far.
  EXPECT_TRUE(rt::test::InputHandled(ours));
  EXPECT_EQ(rt::test::TextOf(notepad->edit), "untouched");
  DestroyWindow(ours);
}

TEST_F(Notepad, TheWindowListerFindsNotepadAndItsEditFieldWithItsText) {
  SendMessageW(notepad->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"lister text ü"));
  HWND ours = rt::test::MakeWindow(L"Our own window");

  FillWindowQueue();
  // Rows count from 1, so 0 can stand for "not found".
  int notepadRow = 0;
  bool ownListed = false;
  for (int i = 1; i <= Q_WIN->Records(); ++i) {
    Q_WIN->Get(i);
    const WindowRow& row = Q_WIN->Buffer();
    if (row.HANDLE == reinterpret_cast<rt::os::WindowHandle>(notepad->window)) notepadRow = i;
    if (row.HANDLE == reinterpret_cast<rt::os::WindowHandle>(ours)) ownListed = row.TITLE == "Our own window";
  }
  ASSERT_NE(notepadRow, 0);
  EXPECT_TRUE(ownListed);
  // Get loads a row into the queue's one buffer, and the loop has left its last row there, so
  // notepad's row must be fetched again before its title and class are read.
  Q_WIN->Get(notepadRow);
  EXPECT_EQ(std::string(Q_WIN->Buffer().TITLE.View()), "Untitled - Notepad");
  EXPECT_EQ(std::string(Q_WIN->Buffer().CLASS.View()), "Notepad");

  FillChildWindowQueue();
  bool editListed = false;
  for (int i = 1; i <= Q_CWIN->Records(); ++i) {
    Q_CWIN->Get(i);
    const ChildWindowRow& r = Q_CWIN->Buffer();
    if (r.HANDLE == reinterpret_cast<rt::os::WindowHandle>(notepad->edit)) {
      editListed = true;
      EXPECT_EQ(std::string(r.TITLE.View()), "lister text ü");
      EXPECT_EQ(std::string(r.CLASS.View()), "Edit");
    }
  }
  EXPECT_TRUE(editListed);
  DestroyWindow(ours);
}

TEST_F(Notepad, AWindowThatDoesNotAnswerCostsTheListerAtMostItsTimeOut) {
  // A window of ours without a title, on a thread that stops reading its messages until the
  // lister is done (or, should the lister wait for it, until the test's limit has passed).
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE listed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND stuck = nullptr;
  std::thread blocked([&] {
    stuck = rt::test::MakeWindow(L"");
    SetEvent(created);
    WaitForSingleObject(release, INFINITE);
    // A window can be destroyed only by the thread that created it, so the blocked thread does
    // this itself after its release.
    DestroyWindow(stuck);
  });
  bool waitedFor = false;
  // Keeps a waiting lister from hanging the test: after the limit it frees the stuck thread,
  // FillWindowQueue can return, and waitedFor reports the failure.
  std::thread watchdog([&] {
    if (WaitForSingleObject(listed, rt::test::WaitLimitMs) != WAIT_OBJECT_0) {
      waitedFor = true;
      SetEvent(release);
    }
  });
  WaitForSingleObject(created, INFINITE);
  // EXPECT, not ASSERT: returning here would destroy two threads that are still joinable, which
  // terminates the program.
  EXPECT_NE(stuck, nullptr);

  FillWindowQueue();
  SetEvent(listed);
  // The join comes before waitedFor is read, so the watchdog can no longer be writing it.
  watchdog.join();
  EXPECT_FALSE(waitedFor) << "the lister waited for the window that does not answer";
  bool listedStuck = false;
  for (int i = 1; i <= Q_WIN->Records(); ++i) {
    Q_WIN->Get(i);
    listedStuck |= Q_WIN->Buffer().HANDLE == reinterpret_cast<rt::os::WindowHandle>(stuck);
  }
  EXPECT_FALSE(listedStuck);

  SetEvent(release);
  blocked.join();
  for (HANDLE h : {release, created, listed}) CloseHandle(h);
}

}  // namespace
