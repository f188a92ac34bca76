// The class library: WindowController, FormController, ErrorReporter, IniStore, WindowResizer,
// PopupMenu and ToolbarRouter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Helpers.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/FormController.h"
#include "platform/classlib/IniStore.h"
#include "platform/classlib/PopupMenu.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/classlib/WindowController.h"
#include "platform/classlib/WindowResizer.h"
#include "platform/core/Errors.h"
#include "platform/ui/Keys.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::Control;
using rt::test::UiDriver;

// Drives windows, forms, message boxes, settings, resizing, menus and toolbar buttons on a
// headless driver and compares what they report. A window test runs its procedure on a thread of
// its own through `ui.Start`, types and presses from the test's thread, and reads results once
// that thread has settled or ended. The small form declared here is shared by several tests and
// bound straight to a `Record`, so typed text lands in the caller's variables. The control numbers
// count from 1 and show up as digits in the expected traces: 2 is NameEntry, 4 is OkButton, 6 is
// HelpButton.
enum : Control { NamePrompt = 1, NameEntry, NoteEntry, OkButton, CancelButton, HelpButton };

// FakeRecord copies this struct byte for byte in Snapshot and Restore, so its members have to hold
// their text in place. A member that owned memory elsewhere would be broken by the raw copy.
struct Record {
  rt::String<20> Name;
  rt::String<20> Note;
};
// The layout is built on the first call and lives for the process, so handing out a reference is
// fine. Fields are counted from 1 in this order, which is why the history test names Note as field
// 2.
const rt::RecordLayout& RecordLayoutOf() {
  static const rt::RecordLayout l("REC", {RT_FIELD(Record, Name), RT_FIELD(Record, Note)}, sizeof(Record));
  return l;
}

