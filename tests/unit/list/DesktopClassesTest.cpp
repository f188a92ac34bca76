// The wheel and the lookup keys in a window of their own on the headless backend. The window
// procedure hands the wheel messages a test asks for to MouseWheelWindowProc on its own thread,
// as the system would.
#include <atomic>

#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "platform/ui/Keys.h"
#include "tests/unit/list/ListFixture.h"

namespace listtest {
namespace {

using rt::test::WindowProbe;

// The numbers show up in the log texts, so the order counts: Paged is 3, Lookup1 is 7, Lookup2 is
// 9 and Trailing is 13. A control put in between shifts those after it and breaks the expected
// texts.
enum : rt::Control {
  Notes = 1, Plain, Paged, NoBar, OtherButton,
  Entry1, Lookup1, Entry2, Lookup2, Entry3, Dotted, Entry4, Trailing,
};

constexpr int DeliverWheel = rt::EventUser + 1;

// Carries data both ways between the test and the window's thread: the wheel message goes in, the
// log and a snapshot of the helper objects come out. Both sides take the mutex for each access.
struct Shared {
  std::mutex mutex;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::vector<std::string> log;         // "accepted 7", "scroll-down 3"
  std::vector<rt::Control> targets;
  rt::os::WindowHandle subclassed = 0;
  // Starts at 99, as the handle below does, because the expected result is 0: a snapshot that was
  // never taken cannot pass for it.
  std::size_t secondTargets = 99;
  rt::os::WindowHandle secondHandle = 99;
  std::vector<LookupKeyClass::Row> pairs;
  std::vector<int> skips;
};
Shared shared;

void Log(std::string s) {
  std::lock_guard lock(shared.mutex);
  shared.log.push_back(std::move(s));
}

// Runs the window from opening to closing on its own thread. It sets up the wheel and lookup
// objects, publishes their state once, and then handles events until the window closes, logging
// what the wheel and the lookup key bring about.
void WheelWindow(int skipButtons) {
  // Declared before the window, so it is destroyed after it: the three lists keep a pointer to
  // these rows.
  rt::TextRows rows("one|two|three|four|five");
  auto w = rt::Window::Open(
      rt::window("Wheel", {0, 0, 300, 200})
          .add(rt::text(Notes, {4, 4, 80, 40}).vscroll())
          .add(rt::list(Plain, {4, 50, 80, 40}).vscroll().columns({rt::ListColumn(60, "Plain", "@s10")}))
          .add(rt::list(Paged, {100, 10, 80, 40}).vscroll().immediate().columns({rt::ListColumn(60, "Paged", "@s10")}))
          .add(rt::list(NoBar, {100, 60, 80, 20}).columns({rt::ListColumn(60, "No bar", "@s10")}))
          .add(rt::button(OtherButton, "Other", {200, 10, 40, 14}))
          .add(rt::entry(Entry1, "@s20", {4, 100, 80, 10}))
          .add(rt::button(Lookup1, "...", {86, 100, 12, 10}))
          .add(rt::entry(Entry2, "@s20", {4, 114, 80, 10}))
          .add(rt::button(Lookup2, "...", {86, 114, 12, 10}))
          .add(rt::entry(Entry3, "@s20", {4, 128, 80, 10}))
          .add(rt::button(Dotted, ". . .", {86, 128, 20, 10}))
          .add(rt::entry(Entry4, "@s20", {4, 142, 80, 10}))
          .add(rt::button(Trailing, "...  ", {86, 142, 12, 10})));
  for (rt::Control c : {Plain, Paged, NoBar}) w->SetSource(c, &rows);
  MouseWheelClass wheel;
  wheel.Init(*w);
  MouseWheelClass second;
  // Initialised on a window that already has a wheel object. It must stay without targets and
  // without a handle.
  second.Init(*w);
  LookupKeyClass lookups;
  lookups.Init(*w, rt::F5Key, skipButtons);
  {
    std::lock_guard lock(shared.mutex);
    shared.targets = wheel.TARGETQ;
    shared.subclassed = wheel.HWND;
    shared.secondTargets = second.TARGETQ.size();
    shared.secondHandle = second.HWND;
    shared.pairs = lookups.Q();
    // The skip values are appended below, and the struct lives on from test to test, so the old
    // ones have to go first.
    shared.skips.clear();
    for (rt::Control b : {Lookup1, Lookup2, Trailing}) shared.skips.push_back(w->Get(b, rt::Prop::Skip).IsTrue());
  }
  while (w->Accept()) {
    const int event = w->Event();
    if (event == DeliverWheel) {
      std::uintptr_t wp;
      std::intptr_t lp;
      {
        // Locked only for the copying. The wheel handling below then runs without the mutex, which
        // the test's thread and Log also need.
        std::lock_guard lock(shared.mutex);
        wp = shared.wParam;
        lp = shared.lParam;
      }
      MouseWheelWindowProc(reinterpret_cast<rt::os::WindowHandle>(w->NativeHandle()), MouseWheelMessage, wp, lp);
    } else if (event == rt::EventAccepted && w->KindOf(w->Field()) == rt::ControlKind::Button) {
      Log("accepted " + std::to_string(w->Field()));
    } else if (event == rt::EventScrollDown || event == rt::EventScrollUp) {
      Log(std::string(event == rt::EventScrollDown ? "scroll-down " : "scroll-up ") + std::to_string(w->Field()));
    } else if (event == rt::EventCloseWindow || event == rt::EventCloseDown) {
      w->Close();
    }
    // Outside the chain above, so the lookup keys also see the field events that were just logged.
    if (rt::IsFieldEvent(event)) lookups.OnEvent(*w);
  }
  // Taken down in the reverse order of their Init, while the window object still exists.
  lookups.Kill();
  second.Kill();
  wheel.Kill();
}

class DesktopClasses : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    std::lock_guard lock(shared.mutex);
    shared.log.clear();
  }
  WindowProbe Open(int skipButtons = 0) {
    // The number is captured by value, because the window's thread may use it after Open has
    // returned.
    thread_ = ui_->Start([skipButtons] { WheelWindow(skipButtons); });
    return ui_->ActiveWindow(thread_);
  }
  // Turns the wheel `notches` (negative: towards the user) with the mouse at (x, y) pixels.
  void Wheel(int notches, int x = -1, int y = -1, int keys = 0) {
    {
      std::lock_guard lock(shared.mutex);
      // Packed as Windows does it: the distance, 120 for a notch, in the upper 16 bits and the
      // held keys in the lower. One notch towards the user is -120, which is 0xFF88 as 16 bits,
      // giving 0xFF880000. Without the step through 16 bits the sign would not fit the field.
      shared.wParam = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(notches * 120)) << 16) | static_cast<std::uint32_t>(keys);
      shared.lParam = static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                                 static_cast<std::uint16_t>(x));
    }
    rt::Post(DeliverWheel, 0, thread_);
    // Once this returns, the window has handled the turn, so the tests can check its effect
    // straight away.
    ui_->Settle();
  }
  std::vector<std::string> LogOf() {
    std::lock_guard lock(shared.mutex);
    return shared.log;
  }
  int thread_ = 0;
};

