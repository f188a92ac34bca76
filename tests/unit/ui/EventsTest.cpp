// Events of one window: objects taking part, timers, redisplay, accept-all, immediate mode, keys.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "Helpers.h"
#include "platform/ui/Keys.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::Control;
using uitest::EventLog;
using uitest::RunWindow;

// Controls count up from 1, while menus and their items have negative numbers. Number 0 is left
// out because the tests use it for the window itself and for "no control".
enum : Control {
  NamePrompt = 1, NameEntry, AgeEntry, AgreeCheck, OkButton, CancelButton, NotesText, FileMenu = -1, OpenItem = -2,
  SaveItem = -3, EditMenu = -4, CopyItem = -5,
};

// The fields behind the form's controls. The window reads and writes them in place, so a Form has
// to outlive the window opened on it. The check box keeps its state as the text "0" or "1".
struct Form {
  std::string name = "Ann";
  int age = 30;
  std::string agree = "0";
};

// The form shared by most of these tests. The order of the add calls matters: Tab and accept-all
// follow it, and a prompt's letter leads to the control added after it. Save is disabled itself
// and Copy only through its menu, which gives the shortcut test two different cases.
rt::WindowDecl FormDecl(Form& f) {
  return rt::window("Form", {0, 0, 160, 100})
      .add(rt::menu(FileMenu, "&File")
               .add(rt::item(OpenItem, "&Open").key(rt::CtrlKey | rt::KeyOf('O')))
               .add(rt::item(SaveItem, "&Save").key(rt::CtrlKey | rt::KeyOf('S')).disable()))
      .add(rt::menu(EditMenu, "&Edit").disable().add(rt::item(CopyItem, "&Copy").key(rt::CtrlKey | rt::KeyOf('C'))))
      .add(rt::prompt(NamePrompt, "&Name:", {4, 4}))
      .add(rt::entry(NameEntry, "@s20", {40, 4, 60, 10}).use(rt::Use(f.name)))
      .add(rt::entry(AgeEntry, "@n3", {40, 18, 30, 10}).use(rt::Use(f.age)))
      .add(rt::check(AgreeCheck, "&Agree", {40, 32, 60, 10}).use(rt::Use(f.agree)))
      .add(rt::text(NotesText, {40, 46, 100, 20}))
      .add(rt::button(OkButton, "&OK", {40, 80, 40, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {90, 80, 40, 14}));
}

// Consumes every user event; counts what it saw.
class Swallower : public rt::WindowHandler {
 public:
  // Besides user events it also consumes the window's opening. Everything else gets the benign
  // level and goes on to the Accept loop.
  int TakeEvent(rt::Window& w) override {
    ++seen;
    return w.Event() >= rt::EventUser || w.Event() == rt::EventOpenWindow ? rt::LevelNotify : rt::LevelBenign;
  }
  int seen = 0;
};

TEST(Handlers, RunFirstAndLevelNotifyConsumesTheEvent) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  Swallower swallower;
  int t = ui.Start([&] {
    // The window is opened by hand because the handler must be added between Open and the first
    // Accept, or it would miss the opening event.
    auto w = rt::Window::Open(FormDecl(f));
    w->AddHandler(&swallower);
    while (w->Accept()) {
      log.Add(w->Event(), w->Field());
      if (w->Event() == rt::EventCloseWindow) w->Close();
    }
  });
  // A consumed opening still opens the window: the focus and the window's focus follow.
  EXPECT_EQ(log.Count(rt::EventOpenWindow, 0), 0);
  EXPECT_EQ(log.Count(rt::EventSelected, NameEntry), 1);
  EXPECT_EQ(ui.ActiveWindow(t).FocusControl(), NameEntry);
  log.Clear();
  // Of the two posted events the first stops at the handler, while the second passes through it
  // and reaches the loop's log.
  rt::Post(rt::EventUser, 0, t);
  rt::Post(rt::EventAccepted, OkButton, t);
  ui.Settle();
  EXPECT_EQ(log.Count(rt::EventUser, 0), 0);
  EXPECT_EQ(log.Count(rt::EventAccepted, OkButton), 1);
  // The opening and the user event make at least two; the handler also counts the events it lets
  // through, so no exact number is asked for.
  EXPECT_GE(swallower.seen, 2);
  ui.ActiveWindow(t).Close();
}

