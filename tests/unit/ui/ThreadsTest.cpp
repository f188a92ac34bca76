// Runtime threads, posting between them, modal windows on one thread and waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Helpers.h"
#include "platform/core/Bindings.h"
#include "platform/core/Threads.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::Control;
using uitest::EventLog;
using uitest::RunWindow;

// Numbering starts at 1 because 0 stands for no control: events of the window as a whole, such as
// opening or gaining the focus, are logged with 0.
enum : Control { Entry1 = 1, Button1, Button2 };

// The entry comes first, so it is the control selected on opening, which the focus test relies on.
// The second button is disabled to tell a posted event from a user's press.
rt::WindowDecl Simple(std::string title) {
  return rt::window(std::move(title), {0, 0, 100, 60})
      .add(rt::entry(Entry1, "@s20", {4, 4, 60, 10}))
      .add(rt::button(Button1, "&One", {4, 20, 40, 14}))
      .add(rt::button(Button2, "&Two", {50, 20, 40, 14}).disable());
}

TEST(Threads, StartNumbersThreadsFromOneAndReusesEndedNumbers) {
  rt::test::UiDriver ui;
  std::atomic<int> seen{0};
  int a = ui.Start([&] { RunWindow(Simple("A"), nullptr); });
  int b = ui.Start([&] { seen = rt::ThisThread(); });
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // Thread b opens no window and ends by itself. Waiting for it here makes sure that number 2 is
  // free before the next start, while thread a still holds 1.
  EXPECT_TRUE(ui.WaitThreadEnded(b));
  EXPECT_EQ(seen, 2);
  // The number of an ended thread is free again; a running one is not.
  int c = ui.Start([&] { RunWindow(Simple("C"), nullptr); });
  EXPECT_EQ(c, 2);
  EXPECT_TRUE(rt::ThreadRunning(a));
  EXPECT_TRUE(rt::Post(rt::EventCloseWindow, 0, a));
  EXPECT_TRUE(rt::Post(rt::EventCloseWindow, 0, c));
  EXPECT_TRUE(ui.WaitThreadEnded(a));
  EXPECT_TRUE(ui.WaitThreadEnded(c));
}

// Every number from 1 to 64 is held by a thread with an open window, so one more start has no
// number to give and returns 0.
TEST(Threads, SixtyFiveThreadsDoNotFit) {
  rt::test::UiDriver ui;
  std::vector<int> numbers;
  for (int i = 0; i < rt::MaxThreads; ++i) numbers.push_back(rt::Start([] { RunWindow(Simple("W"), nullptr); }));
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 64);
  EXPECT_EQ(rt::Start([] {}), 0);
  // A post to a thread without a window is dropped, so all the windows must be open before the
  // close events go out. Otherwise a thread could miss its close and never end.
  ui.Settle();
  for (int n : numbers) rt::Post(rt::EventCloseWindow, 0, n);
  for (int n : numbers) EXPECT_TRUE(ui.WaitThreadEnded(n));
}

TEST(Threads, PerThreadDataIsDiscardedWhenTheThreadEnds) {
  rt::test::UiDriver ui;
  static rt::PerThread<int> value;
  int t = ui.Start([] { value.Get() = 7; });
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  // The thread stored 7 under its number. Reading that number after its end gives 0, so a later
  // thread reusing it does not inherit the value.
  EXPECT_EQ(value.For(t), 0);
}

