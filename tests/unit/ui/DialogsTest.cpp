// Message boxes, file and colour dialogs, the clipboard, help, programs and the busy cursor.
#include <gtest/gtest.h>

#include <mutex>

#include "Helpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "tests/support/UiDriver.h"

namespace {

// Runs without a window thread, so Message answers itself; each row checks both the answer taken
// and what the backend was told to show.
TEST(Message, BarsStartNewLinesAndTheDefaultIsOneOfTheButtons) {
  rt::test::UiDriver ui;
  struct Case {
    int buttons, defaultButton, expectedDefault;
  } cases[] = {
      {rt::ButtonOk, 0, rt::ButtonOk},
      {rt::ButtonYes | rt::ButtonNo, rt::ButtonNo, rt::ButtonNo},
      {rt::ButtonYes | rt::ButtonNo, rt::ButtonCancel, rt::ButtonYes},  // not offered: the first
      {rt::ButtonRetry | rt::ButtonCancel, 0, rt::ButtonRetry},
      {0, 0, rt::ButtonOk},                                             // no buttons: OK
      {rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonNo | rt::ButtonCancel, rt::ButtonYes},
  };
  // The requested default counts only when it is exactly one offered button. In the last row No
  // and Cancel are both offered, but their combination is no single button, so the answer falls
  // back to the first, Yes.
  for (const Case& c : cases) {
    // Clears what the backend recorded for the previous row; the count of one box below holds for
    // each row only because of this.
    ui.Backend().Reset();
    // On the test's own thread nobody could answer: the default is taken at once.
    EXPECT_EQ(rt::Message("a|b", "Caption", rt::MessageIcon::Question, c.buttons, c.defaultButton), c.expectedDefault);
    auto shown = ui.Messages();
    // Stops the test here if no box was recorded, since the lines below index the first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "a\nb");
    EXPECT_EQ(shown[0].caption, "Caption");
    EXPECT_EQ(shown[0].icon, rt::MessageIcon::Question);
  }
}

// Message is called on the window's thread and blocks there, while the test's thread looks at the
// box and answers it.
TEST(Message, OnAWindowsThreadItWaitsForTheAnswer) {
  rt::test::UiDriver ui;
  std::vector<int> answers;
  int t = ui.Start([&] {
    uitest::RunWindow(rt::window("W", {0, 0, 50, 50}), nullptr, [&](rt::Window& w) {
      if (w.Event() == rt::EventUser)
        answers.push_back(rt::Message("Retry?", "Cannot Send", rt::MessageIcon::Exclamation,
                                      rt::ButtonRetry | rt::ButtonCancel, rt::ButtonCancel));
    });
  });
  rt::Post(rt::EventUser, 0, t);
  // The box exists only once the window thread has handled the posted event, so the test settles
  // before it asks for the pending message.
  ui.Settle();
  auto pending = ui.PendingMessage(t);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->caption, "Cannot Send");
  EXPECT_EQ(pending->defaultButton, rt::ButtonCancel);
  // The handler pushes its answer after Message returns, so an empty vector shows that the thread
  // is still waiting in the box.
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(ui.Answer(rt::ButtonRetry));
  EXPECT_FALSE(ui.Answer(rt::ButtonRetry));  // nothing waits any more
  // A scripted answer is taken as soon as the box shows.
  ui.ScriptAnswer(rt::ButtonCancel);
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  // Retry came from the direct answer and Cancel from the scripted one, in the order of the two
  // posted events.
  EXPECT_EQ(answers, (std::vector<int>{rt::ButtonRetry, rt::ButtonCancel}));
  ui.ActiveWindow(t).Close();
}