// Counts the user's inputs it hears of.
class InputCounter : public rt::WindowHandler {
 public:
  // Lets every event pass, so that counting does not change how the window behaves.
  int TakeEvent(rt::Window&) override { return rt::LevelBenign; }
  void TookInput(rt::Window&) override { ++inputs; }
  // Written on the window's thread and read by the test's thread, hence atomic.
  std::atomic<int> inputs{0};
};

TEST(Handlers, HearOfEveryInputOfTheUserButNotOfPostedEvents) {
  rt::test::UiDriver ui;
  Form f;
  InputCounter counter;
  int t = ui.Start([&] {
    auto w = rt::Window::Open(FormDecl(f));
    w->AddHandler(&counter);
    while (w->Accept()) {
      // Stands for a program that reports an input by itself, where no event of the model carries
      // it.
      if (w->Event() == rt::EventUser) w->InputNoted();
      if (w->Event() == rt::EventCloseWindow) w->Close();
    }
  });
  auto w = ui.ActiveWindow(t);
  EXPECT_EQ(counter.inputs, 0) << "opening is no input";
  rt::Post(rt::EventAccepted, OkButton, t);
  rt::Post(rt::EventNewSelection, NameEntry, t);
  ui.Settle();
  EXPECT_EQ(counter.inputs, 0) << "posted events are no input";
  // One entry for each kind of input: a key, a focus change, typing, a press and a window move.
  // Each returns whether the driver could carry it out.
  const std::function<bool()> inputs[] = {
      [&] { return w.Key(rt::TabKey); },      [&] { return w.Focus(AgeEntry); },
      [&] { return w.Type(NameEntry, "Bo"); }, [&] { return w.Press(AgreeCheck); },
      [&] { return w.Move(5, 5); },
  };
  int before = 0;
  for (const auto& input : inputs) {
    EXPECT_TRUE(input());
    // Only growth is asked for, not by how much, and the count is carried forward so that each
    // input has to add to it.
    EXPECT_GT(counter.inputs, before);
    before = counter.inputs;
  }
  // What the model has no event for (a scroll bar, the wheel) is heard of all the same.
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  // Exactly one more: the posted event adds nothing by itself, so the increase comes from
  // InputNoted.
  EXPECT_EQ(counter.inputs, before + 1);
  w.Close();
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

TEST(Timer, TicksEveryIntervalOnTheRuntimesClockAndCanBeChanged) {
  rt::test::UiDriver ui;
  EventLog log;
  int t = ui.Start([&] {
    // The interval is given in hundredths of a second, while the clock is advanced in
    // milliseconds. 100 therefore means 1000 ms: nothing after 999, a tick after one more.
    RunWindow(rt::window("Timer", {0, 0, 50, 50}).timer(100), &log, [](rt::Window& w) {
      // An interval of 0 switches the timer off, so the 3000 ms advanced after this event bring no
      // further tick.
      if (w.Event() == rt::EventUser) w.Set(0, rt::Prop::Timer, 0);
    });
  });
  auto count = [&] { return log.Count(rt::EventTimer, 0); };
  EXPECT_EQ(count(), 0);
  ui.Advance(999);
  EXPECT_EQ(count(), 0);
  ui.Advance(1);
  EXPECT_EQ(count(), 1);
  ui.Advance(5000);  // a long gap gives one tick, not five
  EXPECT_EQ(count(), 2);
  // The next tick is counted from the late one, not from the missed ones: one more interval gives
  // one more tick.
  ui.Advance(1000);
  EXPECT_EQ(count(), 3);
  rt::Post(rt::EventUser, 0, t);
  ui.Advance(3000);
  EXPECT_EQ(count(), 3);
  ui.ActiveWindow(t).Close();
}

// A window whose timer work takes longer than its interval (a record processor's slices) has its
// next tick due at once; the backend still gets its turn before each tick, so that the window is
// drawn and its buttons (Cancel) can be clicked while the work goes on.
class TurnCountingBackend : public rt::HeadlessBackend {
 public:
  // Counts the turn and then waits as the base class does; without that call the window thread
  // would not get the headless backend's wait.
  void WaitForWork(int thread, int milliseconds) override {
    ++turns;
    HeadlessBackend::WaitForWork(thread, milliseconds);
  }
  std::atomic<int> turns{0};
};

TEST(Timer, WorkLongerThanTheIntervalStillGivesTheBackendATurnBeforeEachTick) {
  rt::test::UiDriver ui;
  TurnCountingBackend backend;
  // Installed before the window thread starts, so that its waits are counted from the beginning.
  rt::UseBackend(&backend);
  std::atomic<int> ticks{0};
  // Indexed by the tick's number from 1 to 5; slot 0 stays unused.
  std::atomic<int> turnsAtTicks[6] = {};
  int t = ui.Start([&] {
    RunWindow(rt::window("Busy", {0, 0, 50, 50}).timer(1), nullptr, [&](rt::Window& w) {
      if (w.Event() != rt::EventTimer) return;
      const int n = ++ticks;
      // Notes how many turns the backend had had when this tick arrived. The index is held at 5,
      // so a surplus tick cannot write past the array.
      turnsAtTicks[n < 6 ? n : 5] = backend.turns.load();
      // 40 ms is four times the 10 ms interval, so the next tick is overdue when the handler
      // returns. The fifth tick no longer moves the clock, which ends the chain.
      if (n < 5) ui.Clock().Advance(40);  // this tick's work took 40 ms: the next one is due
    });
  });
  // These 10 ms bring only the first tick; the handler's own advances bring the other four.
  ui.Advance(10);
  EXPECT_EQ(ticks.load(), 5);
  // The turn count must have grown between any two neighbouring ticks; equal numbers would mean
  // that an overdue tick ran without a wait in between.
  for (int n = 2; n <= 5; ++n)
    EXPECT_GT(turnsAtTicks[n].load(), turnsAtTicks[n - 1].load()) << "no turn for the backend before tick " << n;
  ui.ActiveWindow(t).Close();
  // The window thread must be gone before the backend is taken out, because the backend is a local
  // object that is destroyed at the end of this test.
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  rt::UseBackend(nullptr);
}

TEST(Redisplay, AfterEachEventTheWindowShowsChangedFieldsUnlessSwitchedOff) {
  rt::test::UiDriver ui;
  Form f;
  int t = ui.Start([&] {
    // Each posted number does one step, so that its effect on the screen can be seen alone.
    RunWindow(FormDecl(f), nullptr, [&](rt::Window& w) {
      if (w.Event() == rt::EventUser) f.name = "Bob";
      if (w.Event() == rt::EventUser + 1) w.Set(0, rt::Prop::AutoDisplay, 0);
      if (w.Event() == rt::EventUser + 2) f.name = "Cid";
      if (w.Event() == rt::EventUser + 3) w.Display();
      if (w.Event() == rt::EventUser + 4) w.Set(NameEntry, rt::Prop::UseValue, "Dee");
    });
  });
  auto w = ui.ActiveWindow(t);
  EXPECT_EQ(w.Text(NameEntry), "Ann");
  EXPECT_EQ(w.Text(AgeEntry), "30");
  // The shown name goes Bob, Bob, Bob, Cid, Dee. The third event changes the field to Cid, but
  // with automatic display off the screen keeps Bob until the fourth calls Display.
  for (int e = 0; e < 5; ++e) {
    rt::Post(rt::EventUser + e, 0, t);
    ui.Settle();
    const char* expected[] = {"Bob", "Bob", "Bob", "Cid", "Dee"};
    EXPECT_EQ(w.Text(NameEntry), expected[e]) << "after event " << e;
  }
  // Setting UseValue wrote through to the bound field and to the screen, although automatic
  // display was still off.
  EXPECT_EQ(f.name, "Dee");
  w.Close();
}

TEST(Entry, TypedTextReachesTheFieldWhenAcceptedAndShowsThroughThePicture) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  int t = ui.Start([&] { RunWindow(FormDecl(f), &log); });
  auto w = ui.ActiveWindow(t);
  log.Clear();
  // The text is taken as the number 42 and shown again through the picture, which drops the
  // leading zero.
  EXPECT_TRUE(w.Type(AgeEntry, "042"));
  EXPECT_EQ(f.age, 42);
  EXPECT_EQ(w.Text(AgeEntry), "42");
  EXPECT_EQ(log.Count(rt::EventAccepted, AgeEntry), 1);
  // A text longer than the picture is cut at the picture's width.
  EXPECT_TRUE(w.Type(NameEntry, std::string(25, 'x')));
  EXPECT_EQ(f.name, std::string(20, 'x'));
  EXPECT_EQ(w.Text(NameEntry), std::string(20, 'x'));
  w.Close();
}