TEST_F(DesktopClasses, TheWheelTargetsTheListsAndTextBoxesWithScrollBars) {
  ASSERT_TRUE(Open());
  std::lock_guard lock(shared.mutex);
  // NoBar is a list too, but it has no scroll bar, so it is left out along with the entries and
  // buttons.
  EXPECT_EQ(shared.targets, (std::vector<rt::Control>{Notes, Plain, Paged}));
  EXPECT_NE(shared.subclassed, 0u);
  EXPECT_EQ(shared.secondTargets, 0u) << "a second object for the same window changes nothing";
  EXPECT_EQ(shared.secondHandle, 0u);
}

TEST_F(DesktopClasses, NotchesTowardsTheUserSelectRowsFurtherDown) {
  WindowProbe w = Open();
  EXPECT_TRUE(w.Choose(Plain, 1));
  Wheel(-1);
  EXPECT_EQ(w.Choice(Plain), 2);
  // One row for each notch: three from row 2 lead to row 5, the last one.
  Wheel(-3);
  EXPECT_EQ(w.Choice(Plain), 5);
  Wheel(-1);
  EXPECT_EQ(w.Choice(Plain), 5) << "past the last row nothing moves";
  Wheel(2);
  EXPECT_EQ(w.Choice(Plain), 3);
  // With a key held the notches are counted all the same.
  Wheel(-1, -1, -1, 0x0004);
  EXPECT_EQ(w.Choice(Plain), 4);
}

TEST_F(DesktopClasses, AListThatLoadsPagesIsAskedForTheRowsBeyond) {
  WindowProbe w = Open();
  EXPECT_TRUE(w.Focus(Paged));
  Wheel(-2);
  Wheel(1);
  // A list with immediate() gets one scroll event for each notch and loads the rows itself, so two
  // notches down and one up give three entries.
  EXPECT_EQ(LogOf(), (std::vector<std::string>{"scroll-down 3", "scroll-down 3", "scroll-up 3"}));
}

TEST_F(DesktopClasses, InATextBoxTheWheelPressesTheArrowKeysEvenOverAList) {
  WindowProbe w = Open();
  EXPECT_TRUE(w.Focus(Notes));
  // Leaves only the input that the wheel produces for the comparison below.
  desktop_.ClearInputs();
  const int plainX = 30, plainY = 110;  // inside the plain list (pixels)
  Wheel(-2, plainX, plainY);
  Wheel(1, plainX, plainY);
  // A key is sent as a press and a release; only the presses are collected, so each notch counts
  // once.
  std::vector<int> downs;
  for (const auto& e : desktop_.Inputs())
    if (e.type == rt::os::InputEvent::Type::Key && !e.up) downs.push_back(e.code);
  EXPECT_EQ(downs, (std::vector<int>{rt::DownKey, rt::DownKey, rt::UpKey}));
  EXPECT_EQ(w.Choice(Plain), 1) << "the list under the mouse stays";
}