// The entries are bound to the fields of `r` itself, not to copies, so `r` has to outlive each
// window made from the declaration.
rt::WindowDecl FormDecl(Record& r) {
  return rt::window("Record", {0, 0, 160, 80})
      .add(rt::prompt(NamePrompt, "&Name:", {4, 4}))
      .add(rt::entry(NameEntry, "@s20", {40, 4, 80, 10}).use(rt::Use(r.Name)))
      .add(rt::entry(NoteEntry, "@s20", {40, 18, 80, 10}).use(rt::Use(r.Note)))
      .add(rt::button(OkButton, "&OK", {20, 60, 40, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {64, 60, 40, 14}))
      .add(rt::button(HelpButton, "&Help", {108, 60, 40, 14}));
}

// ---- WindowController ----

class TracingController : public rt::WindowController {
 public:
  TracingController(rt::WindowDecl d, int initResult) : WindowController(std::move(d)), initResult_(initResult) {}
  std::vector<std::string> calls;
  std::mutex m;
  // The operations are noted on the window's thread while the object belongs to the test's thread,
  // so each append takes the lock. The overrides call this before the base class, so an operation
  // is listed ahead of whatever it sets off.
  void Note(std::string s) {
    std::lock_guard lock(m);
    calls.push_back(std::move(s));
  }
  int Init() override {
    Note("Init");
    // Leaving here, before OpenWindow, is what keeps the window from opening at all when a test
    // asks for a failing Init.
    if (initResult_ != 0) return initResult_;
    SetOkControl(OkButton);
    SetCancelControl(CancelButton);
    OpenWindow();
    return WindowController::Init();
  }
  void Open() override {
    Note("Open");
    WindowController::Open();
  }
  int Kill() override {
    Note("Kill");
    return WindowController::Kill();
  }
  int OnAccepted() override {
    Note("OnAccepted " + std::to_string(Field()));
    return WindowController::OnAccepted();
  }
  int OnSelected() override {
    Note("OnSelected " + std::to_string(Field()));
    return WindowController::OnSelected();
  }
  int OnCompleted() override {
    Note("OnCompleted");
    return WindowController::OnCompleted();
  }
  int OnWindowEvent() override {
    // Other window events are passed on without a note, so the exact comparison of the trace does
    // not depend on how many of them a run produces.
    if (Event() == rt::EventUser) Note("OnWindowEvent user");
    return WindowController::OnWindowEvent();
  }

 private:
  int initResult_;
};

TEST(WindowController, RunsInitAskKillAndDispatchesEachEventToItsOperation) {
  UiDriver ui;
  Record r;
  TracingController c(FormDecl(r), 0);
  int response = 0;
  // The thread works on `c`, `r` and `response` by reference. Waiting for it to end both keeps
  // them alive long enough and makes the results ready to read.
  int t = ui.Start([&] { response = c.Run(); });
  auto w = ui.ActiveWindow(t);
  // Posted ahead of the typing, so that the user event has a fixed place in the trace, between the
  // first selection and the first acceptance.
  rt::Post(rt::EventUser, 0, t);
  w.Type(NameEntry, "Zed");
  w.Press(OkButton);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(response, rt::RequestCompleted);
  EXPECT_EQ(r.Name.Clip(), "Zed");
  // Opening selects entry 2, because the prompt, 1, takes no focus. Typing accepts 2, and pressing
  // OK selects and accepts 4. The completion pass then accepts both entries again, 2 and 3,
  // although 3 was not touched, before OnCompleted and Kill. A change in the order of dispatch
  // shows up here as a different list.
  std::vector<std::string> expected = {"Init", "Open", "OnSelected 2", "OnWindowEvent user", "OnAccepted 2",
                                       "OnSelected 4", "OnAccepted 4", "OnAccepted 2", "OnAccepted 3",
                                       "OnCompleted", "Kill"};
  EXPECT_EQ(c.calls, expected);
}

// The test does not ask for an active window, since none opens; it waits for the thread alone.
// Kill in the trace shows that cleanup must cope with an Init that stopped halfway.
TEST(WindowController, ANonZeroInitSkipsTheLoopButKillStillRuns) {
  UiDriver ui;
  Record r;
  TracingController c(FormDecl(r), rt::LevelFatal);
  int response = 0;
  int t = ui.Start([&] { response = c.Run(); });
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(c.calls, (std::vector<std::string>{"Init", "Kill"}));
  EXPECT_EQ(response, rt::RequestCancelled);
}

TEST(WindowController, CancelAndTheCloseBoxEndWithTheResponseCancelled) {
  UiDriver ui;
  Record r;
  for (bool closeBox : {false, true}) {
    // A fresh controller for each pass, so that nothing from the run ended by Cancel carries over
    // into the one ended by the close box.
    TracingController c(FormDecl(r), 0);
    int response = 0;
    int t = ui.Start([&] { response = c.Run(); });
    auto w = ui.ActiveWindow(t);
    closeBox ? w.Close() : w.Press(CancelButton);
    EXPECT_TRUE(ui.WaitThreadEnded(t));
    EXPECT_EQ(response, rt::RequestCancelled);
  }
}

// ---- FormController ----

class FakeRecord : public rt::FormRecord {
 public:
  explicit FakeRecord(Record& r) : r_(r) {}
  // The comma operator counts the attempt first and then yields the result, so a store that fails
  // is counted too. Update works the same way, which is why the failing test ends with two
  // updates.
  int Insert() override { return ++inserts, Result(); }
  int Update() override { return ++updates, Result(); }
  // Fails once: the flag is cleared as it is used, so the first store after setting `failNext`
  // returns 1 and the following one returns 0.
  int Result() {
    if (!failNext) return 0;
    failNext = false;
    return 1;
  }
  int Delete() override { return ++deletes, 0; }
  // `sizeof` on a reference gives the size of the record it refers to, so the snapshot holds the
  // whole record, padding blanks included.
  rt::SecretString Snapshot() const override {
    return rt::SecretString(std::string_view(reinterpret_cast<const char*>(&r_), sizeof r_));
  }
  void Restore(std::string_view s) override {
    // A snapshot of another length is ignored, since copying it would read past its end or leave
    // the record half old and half new.
    if (s.size() == sizeof r_) std::memcpy(static_cast<void*>(&r_), s.data(), sizeof r_);
  }
  int inserts = 0, updates = 0, deletes = 0;
  bool failNext = false;

 private:
  Record& r_;
};

class RecordForm : public rt::FormController {
 public:
  // `r` has to be the record that `rec` wraps: the form edits the one and stores through the
  // other. The request and the record are set before Run, because Init already needs them in
  // PrepareRecord.
  RecordForm(Record& r, FakeRecord& rec, int request) : FormController(FormDecl(r)), r_(r) {
    SetRequest(request);
    SetRecord(&rec);
  }
  int Init() override {
    SetOkControl(OkButton);
    SetCancelControl(CancelButton);
    // Has to come before OpenWindow. For a delete request the question is asked and answered
    // without a window, and the result other than LevelBenign ends Init here. For an insert the
    // defaults are in place by the time the entries are first shown.
    if (PrepareRecord() != rt::LevelBenign) return rt::LevelNotify;
    OpenWindow();
    return rt::LevelBenign;
  }
  void PrimeDefaults() override { r_.Note = "primed"; }

 private:
  Record& r_;
};

// Keeps everything a form's thread refers to in one object. The members are initialised before the
// constructor body starts the thread, and a test must wait for the thread to end before the object
// goes.
struct FormRun {
  Record r;
  FakeRecord rec{r};
  int response = 0;
  int thread = 0;
  FormRun(UiDriver& ui, int request) {
    // `request` is copied because the parameter is gone once the constructor returns, while the
    // thread may still be starting. `this` is captured as a pointer, so the object must stay where
    // it is.
    thread = ui.Start([this, request] {
      RecordForm form(r, rec, request);
      response = form.Run();
    });
  }
};

TEST(FormController, OkStoresTheRecordForTheRequest) {
  UiDriver ui;
  FormRun change(ui, rt::RequestChange);
  ui.ActiveWindow(change.thread).Type(NameEntry, "Ann");
  ui.ActiveWindow(change.thread).Press(OkButton);
  EXPECT_TRUE(ui.WaitThreadEnded(change.thread));
  EXPECT_EQ(change.rec.updates, 1);
  EXPECT_EQ(change.response, rt::RequestCompleted);

  FormRun insert(ui, rt::RequestInsert);
  // Nothing has been typed yet, so "primed" can have come from PrimeDefaults alone.
  EXPECT_EQ(ui.ActiveWindow(insert.thread).Text(NoteEntry), "primed");
  ui.ActiveWindow(insert.thread).Press(OkButton);
  EXPECT_TRUE(ui.WaitThreadEnded(insert.thread));
  EXPECT_EQ(insert.rec.inserts, 1);
  EXPECT_EQ(insert.response, rt::RequestCompleted);
}

TEST(FormController, AFailedStoreKeepsTheFormOpen) {
  UiDriver ui;
  FormRun f(ui, rt::RequestChange);
  // Set before the first OK, so that press makes update 1, which fails and leaves the window and
  // its text in place. The second press makes update 2, which succeeds and closes the form.
  f.rec.failNext = true;
  auto w = ui.ActiveWindow(f.thread);
  w.Type(NameEntry, "Ann");
  w.Press(OkButton);
  EXPECT_TRUE(w.Exists());
  EXPECT_EQ(w.Text(NameEntry), "Ann");
  w.Press(OkButton);
  EXPECT_TRUE(ui.WaitThreadEnded(f.thread));
  EXPECT_EQ(f.rec.updates, 2);
  EXPECT_EQ(f.response, rt::RequestCompleted);
}

TEST(FormController, ClosingAChangedFormAsksSaveRecord) {
  UiDriver ui;
  // One row per way of leaving the form. Without a change there is no question. Yes stores once
  // and completes, No drops the change, and Cancel returns to the form, so its `response` is not
  // compared.
  struct Case {
    bool change;
    int answer;  // 0: no question expected
    int updates;
    bool open;
    int response;
  } cases[] = {
      {false, 0, 0, false, rt::RequestCancelled},
      {true, rt::ButtonYes, 1, false, rt::RequestCompleted},
      {true, rt::ButtonNo, 0, false, rt::RequestCancelled},
      {true, rt::ButtonCancel, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FormRun f(ui, rt::RequestChange);
    auto w = ui.ActiveWindow(f.thread);
    if (c.change) w.Type(NoteEntry, "changed");
    ui.Backend().Reset();
    w.Press(CancelButton);
    auto q = ui.PendingMessage(f.thread);
    // The question must appear exactly when the row expects an answer: a missing one and an
    // unexpected one both stop the test.
    ASSERT_EQ(q.has_value(), c.answer != 0);
    if (q) {
      EXPECT_EQ(q->caption, "Save Record");
      EXPECT_EQ(q->text, "Do you want to save the changes to this record?");
      EXPECT_EQ(q->buttons, rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel);
      ui.Answer(c.answer);
    }
    EXPECT_EQ(w.Exists(), c.open);
    EXPECT_EQ(f.rec.updates, c.updates);
    if (c.open) {
      EXPECT_EQ(w.FocusControl(), NameEntry);  // back on the first control
      // The Cancel row leaves the form running with its change, so closing it raises the question
      // again. Answering No ends the thread, without which the wait below could not succeed.
      w.Close();
      ui.Answer(rt::ButtonNo);
    }
    EXPECT_TRUE(ui.WaitThreadEnded(f.thread));
    if (!c.open) {
      EXPECT_EQ(f.response, c.response);
    }
  }
}

TEST(FormController, ADeleteRequestAsksFirstAndNeverOpensTheWindow) {
  UiDriver ui;
  for (int answer : {rt::ButtonYes, rt::ButtonNo}) {
    FormRun f(ui, rt::RequestDelete);
    auto q = ui.PendingMessage(f.thread);
    // Stops the test if no question is waiting, since the lines below read through `q`.
    ASSERT_TRUE(q);
    EXPECT_EQ(q->caption, "Confirm Delete");
    EXPECT_EQ(q->text, "Are you sure you want to delete the highlighted record?");
    EXPECT_EQ(q->defaultButton, rt::ButtonNo);
    // Checked while the question is still waiting, when a form that opened its window first would
    // already show it.
    EXPECT_FALSE(ui.ActiveWindow(f.thread));
    ui.Answer(answer);
    EXPECT_TRUE(ui.WaitThreadEnded(f.thread));
    EXPECT_EQ(f.rec.deletes, answer == rt::ButtonYes ? 1 : 0);
    EXPECT_EQ(f.response, answer == rt::ButtonYes ? rt::RequestCompleted : rt::RequestCancelled);
  }
}

TEST(FormController, TheHistoryKeyBringsBackTheFieldOfTheLastStoredRecord) {
  UiDriver ui;
  static Record history;  // lives for the process, like a form's history record
  // Starts a form on the given record. Capturing the reference parameters by reference reaches the
  // caller's own objects, so they stay valid after this lambda returns; the caller has to keep
  // them until the thread ends.
  auto run = [&](Record& r, FakeRecord& rec, const char* type) {
    return ui.Start([&r, &rec, type] {
      RecordForm form(r, rec, rt::RequestChange);
      form.SetHistory(RecordLayoutOf(), [&r] { return static_cast<void*>(&r); }, &history);
      // 2 is the place of Note in RecordLayoutOf. Name is not registered, which is why the same
      // key leaves NameEntry empty further down.
      form.AddHistoryField(NoteEntry, 2);
      (void)type;
      form.Run();
    });
  };
  // Two separate records, so text from the first form can reach the second through `history` and
  // no other way.
  Record first, second;
  FakeRecord firstRec(first), secondRec(second);
  int t = run(first, firstRec, "first");
  ui.ActiveWindow(t).Type(NoteEntry, "remember me");
  ui.ActiveWindow(t).Press(OkButton);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  t = run(second, secondRec, "second");
  auto w = ui.ActiveWindow(t);
  w.Focus(NoteEntry);
  w.Key(rt::CtrlKey | 0xDE);
  EXPECT_EQ(w.Text(NoteEntry), "remember me");
  w.Focus(NameEntry);
  w.Key(rt::CtrlKey | 0xDE);  // not a history control
  EXPECT_EQ(w.Text(NameEntry), "");
  w.Press(OkButton);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(second.Note.Clip(), "remember me");
}

// ---- ErrorReporter ----

TEST(ErrorReporter, StandardMessagesFillInTheirTexts) {
  UiDriver ui;
  rt::ErrorReporter e;
  struct Case {
    int id;
    const char* title;
    const char* text;
  } cases[] = {
      {rt::MsgFieldNotInFile, "Field contents error", "The value of Category of account must be found in the OVCAT file."},
      {rt::MsgFieldOutOfRange, "Range Error", "The value of Category of account must be between OVCAT."},
      {rt::MsgRestrictDelete, "Referential Integrity Delete Error",
       "This record is referenced from the file Passwords [OVPAS]. This record cannot be deleted while these "
       "references exist."},
      {rt::MsgDuplicateKey, "Duplicate Key Error", "OVCAT"},
      {rt::MsgInvalidKey, "Invalid Key", "Passwords [OVPAS] key file is invalid. Key must be rebuilt."},
      {rt::MsgAccessDenied, "Access Denied", "Could not get write access to Passwords [OVPAS] so trying read-only."},
  };
  // Set once and used by all the rows: each Throw puts these three texts into the places its own
  // message has for them, and a message without such a place leaves them out.
  e.SetFile("Passwords [OVPAS]");
  e.SetField("Category of account");
  e.SetMessageText("OVCAT");
  for (const Case& c : cases) {
    // Clears the messages recorded so far, so that each row can expect exactly one box.
    ui.Backend().Reset();
    EXPECT_EQ(e.Throw(c.id), rt::LevelNotify);
    auto shown = ui.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, c.title);
    EXPECT_EQ(shown[0].text, c.text);
  }
}

TEST(ErrorReporter, FatalMessagesEndTheProgramThroughTheHook) {
  UiDriver ui;
  rt::ErrorReporter e;
  std::vector<std::pair<int, std::string>> ended;
  // The hook receives the message instead of the process ending, so the test can go on after a
  // fatal error. It is shared by all reporters and refers to the local `ended`, so it has to be
  // taken out again before this test returns.
  rt::ErrorReporter::SetFatalHook([&](int id, const std::string& text) { ended.emplace_back(id, text); });
  rt::SetDriverError(5, "Access is denied");
  EXPECT_EQ(e.ThrowFile(rt::MsgOpenError, "Passwords [OVPAS]"), rt::LevelFatal);
  rt::SetError(rt::FileNotFound);
  e.ThrowFile(rt::MsgCreateError, "Themes [OVGSD]");
  // Leaves no error standing for whatever runs next on this thread.
  rt::ClearError();
  rt::ErrorReporter::SetFatalHook(nullptr);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].first, rt::MsgOpenError);
  EXPECT_EQ(ended[0].second,
            "File (Passwords [OVPAS]) could not be opened.  Error: Access is denied.  Press OK to end this application");
  EXPECT_EQ(ended[1].second,
            "File (Themes [OVGSD]) could not be created.  Error: File Not Found.  Press OK to end this application");
  auto shown = ui.Messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "File Access Error");
  EXPECT_EQ(shown[0].text, ended[0].second);
}