TEST(Withdraw, EndsTheThreadsBoxAsDeclinedAndShowsNothingMoreUntilTheThreadEnds) {
  rt::test::UiDriver ui;
  std::mutex m;
  std::vector<int> answers;
  // Each box is asked with Yes as default, even those that do not offer it, so the results show
  // that declining ignores the default.
  const int boxes[] = {
      rt::ButtonYes | rt::ButtonNo,                    // No, whatever the default
      rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel,  // Cancel
      rt::ButtonAbort | rt::ButtonRetry | rt::ButtonIgnore,
      rt::ButtonOk,
  };
  int t = ui.Start([&] {
    uitest::RunWindow(rt::window("W", {0, 0, 50, 50}), nullptr, [&](rt::Window& w) {
      if (w.Event() != rt::EventUser) return;
      // All the boxes belong to one event. The first blocks until the withdrawal ends it with No;
      // the other three return their declined answers without being shown.
      for (int buttons : boxes) {
        const int answer = rt::Message("Delete it?", "Confirm", rt::MessageIcon::Question, buttons, rt::ButtonYes);
        // The lock is taken after Message has returned, so it is never held while a box waits for
        // the other thread.
        std::lock_guard lock(m);
        answers.push_back(answer);
      }
      std::string path;
      int colour = 0;
      const bool file = rt::FileDialog(rt::FileDialogRequest{}, path);
      const bool color = rt::ColorDialog("Colour", colour);
      const int item = rt::PopupAtCursor({rt::PopupItem{"&Delete"}});
      std::lock_guard lock(m);
      // One number sums up the last three calls: 0 when the file dialog, the colour dialog and the
      // popup were all declined, -1 when any of them reported a choice.
      answers.push_back(file || color || item != 0 ? -1 : 0);
    });
  });
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  // The first box has to be up before the withdrawal; otherwise it would not be shown either, and
  // the count of one shown message below would fail.
  ASSERT_TRUE(ui.PendingMessage(t).has_value());
  EXPECT_FALSE(rt::Withdrawn(t));
  EXPECT_TRUE(rt::Withdraw(t));
  ui.Settle();
  EXPECT_TRUE(rt::Withdrawn(t));
  EXPECT_TRUE(ui.Pending().empty());
  {
    std::lock_guard lock(m);
    EXPECT_EQ(answers, (std::vector<int>{rt::ButtonNo, rt::ButtonCancel, rt::ButtonAbort, rt::ButtonOk, 0}));
  }
  // The first box was shown before the withdrawal; nothing after it.
  EXPECT_EQ(ui.Messages().size(), 1u);

  // The withdrawal ended the boxes but not the window, which still runs its loop and has to be
  // closed before the thread can end.
  ASSERT_TRUE(rt::PostToEveryWindow(rt::EventCloseDown, t));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_FALSE(rt::Withdraw(t)) << "no thread runs with that number";
  // The number goes to the next thread without the mark.
  const int next = ui.Start([&] { uitest::RunWindow(rt::window("Next", {0, 0, 50, 50}), nullptr); });
  EXPECT_FALSE(rt::Withdrawn(next));
  ui.ActiveWindow(next).Close();
}

// Checks the rule on its own, without driver or thread. Cancel or No wins where offered; a box
// with a single button can only give that one, so Yes alone yields Yes.
TEST(Withdraw, TheDeclinedAnswerCommitsToLeast) {
  struct Case {
    int buttons, answer;
  } cases[] = {
      {rt::ButtonOk, rt::ButtonOk},
      {rt::ButtonOk | rt::ButtonCancel, rt::ButtonCancel},
      {rt::ButtonYes | rt::ButtonNo, rt::ButtonNo},
      {rt::ButtonRetry | rt::ButtonCancel, rt::ButtonCancel},
      {rt::ButtonAbort | rt::ButtonRetry | rt::ButtonIgnore, rt::ButtonAbort},
      {rt::ButtonYes, rt::ButtonYes},
      {0, rt::ButtonOk},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::DeclinedAnswer(c.buttons), c.answer) << c.buttons;
}

TEST(Dialogs, FileAndColourDialogsTakeTheDriversAnswers) {
  rt::test::UiDriver ui;
  std::vector<std::string> results;
  int t = ui.Start([&] {
    uitest::RunWindow(rt::window("W", {0, 0, 50, 50}), nullptr, [&](rt::Window& w) {
      if (w.Event() == rt::EventUser) {
        rt::FileDialogRequest r;
        r.title = "Select document";
        r.filters = {{"All Files", "*.*"}};
        // The starting text shows whether the dialog wrote to the path: after a cancel it must
        // still be there.
        std::string path = "unchanged";
        bool ok = rt::FileDialog(r, path);
        results.push_back(std::to_string(ok) + " " + path);
      }
      if (w.Event() == rt::EventUser + 1) {
        // The starting colour differs from the answer given later, so the result can only come
        // from the dialog.
        int colour = 0xA3A3A3;
        bool ok = rt::ColorDialog("Grid colour", colour);
        results.push_back(std::to_string(ok) + " " + std::to_string(colour));
      }
    });
  });
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  // Guards the indexing below: the dialog must be waiting before its request can be read.
  ASSERT_EQ(ui.Pending().size(), 1u);
  EXPECT_EQ(ui.Pending()[0].file.title, "Select document");
  EXPECT_EQ(ui.Pending()[0].file.filters.at(0).pattern, "*.*");
  ui.AnswerFile("C:\\docs\\a.txt");
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  ui.CancelFile();
  rt::Post(rt::EventUser + 1, 0, t);
  ui.Settle();
  ui.AnswerColor(0x0000FF);
  // Each result is the returned flag followed by the value, so the cancelled file dialog gives 0
  // with its path untouched, and the colour 0x0000FF reads as 255.
  EXPECT_EQ(results, (std::vector<std::string>{"1 C:\\docs\\a.txt", "0 unchanged", "1 255"}));
  ui.ActiveWindow(t).Close();
}