TEST_F(DesktopClasses, WithoutAFocusedTargetTheListUnderTheMouseScrolls) {
  WindowProbe w = Open();
  EXPECT_TRUE(w.Focus(OtherButton));
  EXPECT_TRUE(w.Choose(Plain, 1));
  // Choosing the row gave the list the focus, and a focused target comes before the one under the
  // mouse. The focus has to leave again for the mouse position to decide.
  EXPECT_TRUE(w.Focus(OtherButton));
  Wheel(-1, 30, 110);   // over the plain list
  EXPECT_EQ(w.Choice(Plain), 2);
  EXPECT_TRUE(w.Focus(OtherButton));  // selecting a row gave the list the focus
  Wheel(-1, 200, 40);   // over the paged list
  EXPECT_EQ(LogOf(), (std::vector<std::string>{"scroll-down 3"}));
  EXPECT_TRUE(w.Focus(OtherButton));
  desktop_.ClearInputs();
  Wheel(-1, 5, 5);      // over the text box
  EXPECT_FALSE(desktop_.Inputs().empty());
  EXPECT_TRUE(w.Focus(OtherButton));
  desktop_.ClearInputs();
  Wheel(-1, 440, 300);  // over nothing: the first target, the text box
  EXPECT_FALSE(desktop_.Inputs().empty());
}

TEST(MouseWheel, AWindowWithoutTargetsIsNotSubclassed) {
  rt::test::UiDriver ui;
  // Starts at 1, so that the 0 at the end proves the thread stored the handle of an object that
  // took no window.
  std::atomic<rt::os::WindowHandle> handle{1};
  int t = ui.Start([&handle] {
    auto w = rt::Window::Open(rt::window("Plain", {0, 0, 100, 60})
                                  .add(rt::entry(1, "@s10", {4, 4, 40, 10}))
                                  .add(rt::list(2, {4, 20, 40, 30}).columns({rt::ListColumn(30, "", "@s5")})));
    MouseWheelClass wheel;
    wheel.Init(*w);
    handle = wheel.HWND;
    // Closed before the loop is entered, so the loop only runs through the remaining events and
    // ends without any input.
    w->Close();
    while (w->Accept()) {
    }
    wheel.Kill();
  });
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(handle.load(), 0u);
}

TEST_F(DesktopClasses, TheLookupKeyPressesTheButtonAfterItsEntry) {
  WindowProbe w = Open();
  {
    std::lock_guard lock(shared.mutex);
    // Entry3 makes no pair: its button reads ". . .", not "...". That leaves Entry1, Entry2 and
    // Entry4, in this order.
    ASSERT_EQ(shared.pairs.size(), 3u);
    EXPECT_EQ(shared.pairs[0].FEQ, Entry1);
    EXPECT_EQ(shared.pairs[0].BUTTONFEQ, Lookup1);
    EXPECT_EQ(shared.pairs[2].BUTTONFEQ, Trailing) << "trailing blanks do not count";
    EXPECT_EQ(shared.skips, (std::vector<int>{0, 0, 0}));
  }
  // The key works from the entry and from the lookup button itself. Entry3 has no lookup button,
  // and F4 is not the key that was given to Init, so both log nothing.
  struct Case {
    rt::Control focus;
    int key;
    const char* logged;   // "" nothing
  } cases[] = {
      {Entry1, rt::F5Key, "accepted 7"}, {Entry2, rt::F5Key, "accepted 9"}, {Lookup1, rt::F5Key, "accepted 7"},
      {Entry4, rt::F5Key, "accepted 13"}, {Entry3, rt::F5Key, ""},        {Entry1, rt::F4Key, ""},
  };
  for (const Case& c : cases) {
    {
      // The lock ends before the key is sent, because the window's thread needs the same mutex to
      // write its log.
      std::lock_guard lock(shared.mutex);
      shared.log.clear();
    }
    EXPECT_TRUE(w.Focus(c.focus)) << c.focus;
    w.Key(c.key);  // false where no handler takes the key
    const auto log = LogOf();
    // An empty text stands for an empty log, not for a log with one empty line.
    const std::vector<std::string> expected = *c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{};
    EXPECT_EQ(log, expected) << "control " << c.focus;
  }
}

TEST_F(DesktopClasses, SkippedLookupButtonsAreLeftOutOfTheTabOrder) {
  ASSERT_TRUE(Open(1));
  std::lock_guard lock(shared.mutex);
  EXPECT_EQ(shared.skips, (std::vector<int>{1, 1, 1}));
}

TEST(LookupKey, KillWithoutInitAndAWindowWithoutLookupButtons) {
  LookupKeyClass never;
  // Kill must cope with an object that never had a window, and leave its list of pairs empty.
  never.Kill();
  EXPECT_TRUE(never.Q().empty());
}

}  // namespace
}  // namespace listtest