TEST(AcceptAll, AcceptsEveryInputControlInOrderThenCompletes) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  int t = ui.Start([&] {
    RunWindow(FormDecl(f), &log, [](rt::Window& w) {
      // The pass starts from the button's own accepted event, so the button comes first in the
      // log.
      if (w.Event() == rt::EventAccepted && w.Field() == OkButton) w.AcceptAll();
    });
  });
  auto w = ui.ActiveWindow(t);
  log.Clear();
  EXPECT_TRUE(w.Press(OkButton));
  std::vector<Control> accepted = log.Of(rt::EventAccepted);
  // After the button come the input controls in the order of the declaration. The text without a
  // bound field takes part, the Cancel button does not.
  EXPECT_EQ(accepted, (std::vector<Control>{OkButton, NameEntry, AgeEntry, AgreeCheck, NotesText}));
  EXPECT_EQ(log.Count(rt::EventCompleted, 0), 1);
  // The mode switches itself off at the end of the pass.
  EXPECT_FALSE(w.Get(0, rt::Prop::AcceptAll).IsTrue());
  w.Close();
}

TEST(AcceptAll, AHandlerThatSelectsAControlEndsThePass) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  int t = ui.Start([&] {
    RunWindow(FormDecl(f), &log, [](rt::Window& w) {
      if (w.Event() == rt::EventAccepted && w.Field() == OkButton) w.AcceptAll();
      // The check for a running pass limits this to accept-all; an ordinary acceptance of the age
      // entry would not move the focus.
      if (w.Event() == rt::EventAccepted && w.Field() == AgeEntry && w.AcceptingAll()) w.Select(NameEntry);
    });
  });
  auto w = ui.ActiveWindow(t);
  // The focus starts away from the name entry, so finding it there at the end proves that the
  // selection took effect.
  w.Focus(AgreeCheck);
  log.Clear();
  EXPECT_TRUE(w.Press(OkButton));
  // The check box and the notes come after the age entry and are never reached, and so the
  // completed event does not come either.
  EXPECT_EQ(log.Of(rt::EventAccepted), (std::vector<Control>{OkButton, NameEntry, AgeEntry}));
  EXPECT_EQ(log.Count(rt::EventCompleted, 0), 0);
  EXPECT_EQ(w.FocusControl(), NameEntry);
  w.Close();
}