TEST(ErrorReporter, ASubstitutedTextIsNeverExpandedAgain) {
  UiDriver ui;
  rt::ErrorReporter e;
  // The inserted texts look like placeholders themselves. Replacing one placeholder after another
  // over the whole text would turn the inserted "%File" into "X"; filling in a single pass keeps
  // it as it is.
  e.SetField("%File");
  e.SetFile("X");
  e.SetMessageText("%Message");
  e.Throw(rt::MsgFieldNotInFile);
  EXPECT_EQ(ui.Messages().at(0).text, "The value of %File must be found in the %Message file.");
}

TEST(ErrorReporter, TheCurrentProcedureIsAStackOfTheThreadsOwn) {
  UiDriver ui;
  rt::ErrorReporter e;
  e.PushProcedure("Main");
  e.PushProcedure("UpdateOVPAS");
  // A start value that no push produces, so a thread that never ran cannot pass for an empty
  // stack.
  std::string other = "unset";
  int t = ui.Start([&] {
    e.PushProcedure("BrowseOVCAT");
    other = e.ProcedureName();
  });
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(other, "BrowseOVCAT");
  EXPECT_EQ(e.ProcedureName(), "UpdateOVPAS");
  e.PopProcedure();
  EXPECT_EQ(e.ProcedureName(), "Main");
  e.PopProcedure();
  e.PopProcedure();  // more pops than pushes do no harm
  EXPECT_EQ(e.ProcedureName(), "");
}