TEST(Post, ReachesTheActiveWindowOfTheThreadAndIsDroppedWithoutOne) {
  rt::test::UiDriver ui;
  EventLog log;
  // A thread without a window: the post is dropped.
  std::atomic<bool> go{false};
  // This thread has a valid number but never opens a window, and it stays alive until the flag is
  // set. The first refusal below is therefore due to the missing window, not to an ended thread.
  int idle = rt::Start([&] {
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_FALSE(rt::Post(rt::EventUser, 0, idle));
  EXPECT_FALSE(rt::Post(rt::EventUser, 0, 0));  // the test's own thread is no runtime thread
  EXPECT_FALSE(rt::Post(rt::EventUser, 0, 65));
  go = true;
  EXPECT_TRUE(ui.WaitThreadEnded(idle));

  int t = ui.Start([&] { RunWindow(Simple("Target"), &log); });
  // Drops the events of opening, so that the three posts are the whole log and can be checked by
  // index, in the order they were sent.
  log.Clear();
  EXPECT_TRUE(rt::Post(rt::EventUser + 5, 0, t));
  EXPECT_TRUE(rt::Post(rt::EventAccepted, Button2, t));  // disabled: a posted "accepted" still arrives
  EXPECT_TRUE(rt::Post(rt::EventAccepted, -3, t));       // a menu item number
  ui.Settle();
  auto all = log.All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], std::make_pair(rt::EventUser + 5, 0));
  EXPECT_EQ(all[1], std::make_pair(int{rt::EventAccepted}, Control{Button2}));
  EXPECT_EQ(all[2], std::make_pair(int{rt::EventAccepted}, Control{-3}));
  // But the user cannot press a disabled button.
  EXPECT_FALSE(ui.ActiveWindow(t).Press(Button2));
  rt::Post(rt::EventCloseWindow, 0, t);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

// The handler leaves out the thread number, so the event goes to the window of the thread it runs
// on. It is logged by a later turn of the same loop, not inside the handler.
TEST(Post, ThreadZeroIsThePostersOwn) {
  rt::test::UiDriver ui;
  EventLog log;
  int t = ui.Start([&] {
    RunWindow(Simple("Self"), &log, [](rt::Window& w) {
      if (w.Event() == rt::EventAccepted && w.Field() == Button1) rt::Post(rt::EventUser, Button1);
    });
  });
  auto w = ui.ActiveWindow(t);
  log.Clear();
  EXPECT_TRUE(w.Press(Button1));
  EXPECT_EQ(log.Count(rt::EventUser, Button1), 1);
  w.Close();
}

// The inner window runs its own loop inside the outer window's handler, on the same thread. The
// outer loop cannot accept anything until that call returns, so posts to the thread go to the
// inner window.
TEST(Modal, AWindowOpenedOnTopRunsUntilItClosesAndTakesTheThreadsPosts) {
  rt::test::UiDriver ui;
  EventLog outer, inner;
  std::atomic<bool> innerDone{false};
  int t = ui.Start([&] {
    RunWindow(Simple("Outer"), &outer, [&](rt::Window& w) {
      if (w.Event() == rt::EventAccepted && w.Field() == Button1) {
        RunWindow(Simple("Inner"), &inner);  // modal: the outer loop waits here
        innerDone = true;
      }
    });
  });
  auto w = ui.ActiveWindow(t);
  EXPECT_TRUE(w.Press(Button1));
  auto modal = ui.ActiveWindow(t);
  EXPECT_EQ(modal.Title(), "Inner");
  EXPECT_FALSE(w.Press(Button1));  // the window under a modal one takes no input
  // Also removes the focus event from the outer window's own opening, so the single one counted at
  // the end comes from the inner window closing.
  outer.Clear();
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  EXPECT_EQ(inner.Count(rt::EventUser, 0), 1);
  EXPECT_EQ(outer.Count(rt::EventUser, 0), 0);
  EXPECT_TRUE(modal.Close());
  EXPECT_TRUE(innerDone);
  // The outer window is active again and is told so.
  EXPECT_EQ(ui.ActiveWindow(t).Title(), "Outer");
  EXPECT_EQ(outer.Count(rt::EventGainFocus, 0), 1);
  w.Close();
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

TEST(Focus, OpeningAWindowMovesTheProgramsFocus) {
  rt::test::UiDriver ui;
  EventLog first, second;
  int a = ui.Start([&] { RunWindow(Simple("First"), &first); });
  EXPECT_EQ(rt::ActiveThread(), a);
  int b = ui.Start([&] { RunWindow(Simple("Second"), &second); });
  EXPECT_EQ(rt::ActiveThread(), b);
  EXPECT_EQ(first.Count(rt::EventLoseFocus, 0), 1);
  // Opening: the window opens, its first control is selected, it gains the focus.
  auto events = second.All();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], std::make_pair(int{rt::EventOpenWindow}, Control{0}));
  EXPECT_EQ(events[1], std::make_pair(int{rt::EventSelected}, Control{Entry1}));
  EXPECT_EQ(events[2], std::make_pair(int{rt::EventGainFocus}, Control{0}));
  ui.ActiveWindow(a).Close();
  ui.ActiveWindow(b).Close();
}