TEST(Immediate, AnEntryInImmediateModeReportsEveryKeystroke) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  int t = ui.Start([&] {
    RunWindow(FormDecl(f), &log, [](rt::Window& w) {
      // Immediate mode is switched on while the window runs, not in the declaration.
      if (w.Event() == rt::EventOpenWindow) w.Set(NameEntry, rt::Prop::Immediate, 1);
      if (w.Event() == rt::EventUser) {  // select the second and third characters
        w.Set(NameEntry, rt::Prop::SelStart, 2);
        w.Set(NameEntry, rt::Prop::SelEnd, 3);
      }
    });
  });
  auto w = ui.ActiveWindow(t);
  w.Type(NameEntry, "");
  log.Clear();
  EXPECT_TRUE(w.TypeKeys(NameEntry, "abc"));
  EXPECT_EQ(log.Count(rt::EventNewSelection, NameEntry), 3);
  EXPECT_EQ(w.Text(NameEntry), "abc");
  EXPECT_EQ(f.name, "");  // not taken until accepted
  // The caret is a position counted from 1, so behind three characters it stands at 4.
  EXPECT_EQ(w.Get(NameEntry, rt::Prop::SelStart).ToInteger(), 4);
  // Left moves the caret without a change; a character then goes in before the caret.
  log.Clear();
  // The caret goes from 4 to 3, so the next character lands between b and c. Only that character
  // is reported as a new selection, not the move.
  w.Key(rt::LeftKey);
  w.Key(rt::KeyOf('X') | rt::ShiftKey, U'X');
  EXPECT_EQ(w.Text(NameEntry), "abXc");
  EXPECT_EQ(log.Count(rt::EventNewSelection, NameEntry), 1);
  // A selection is typed over.
  rt::Post(rt::EventUser, 0, t);
  // Characters 2 to 3 of "abXc" are "bX"; the typed Z replaces both, and the caret ends up behind
  // it.
  w.Key(rt::KeyOf('Z') | rt::ShiftKey, U'Z');
  EXPECT_EQ(w.Text(NameEntry), "aZc");
  // With nothing selected, backspace removes the character before the caret, here the Z.
  w.Key(rt::BSKey);
  EXPECT_EQ(w.Text(NameEntry), "ac");
  // Leaving the entry accepts it, and only then does the bound field get the edited text.
  w.Key(rt::TabKey);
  EXPECT_EQ(f.name, "ac");
  w.Close();
}