TEST(ErrorReporter, QuestionsReturnTheButtonAndUnknownNumbersStillShow) {
  UiDriver ui;
  rt::ErrorReporter e;
  // Queued before the question is thrown, because Throw does not return until the box is answered.
  // For a question it returns the button and not a level.
  ui.ScriptAnswer(rt::ButtonNo);
  EXPECT_EQ(e.Throw(rt::MsgSaveRecord), rt::ButtonNo);
  EXPECT_EQ(e.Ask(rt::MsgConfirmDelete), rt::ButtonNo);  // the default, on the test's own thread
  ui.Backend().Reset();
  e.Throw(12345);
  EXPECT_EQ(ui.Messages().at(0).text, "Unknown error 12345.");
}

// ---- IniStore ----

TEST(IniStore, KeepsTheWindowStateUnderTheProceduresSection) {
  UiDriver ui;
  rt::IniStore ini;
  ini.Init(std::make_unique<rt::MemoryIniEntries>());
  Record r;
  int t = ui.Start([&] {
    // Saving and restoring run inside the window's own loop, set off by two user events, and the
    // test settles after each before it looks.
    uitest::RunWindow(FormDecl(r), nullptr, [&](rt::Window& w) {
      if (w.Event() == rt::EventUser) ini.SaveWindow("UpdateOVPAS", w);
      if (w.Event() == rt::EventUser + 1) ini.RestoreWindow("UpdateOVPAS", w);
    });
  });
  auto w = ui.ActiveWindow(t);
  w.Move(12, 34);
  w.Size(200, 90);
  rt::Post(rt::EventUser, 0, t);
  ui.Settle();
  EXPECT_EQ(ini.Fetch("UpdateOVPAS", "XPos"), "12");
  EXPECT_EQ(ini.Fetch("updateovpas", "ypos"), "34");  // sections and entries without regard to case
  EXPECT_EQ(ini.Fetch("UpdateOVPAS", "Width"), "200");
  EXPECT_EQ(ini.Fetch("UpdateOVPAS", "Height"), "90");
  EXPECT_EQ(ini.Fetch("UpdateOVPAS", "Maximize"), "0");
  // Moves the window off the saved place, so that an x of 12 afterwards proves the restore.
  // Maximize was saved as 0 and is changed to 1 in the store for the same reason.
  w.Move(0, 0);
  ini.Update("UpdateOVPAS", "Maximize", "1");
  ini.Update("UpdateOVPAS", "Height", "");  // an empty size keeps the window's own
  rt::Post(rt::EventUser + 1, 0, t);
  ui.Settle();
  EXPECT_EQ(w.Raw()->UnitsRect(0).x, 12);
  EXPECT_EQ(w.Raw()->UnitsRect(0).height, 90);
  EXPECT_TRUE(w.Get(0, rt::Prop::Maximize).IsTrue());
  EXPECT_EQ(ini.Fetch("Other", "XPos", "none"), "none");
  w.Close();
  // After Kill the entries are gone, so Fetch falls back to the default it is given.
  ini.Kill();
  EXPECT_EQ(ini.Fetch("UpdateOVPAS", "XPos", "gone"), "gone");
}