TEST(Services, ClipboardHelpProgramsAndTheBusyCursor) {
  rt::test::UiDriver ui;
  rt::SetClipboard("secret");
  EXPECT_EQ(rt::Clipboard(), "secret");
  // This name serves help calls that give no file. The second call below names its own file, and
  // the log shows that one instead.
  rt::SetHelpFile("Orvalis.hlp");
  rt::ShowHelp("BrowseOVPAS");
  rt::ShowHelp("WelcomeTo", "ORVALIS.HLP");
  rt::ShowHelpCommand(rt::HelpCommand::Search);
  auto help = ui.Backend().HelpLog();
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[0].file, "Orvalis.hlp");
  EXPECT_EQ(help[0].topic, "BrowseOVPAS");
  EXPECT_EQ(help[1].file, "ORVALIS.HLP");
  EXPECT_EQ(help[2].command, rt::HelpCommand::Search);
  EXPECT_TRUE(rt::RunProgram("QelBack.EXE Orvalis.TPS"));
  // From here on a program start reports failure, and the failed program must not appear in the
  // list of programs run.
  ui.Backend().SetRunProgramFails(true);
  EXPECT_FALSE(rt::RunProgram("missing.exe"));
  EXPECT_EQ(ui.Backend().ProgramsRun(), std::vector<std::string>{"QelBack.EXE Orvalis.TPS"});
  {
    // Busy cursors nest: the end of the inner scope leaves the cursor busy because the outer
    // object still lives, and only the end of the outer one clears it.
    rt::BusyCursor busy;
    {
      rt::BusyCursor nested;
      EXPECT_TRUE(ui.Backend().Busy());
    }
    EXPECT_TRUE(ui.Backend().Busy());
  }
  EXPECT_FALSE(ui.Backend().Busy());
  rt::Beep();
  EXPECT_EQ(ui.Backend().Beeps(), 1);
  rt::SetHelpFile("");
}

// The same steps are run on a password entry and on a plain one. The plain one proves that the
// selection and Ctrl+C work, so the unchanged clipboard in the first half is due to the password
// attribute.
TEST(Services, CopyingFromAPasswordEntryGivesNothingAway) {
  rt::test::UiDriver ui;
  std::string secret = "p4ss", name = "name";
  int t = ui.Start([&] {
    uitest::RunWindow(rt::window("W", {0, 0, 100, 50})
                          .add(rt::entry(1, "@s20", {0, 0, 50, 10}).use(rt::Use(secret)).password())
                          .add(rt::entry(2, "@s20", {0, 12, 50, 10}).use(rt::Use(name))),
                      nullptr, [](rt::Window& w) {
                        if (w.Event() == rt::EventUser) {  // select all of the focused entry
                          w.Set(w.Focus(), rt::Prop::SelStart, 1);
                          // Positions count from 1 and the end is included; both fields hold four
                          // characters, so 1 to 4 covers either text.
                          w.Set(w.Focus(), rt::Prop::SelEnd, 4);
                        }
                      });
  });
  auto w = ui.ActiveWindow(t);
  rt::SetClipboard("before");
  w.Focus(1);
  // The handler selects in whichever entry has the focus when it runs, so the focus is moved first
  // and the copy key comes last.
  rt::Post(rt::EventUser, 0, t);
  w.Key(rt::CtrlKey | 'C');
  EXPECT_EQ(rt::Clipboard(), "before");
  w.Focus(2);
  rt::Post(rt::EventUser, 0, t);
  w.Key(rt::CtrlKey | 'C');
  EXPECT_EQ(rt::Clipboard(), "name");
  w.Close();
}

}  // namespace