TEST(Keys, KeyCodesCarryTheModifiersAndTheLastKeyIsKept) {
  rt::test::UiDriver ui;
  Form f;
  std::vector<std::tuple<int, int, int>> seen;
  std::mutex m;
  int t = ui.Start([&] {
    RunWindow(FormDecl(f), nullptr, [&](rt::Window& w) {
      if (w.Event() == rt::EventOpenWindow) {
        // F5 is alerted for the whole window, the Ctrl+Alt+Q below for one control only.
        w.Alert(rt::F5Key);
        w.Alert(NameEntry, rt::CtrlKey | rt::AltKey | rt::KeyOf('Q'));
      }
      if (w.Event() == rt::EventAlertKey) {
        std::lock_guard lock(m);
        seen.emplace_back(rt::KeyCode(), rt::KeyState(), w.Field());
      }
    });
  });
  auto w = ui.ActiveWindow(t);
  w.Focus(NameEntry);
  EXPECT_TRUE(w.Key(rt::F5Key));
  EXPECT_TRUE(w.Key(rt::CtrlKey | rt::AltKey | rt::KeyOf('Q')));
  w.Focus(AgeEntry);
  w.Key(rt::CtrlKey | rt::AltKey | rt::KeyOf('Q'));  // alerted only on the name entry
  w.Key(rt::ShiftKey | rt::F5Key);                    // not the same key as F5
  // Four keys are pressed but only two may be reported; the size is checked before the elements
  // are read.
  ASSERT_EQ(seen.size(), 2u);
  // A key alerted on the window still reports the control with the focus as its field.
  EXPECT_EQ(seen[0], std::make_tuple(0x74, 0, Control{NameEntry}));
  // The key code holds the modifiers as added bits next to the letter's 0x51, while the key state
  // reports them separately.
  EXPECT_EQ(seen[1], std::make_tuple(0x200 | 0x400 | 0x51, rt::CtrlDown | rt::AltDown, Control{NameEntry}));
  w.Close();
}

TEST(Keys, PreAlertComesFirstAndClearingTheKeyCodeDropsTheKey) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  int t = ui.Start([&] {
    RunWindow(FormDecl(f), &log, [](rt::Window& w) {
      if (w.Event() == rt::EventOpenWindow) {
        w.Alert(NameEntry, rt::MouseRight);
        w.Alert(NameEntry, rt::F2Key);
      }
      // With the code cleared during the pre-alert, the alert event does not follow. The right
      // mouse button is handled like any other key here.
      if (w.Event() == rt::EventPreAlertKey && rt::KeyCode() == rt::MouseRight) rt::SetKeyCode(0);
    });
  });
  auto w = ui.ActiveWindow(t);
  w.Focus(NameEntry);
  log.Clear();
  w.Key(rt::MouseRight);
  w.Key(rt::F2Key);
  auto all = log.All();
  // The dropped mouse button leaves one event and F2 leaves two, which makes three.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].first, rt::EventPreAlertKey);
  EXPECT_EQ(all[1].first, rt::EventPreAlertKey);
  EXPECT_EQ(all[2].first, rt::EventAlertKey);
  w.Close();
}