TEST(IniStore, OnAFileTheEntriesAreWrittenAtOnce) {
  const std::string path = ::testing::TempDir() + "ui_inistore_test.ini";
  // A file left by an interrupted run would otherwise bring its old entries into this one.
  std::remove(path.c_str());
  {
    rt::IniStore ini;
    ini.Init(path);
    ini.Update("Main", "XPos", "10");
    EXPECT_TRUE(ini.Flush());
    rt::IniStore other;  // a second reader of the same file sees it
    other.Init(path);
    EXPECT_EQ(other.Fetch("MAIN", "xpos"), "10");
    other.Kill();
    ini.Kill();
  }
  std::remove(path.c_str());
}

// ---- WindowResizer ----

enum : Control { BigList = 1, LeftButton, RightButton, BottomRight, Fixed };

TEST(WindowResizer, MovesAndSizesTheControlsByTheirRules) {
  UiDriver ui;
  // The window grows by 100 across and 60 down, that is to 1.5 and 1.6 times its size. Spread
  // moves the right button from 150 to 250 and both buttons from 80 to 140. Resize lets the list
  // grow by the full difference, from 100 x 50 to 200 x 110. Surface scales place and size alike,
  // so 10, 10, 100, 50 becomes 15, 16, 150, 80.
  struct Case {
    rt::ResizeStrategy strategy;
    Control c;
    rt::Rect expected;  // after the window went from 200 x 100 to 300 x 160
  } cases[] = {
      {rt::ResizeStrategy::Spread, BigList, {10, 10, 100, 50}},
      {rt::ResizeStrategy::Spread, LeftButton, {10, 140, 40, 14}},
      {rt::ResizeStrategy::Spread, RightButton, {250, 140, 40, 14}},
      {rt::ResizeStrategy::Resize, BigList, {10, 10, 200, 110}},
      {rt::ResizeStrategy::Resize, RightButton, {250, 140, 40, 14}},
      {rt::ResizeStrategy::Surface, BigList, {15, 16, 150, 80}},
      {rt::ResizeStrategy::Spread, BottomRight, {110, 20, 140, 110}},  // its own rule
      {rt::ResizeStrategy::Surface, Fixed, {150, 10, 20, 10}},         // excluded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    rt::WindowController wc(rt::window("R", {0, 0, 200, 100})
                                .add(rt::list(BigList, {10, 10, 100, 50}))
                                .add(rt::button(LeftButton, "L", {10, 80, 40, 14}))
                                .add(rt::button(RightButton, "R", {150, 80, 40, 14}))
                                .add(rt::panel(BottomRight, {10, 20, 140, 50}))
                                .add(rt::box(Fixed, {150, 10, 20, 10})));
    rt::WindowResizer resizer;
    int t = ui.Start([&] {
      // The resizer is set up after the window has opened and before the loop runs, so it starts
      // from the places as declared.
      wc.OpenWindow();
      resizer.Init(wc, c.strategy);
      // Replaces what the strategy chose for this panel: x follows the right edge, 10 to 110, y
      // stays at 20, the width stays 140, and the height gains the 60 the window gained, 50 to
      // 110.
      resizer.SetStrategy(BottomRight, rt::PositionRule::FixRight, rt::PositionRule::FixTop, rt::SizeRule::Lock,
                          rt::SizeRule::Constant);
      resizer.Exclude(Fixed);
      wc.Run();
      resizer.Kill();
    });
    auto w = ui.ActiveWindow(t);
    w.Size(300, 160);
    rt::Rect got = w.Raw()->UnitsRect(c.c);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    w.Close();
    EXPECT_TRUE(ui.WaitThreadEnded(t));
  }
}