// The clock moves only by Advance: 1999 leaves the wait of 2000 one millisecond short, and the
// next 1 ends it. Both queued posts are then handled in the ordinary loop.
TEST(Wait, RunsNoHandlerOfTheWaitingWindowAndEndsWhenTheClockHasMoved) {
  rt::test::UiDriver ui;
  EventLog log;
  std::atomic<int> depth{0}, deepest{0};
  int t = ui.Start([&] {
    RunWindow(Simple("Waiting"), &log, [&](rt::Window& w) {
      int d = ++depth;
      // Only the window's thread writes these two, so loading and then storing loses no update. A
      // handler run during the wait would raise the depth to 2.
      deepest = std::max(deepest.load(), d);
      if (w.Event() == rt::EventAccepted && w.Field() == Button1) rt::WaitMilliseconds(2000);
      --depth;
    });
  });
  auto w = ui.ActiveWindow(t);
  log.Clear();
  EXPECT_TRUE(w.Press(Button1));  // settles with the thread asleep
  rt::Post(rt::EventUser, 0, t);
  rt::Post(rt::EventUser + 1, 0, t);
  ui.Settle();
  EXPECT_EQ(log.Count(rt::EventUser, 0), 0);  // queued, not handled during the wait
  ui.Advance(1999);
  EXPECT_EQ(log.Count(rt::EventUser, 0), 0);
  ui.Advance(1);
  EXPECT_EQ(log.Count(rt::EventUser, 0), 1);
  EXPECT_EQ(log.Count(rt::EventUser + 1, 0), 1);
  EXPECT_EQ(deepest, 1);
  w.Close();
}

TEST(Scopes, TheNamesAWindowBindsVanishWhenItCloses) {
  rt::test::UiDriver ui;
  std::vector<std::string> found;
  // Adds one line per call, with a dash for each name that is not bound at that moment, as in
  // "after LOC:Outer -".
  auto look = [&](const char* when) {
    rt::Binding b;
    std::string seen = when;
    for (const char* name : {"LOC:Outer", "LOC:Inner"}) seen += std::string(" ") + (rt::FindBinding(name, b) ? name : "-");
    found.push_back(seen);
  };
  int t = ui.Start([&] {
    RunWindow(Simple("Outer"), nullptr, [&](rt::Window& w) {
      if (w.Event() == rt::EventOpenWindow) rt::Bind("LOC:Outer", [] { return rt::Value(1); });
      if (w.Event() == rt::EventAccepted && w.Field() == Button1) {
        RunWindow(Simple("Inner"), nullptr, [&](rt::Window& inner) {
          if (inner.Event() == rt::EventOpenWindow) {
            rt::Bind("LOC:Inner", [] { return rt::Value(2); });
            look("inner");
          }
        });
        look("after");
      }
    });
    look("closed");
  });
  ui.ActiveWindow(t).Press(Button1);
  // The first close ends the inner window, which lets the outer handler go on to its "after" look.
  // The second ends the outer window, and the thread then takes the "closed" look.
  ui.ActiveWindow(t).Close();
  ui.ActiveWindow(t).Close();
  // The list has no lock, so it is read only once the thread that fills it has ended.
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(found, (std::vector<std::string>{"inner LOC:Outer LOC:Inner", "after LOC:Outer -", "closed - -"}));
}

// A plain std::thread plays the main thread, since it has no runtime number until it enters.
// Leaving gives the number back: the thread reads 0 for itself and number 1 is no longer running.
TEST(EnterRuntime, TheMainThreadBecomesThreadOne) {
  rt::test::UiDriver ui;
  std::atomic<int> number{-1}, after{-1};
  std::thread main([&] {
    number = rt::EnterRuntime();
    rt::LeaveRuntime();
    after = rt::ThisThread();
  });
  main.join();
  EXPECT_EQ(number, 1);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(rt::ThreadRunning(1));
}

}  // namespace