TEST(Keys, ShortcutsOfDisabledItemsAndMenusDoNothing) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  int t = ui.Start([&] { RunWindow(FormDecl(f), &log); });
  auto w = ui.ActiveWindow(t);
  log.Clear();
  // The letter O occurs twice: with Ctrl it is the Open item's shortcut, with Alt it is the marked
  // letter of the OK button.
  struct Case {
    int key;
    Control accepted;  // 0: nothing
  } cases[] = {
      {rt::CtrlKey | rt::KeyOf('O'), OpenItem},
      {rt::CtrlKey | rt::KeyOf('S'), 0},  // the item is disabled
      {rt::CtrlKey | rt::KeyOf('C'), 0},  // its menu is disabled
      {rt::AltKey | rt::KeyOf('O'), OkButton},
      {rt::AltKey | rt::KeyOf('A'), AgreeCheck},
  };
  for (const Case& c : cases) {
    // Each row must see only its own acceptances.
    log.Clear();
    w.Key(c.key);
    std::vector<Control> expected;
    if (c.accepted) expected.push_back(c.accepted);
    EXPECT_EQ(log.Of(rt::EventAccepted), expected) << "key " << c.key;
  }
  // The Alt+A row pressed the check box once, which turned the field from "0" to "1".
  EXPECT_EQ(f.agree, "1");
  // The item itself was never disabled, but it counts as disabled because its menu is.
  EXPECT_FALSE(w.Enabled(CopyItem));
  EXPECT_FALSE(w.Press(SaveItem));
  // Alt and a prompt's letter selects the control after the prompt.
  w.Focus(AgeEntry);
  // A prompt cannot hold the focus, so its letter goes to the entry that follows it in the
  // declaration.
  w.Key(rt::AltKey | rt::KeyOf('N'));
  EXPECT_EQ(w.FocusControl(), NameEntry);
  w.Close();
}