TEST(WindowResizer, AWindowThatCountsInPixelsIsResizedToThePixel) {
  // Headless, 4 dialog units are 6 pixels across and 8 are 13 down: a few pixels more are a
  // fraction of a dialog unit, which must not be rounded away.
  UiDriver ui;
  rt::WindowController wc(rt::window("R", {0, 0, 200, 100})
                              .add(rt::panel(BigList, {4, 4, 150, 60}))
                              .add(rt::button(RightButton, "R", {150, 80, 40, 14})));
  rt::WindowResizer resizer;
  int t = ui.Start([&] {
    wc.OpenWindow();
    // Switched before Init, so that the resizer takes its starting places in pixels too.
    wc.W().Set(0, rt::Prop::Pixels, 1);
    resizer.Init(wc, rt::ResizeStrategy::Resize);
    wc.Run();
    resizer.Kill();
  });
  auto w = ui.ActiveWindow(t);
  const rt::Rect panel = w.Raw()->GetRect(BigList), button = w.Raw()->GetRect(RightButton), window = w.Raw()->GetRect(0);
  // 7 pixels are about 4.67 dialog units. Rounded to 5 units they would come back as 7.5 pixels,
  // so working in whole units could not give the exact differences expected below.
  ASSERT_TRUE(w.Size(window.width + 7, window.height + 5));
  EXPECT_EQ(w.Raw()->GetRect(BigList).width, panel.width + 7);
  EXPECT_EQ(w.Raw()->GetRect(BigList).height, panel.height + 5);
  EXPECT_EQ(w.Raw()->GetRect(RightButton).x, button.x + 7);
  EXPECT_EQ(w.Raw()->GetRect(RightButton).y, button.y + 5);
  w.Close();
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

// ---- PopupMenu ----

TEST(PopupMenu, TheChosenItemPostsItsEventAndDisabledItemsCannotBeChosen) {
  UiDriver ui;
  uitest::EventLog log;
  std::vector<std::string> chosen;
  Record r;
  int t = ui.Start([&] {
    rt::PopupMenu menu;
    menu.Init();
    menu.AddItem("&Restore", "Restore", "restore.ico");
    menu.AddItem("-", "Separator1");
    menu.AddItem("&Logon", "Logon");
    // Choosing Logon posts this event besides returning the item's name. View, added for a
    // control, posts an acceptance of OkButton instead.
    menu.AddItemEvent("Logon", rt::EventAccepted, -26);
    std::string view = menu.AppendItemForControl("&View", OkButton);
    menu.SetItemEnabled("Restore", false);
    uitest::RunWindow(FormDecl(r), &log, [&](rt::Window& w) {
      if (w.Event() == rt::EventUser) chosen.push_back(menu.Ask());
      if (w.Event() == rt::EventUser + 1) chosen.push_back(view);
    });
    menu.Kill();
  });
  // Logon and View return their names. The disabled item, the separator and the dismissed menu
  // each return an empty string and post nothing, which is why the log holds one event for each of
  // the two real choices.
  for (const char* pick : {"&Logon", "&View", "&Restore", "-", ""}) {
    rt::Post(rt::EventUser, 0, t);
    ui.Settle();
    auto pending = ui.Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].popup.size(), 4u);
    EXPECT_FALSE(pending[0].popup[0].enabled);
    EXPECT_EQ(pending[0].popup[0].icon, "restore.ico");
    if (*pick) {
      EXPECT_TRUE(ui.AnswerPopup(std::string_view(pick)));
    } else {
      EXPECT_TRUE(ui.AnswerPopup(0));
    }
  }
  rt::Post(rt::EventUser + 1, 0, t);
  ui.Settle();
  EXPECT_EQ(chosen, (std::vector<std::string>{"Logon", "View", "", "", "", "View"}));
  EXPECT_EQ(log.Count(rt::EventAccepted, -26), 1);
  EXPECT_EQ(log.Count(rt::EventAccepted, OkButton), 1);
  ui.ActiveWindow(t).Close();
}

// ---- ToolbarRouter ----

class FakeList : public rt::ToolbarTarget {
 public:
  // Notes each button offered, then declines Help and Locate by returning false. The router has to
  // find another place for those two.
  bool TakeToolbar(Control button) override {
    taken.push_back(button);
    return button != rt::ToolbarHelp && button != rt::ToolbarLocate;
  }
  std::vector<Control> taken;
};

TEST(ToolbarRouter, HandsTheRecordButtonsToItsTargetsAndHelpToTheHelpButton) {
  UiDriver ui;
  Record r;
  FakeList list;
  // The extra button carries a toolbar number on purpose, to show that a window's own control wins
  // over the routing.
  TracingController wc(FormDecl(r).add(rt::button(rt::ToolbarPageUp, "own", {0, 0, 1, 1})), 0);
  rt::ToolbarRouter router;
  int t = ui.Start([&] {
    router.Init(wc);
    router.AddTarget(&list);
    router.SetHelpButton(HelpButton);
    wc.Run();
    router.Kill();
  });
  // Change and Bottom are taken by the list and go no further. Help, declined, arrives as
  // HelpButton, 6. Locate, declined with nowhere else to go, reaches the window under its own
  // number, and so does PageUp, which the list is not offered.
  for (Control b : {rt::ToolbarChange, rt::ToolbarBottom, rt::ToolbarHelp, rt::ToolbarLocate, rt::ToolbarPageUp})
    rt::Post(rt::EventAccepted, b, t);
  ui.Settle();
  // The window's own control numbered like a toolbar button stays its own.
  EXPECT_EQ(list.taken, (std::vector<Control>{rt::ToolbarChange, rt::ToolbarBottom, rt::ToolbarHelp, rt::ToolbarLocate}));
  std::vector<std::string> seen;
  for (const std::string& s : wc.calls)
    if (s.rfind("OnAccepted", 0) == 0) seen.push_back(s);
  EXPECT_EQ(seen, (std::vector<std::string>{"OnAccepted 6", "OnAccepted 2010", "OnAccepted 2007"}));
  ui.ActiveWindow(t).Close();
}

}  // namespace