TEST(Keys, TabAcceptsAndMovesEnterPressesTheDefaultButtonEscCloses) {
  rt::test::UiDriver ui;
  Form f;
  EventLog log;
  int t = ui.Start([&] { RunWindow(FormDecl(f), &log); });
  auto w = ui.ActiveWindow(t);
  w.Focus(NameEntry);
  log.Clear();
  w.Key(rt::TabKey);
  EXPECT_EQ(w.FocusControl(), AgeEntry);
  w.Key(rt::ShiftKey | rt::TabKey);
  EXPECT_EQ(w.FocusControl(), NameEntry);
  // Each move accepts the control being left: Tab the name entry, Shift+Tab the age entry.
  EXPECT_EQ(log.Of(rt::EventAccepted), (std::vector<Control>{NameEntry, AgeEntry}));
  log.Clear();
  w.Key(rt::EnterKey);
  // Enter accepts the entry with the focus before it presses the default button, so the button's
  // handler finds the field up to date.
  EXPECT_EQ(log.Of(rt::EventAccepted), (std::vector<Control>{NameEntry, OkButton}));
  // Enter in a multi-line text starts a new line.
  w.Type(NotesText, "one");
  w.Key(rt::EnterKey);
  w.TypeKeys(NotesText, "two");
  EXPECT_EQ(w.Text(NotesText), "one\r\ntwo");
  // Escape alone closes the window, so no Close is needed before waiting for the thread.
  w.Key(rt::EscKey);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

// Entries reached from the keyboard, or by the opening of the window, have their text selected, so
// that typing replaces it; Ctrl+Tab
// and Ctrl+Shift+Tab step the pages of a sheet (never a wizard's) and focus the page's first control.
enum : Control { Pages = 20, FirstTab, CityPrompt, CityEntry, SecondTab, ZipEntry, HiddenTab, HiddenEntry, ThirdTab,
                 NoteEntry, Steps, StepOne, StepEntry, StepTwo, StepOther, CloseButton };

TEST(Keys, KeyboardFocusSelectsTheWholeEntryAndCtrlTabStepsThePages) {
  rt::test::UiDriver ui;
  std::string city = "Paris", zip = "75001", note = "n", step = "s", other = "o";
  // Two sheets side by side: the first has four pages, the third of them hidden, and the second is
  // a wizard. The Close button comes last, so one Tab from it wraps round to the first entry.
  auto decl = rt::window("Paged", {0, 0, 200, 120})
                  .add(rt::sheet(Pages, {4, 4, 190, 80})
                           .add(rt::tab(FirstTab, "First")
                                    .add(rt::prompt(CityPrompt, "&City:", {10, 20}))
                                    .add(rt::entry(CityEntry, "@s20", {50, 20, 60, 10}).use(rt::Use(city))))
                           .add(rt::tab(SecondTab, "Second").add(rt::entry(ZipEntry, "@s10", {50, 20, 60, 10}).use(rt::Use(zip))))
                           .add(rt::tab(HiddenTab, "Hidden").hide().add(rt::entry(HiddenEntry, "@s10", {50, 20, 60, 10})))
                           .add(rt::tab(ThirdTab, "Third").add(rt::entry(NoteEntry, "@s10", {50, 20, 60, 10}).use(rt::Use(note)))))
                  .add(rt::sheet(Steps, {4, 86, 100, 20})
                           .wizard()
                           .add(rt::tab(StepOne, "One").add(rt::entry(StepEntry, "@s10", {10, 90, 40, 10}).use(rt::Use(step))))
                           .add(rt::tab(StepTwo, "Two").add(rt::entry(StepOther, "@s10", {10, 90, 40, 10}).use(rt::Use(other)))))
                  .add(rt::button(CloseButton, "Close", {150, 100, 40, 14}));
  int t = ui.Start([&] { RunWindow(decl, nullptr); });
  auto w = ui.ActiveWindow(t);
  ASSERT_TRUE(w.Exists());
  // The window opens on its first entry with the text selected, as a dialog does.
  ASSERT_EQ(w.FocusControl(), CityEntry);
  EXPECT_EQ(w.Get(CityEntry, rt::Prop::SelStart).ToInteger(), 1);
  // The end position is included, so for the five letters of "Paris" it is 5.
  EXPECT_EQ(w.Get(CityEntry, rt::Prop::SelEnd).ToInteger(), 5);
  ASSERT_TRUE(w.Focus(CloseButton));
  // Tab round to the first page's entry: its whole text is selected, what is typed replaces it.
  ASSERT_TRUE(w.Key(rt::TabKey));
  ASSERT_EQ(w.FocusControl(), CityEntry);
  EXPECT_EQ(w.Get(CityEntry, rt::Prop::SelStart).ToInteger(), 1);
  EXPECT_EQ(w.Get(CityEntry, rt::Prop::SelEnd).ToInteger(), 5);
  // The keys go in without clearing the entry first; the result is "Rome" alone because the
  // selected text is replaced.
  ASSERT_TRUE(w.TypeKeys(CityEntry, "Rome"));
  EXPECT_EQ(w.Text(CityEntry), "Rome");
  // Alt and the prompt's letter selects it too.
  ASSERT_TRUE(w.Focus(CloseButton));
  ASSERT_TRUE(w.Key(rt::AltKey | rt::KeyOf('C')));
  ASSERT_EQ(w.FocusControl(), CityEntry);
  // The entry now holds "Rome", so the whole text ends at 4.
  EXPECT_EQ(w.Get(CityEntry, rt::Prop::SelEnd).ToInteger(), 4);
  ASSERT_TRUE(w.Key(rt::TabKey));  // the wizard's entry, then back
  // Brings the focus back to the first page, which is where the table of steps below has to start.
  ASSERT_TRUE(w.Key(rt::ShiftKey | rt::TabKey));
  ASSERT_EQ(w.FocusControl(), CityEntry);
  struct Step {
    const char* name;
    int code;
    int page;       // of the sheet with headers
    Control focus;  // the control with the focus afterwards
  };
  // Page numbers count the hidden page too, so the last page is 4 although only three can be seen.
  const Step steps[] = {
      {"Ctrl+Tab shows the next page and focuses its first control", rt::CtrlKey | rt::TabKey, 2, ZipEntry},
      {"a hidden page is passed over", rt::CtrlKey | rt::TabKey, 4, NoteEntry},
      {"after the last page comes the first", rt::CtrlKey | rt::TabKey, 1, CityEntry},
      {"Ctrl+Shift+Tab goes back, round to the last", rt::CtrlKey | rt::ShiftKey | rt::TabKey, 4, NoteEntry},
      {"and back again", rt::CtrlKey | rt::ShiftKey | rt::TabKey, 2, ZipEntry},
  };
  // Each step starts where the one before it ended, so the order of the rows matters: from page 1
  // to 2, 4, 1, 4 and 2.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(w.Key(s.code));
    EXPECT_EQ(w.Choice(Pages), s.page);
    EXPECT_EQ(w.FocusControl(), s.focus);
    // A selection end equal to the text's length shows that the page change selected the whole
    // entry, as other keyboard moves do.
    EXPECT_EQ(w.Get(s.focus, rt::Prop::SelEnd).ToInteger(), static_cast<int>(w.Text(s.focus).size()));
  }
  // From inside a wizard's page, Ctrl+Tab steps nothing: only the program steps a wizard.
  ASSERT_TRUE(w.Focus(StepEntry));
  // The key's result is not checked; what counts is that the wizard stays on its first page and
  // the focus stays in its entry.
  w.Key(rt::CtrlKey | rt::TabKey);
  EXPECT_EQ(w.Choice(Steps), 1);
  EXPECT_EQ(w.FocusControl(), StepEntry);
  w.Close();
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

}  // namespace
