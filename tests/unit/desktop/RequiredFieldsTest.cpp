// Required-field checks in a window of their own on the headless backend: the window's "Check"
// button runs ValidateAll as a form's OK would.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "desktop/RequiredFieldsClass.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/ui/Decl.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::test::WindowProbe;

// Numbering starts at 1 because ValidateAll returns 0 when nothing is missing. Each prompt comes
// right before its field.
enum : rt::Control {
  DescriptionPrompt = 1, DescriptionEntry, CountPrompt, CountEntry, DatePrompt, DateEntry, CodePrompt, CodeEntry,
  Sheet, FrontTab, NotesPrompt, NotesText, BackTab, BackPrompt, BackEntry, OptionalPrompt, OptionalEntry,
  CheckButton, IncludeInvisibleButton, CloseButton,
};

// What a test and the window's thread hand each other. The title, template and setUp must be in
// place before the window opens, since they are read once at its start; rows and result come back.
// The mutex guards everything except result, which is atomic.
struct Shared {
  std::mutex mutex;
  std::string title = "Missing Information";
  std::string text = "@PROMPT must be entered.";
  // Called after Init and before the rows are copied, so fields that it adds show up in them.
  std::function<void(RequiredFieldsClass&)> setUp;
  std::vector<RequiredFieldRow> rows;
  // -1 until a check has returned, then 0 for nothing missing or the number of the missing
  // control.
  std::atomic<int> result{-1};
} shared;

// Bound to the window's controls through Use. Tests set them before opening the window, so they
// are what its fields start with.
std::string description, code, optional, back, notes;
int count = 0, date = 0;

// The form under test, run on a thread of its own. Six controls are required: four entries on the
// window itself, Notes on the front tab and Back on the tab behind it. Optional is not, so that a
// test can add it by hand.
void RequiredWindow() {
  auto w = rt::Window::Open(
      rt::window("Required", {0, 0, 300, 220})
          .add(rt::prompt(DescriptionPrompt, "&Description:", {4, 4, 60, 10}))
          .add(rt::entry(DescriptionEntry, "@s30", {70, 4, 100, 10}).use(rt::Use(description, "Description"))
                   .tip("Description of password entry").msg("What it is").required())
          .add(rt::prompt(CountPrompt, "&Count:", {4, 18, 60, 10}))
          .add(rt::entry(CountEntry, "@n3", {70, 18, 30, 10}).use(rt::Use(count, "Count")).required())
          .add(rt::prompt(DatePrompt, "&Date:", {4, 32, 60, 10}))
          .add(rt::entry(DateEntry, "@d17", {70, 32, 50, 10}).use(rt::Use(date, "Date")).required())
          .add(rt::prompt(CodePrompt, "C&ode:", {4, 46, 60, 10}))
          .add(rt::entry(CodeEntry, "@s10", {70, 46, 50, 10}).use(rt::Use(code, "Code")).required())
          .add(rt::sheet(Sheet, {4, 60, 290, 100})
                   .add(rt::tab(FrontTab, "Front")
                            .add(rt::prompt(NotesPrompt, "&Notes:", {10, 80, 50, 10}))
                            .add(rt::text(NotesText, {70, 80, 150, 40}).use(rt::Use(notes, "Notes")).required()))
                   .add(rt::tab(BackTab, "Back")
                            .add(rt::prompt(BackPrompt, "&Back:", {10, 80, 50, 10}))
                            .add(rt::entry(BackEntry, "@s20", {70, 80, 100, 10}).use(rt::Use(back, "Back")).required())))
          .add(rt::prompt(OptionalPrompt, "O&ptional:", {4, 166, 60, 10}))
          .add(rt::entry(OptionalEntry, "@s20", {70, 166, 100, 10}).use(rt::Use(optional, "Optional")))
          .add(rt::button(CheckButton, "Check", {4, 190, 40, 14}))
          .add(rt::button(IncludeInvisibleButton, "All", {50, 190, 40, 14}))
          .add(rt::button(CloseButton, "Close", {96, 190, 40, 14})));
  // Declared after the window, so it is destroyed first, while the window still exists.
  RequiredFieldsClass required;
  {
    // Held while setUp runs, so a setUp function must not lock this mutex itself.
    std::lock_guard lock(shared.mutex);
    required.Init(*w, 0, shared.title, shared.text);
    if (shared.setUp) shared.setUp(required);
    shared.rows = required.REQFLDQ;
  }
  while (w->Accept()) {
    // The argument 0 passes over controls on a tab that is behind; 1, below, looks there as well.
    if (w->Event() == rt::EventAccepted && w->Field() == CheckButton) shared.result = required.ValidateAll(0);
    if (w->Event() == rt::EventAccepted && w->Field() == IncludeInvisibleButton) shared.result = required.ValidateAll(1);
    if ((w->Event() == rt::EventAccepted && w->Field() == CloseButton) || w->Event() == rt::EventCloseWindow ||
        w->Event() == rt::EventCloseDown) {
      // The object lets go of its rows while the window is still open.
      required.Kill();
      w->Close();
    }
  }
}

class RequiredFields : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    // Of the required texts, notes and back start empty. Back sits on the tab behind and is
    // normally passed over, but Notes is in front, so tests that expect no message, or one about a
    // later field, type a note first.
    description = "Bank", code = "X", optional = back = notes = "";
    count = 1, date = rt::DayNumber(2026, 3, 14);
    std::lock_guard lock(shared.mutex);
    shared.title = "Missing Information";
    shared.text = "@PROMPT must be entered.";
    // The shared data outlives each test, so a hook left by one would otherwise run in the next.
    shared.setUp = nullptr;
  }
  WindowProbe Open() { return ui_.ActiveWindow(ui_.Start(RequiredWindow)); }
  // Presses the button and answers the message it shows; the message's text ("" when none).
  std::string Check(WindowProbe& w, rt::Control button = CheckButton) {
    ui_.Backend().Reset();
    // Cleared before the press, so that the result of an earlier check cannot pass for this one.
    shared.result = -1;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_TRUE(w.Press(button));
    auto m = ui_.PendingMessage(w.Thread());
    // Without a message there is nothing to answer: the check found nothing missing.
    if (!m) return "";
    // The caption is fixed here, so tests that use this helper keep the default title.
    EXPECT_EQ(m->caption, "Missing Information");
    EXPECT_EQ(m->icon, rt::MessageIcon::Exclamation);
    EXPECT_EQ(m->buttons, rt::ButtonOk);
    ui_.Answer(rt::ButtonOk);
    return m->text;
  }
  rt::test::UiDriver ui_;
};

TEST_F(RequiredFields, CollectsTheRequiredControlsWithThePromptBeforeEach) {
  ASSERT_TRUE(Open());
  std::lock_guard lock(shared.mutex);
  // The rows follow the order of the controls on the form: Description, Count, Date, Code, Notes,
  // Back.
  ASSERT_EQ(shared.rows.size(), 6u);
  EXPECT_EQ(shared.rows[0].FEQ, DescriptionEntry);
  // The prompt is "&Description:" on the form; the row keeps it without the "&" and the colon.
  EXPECT_EQ(shared.rows[0].PPROMPT.Clip(), "Description");
  EXPECT_EQ(shared.rows[0].PTIP.Clip(), "Description of password entry");
  EXPECT_EQ(shared.rows[0].PMSG.Clip(), "What it is");
  // This is the name given to Use, not the prompt.
  EXPECT_EQ(shared.rows[0].FLDNAME.Clip(), "Description");
  EXPECT_EQ(shared.rows[4].FEQ, NotesText);
  EXPECT_EQ(shared.rows[5].PPROMPT.Clip(), "Back");
  for (const auto& r : shared.rows) EXPECT_NE(r.FEQ, OptionalEntry) << "not required";
}

TEST_F(RequiredFields, NamesTheFirstMissingControlAndGivesItTheFocus) {
  // Each change touches at most one field of a complete form, so just that field can be reported;
  // a missing of 0 expects no message.
  struct Case {
    const char* what;
    std::function<void(WindowProbe&)> change;
    rt::Control missing;
    const char* text;
  };
  // Whether 0 counts as empty depends on the field: in the numeric Count it is missing, while in
  // the text field Code the character "0" is a value. A text of blanks alone is missing too.
  const Case cases[] = {
      {"all there", [](WindowProbe&) {}, 0, ""},
      {"blank text", [](WindowProbe& w) { w.Type(DescriptionEntry, "   "); }, DescriptionEntry,
       "\"Description\" must be entered."},
      {"a number of 0", [](WindowProbe& w) { w.Type(CountEntry, "0"); }, CountEntry, "\"Count\" must be entered."},
      {"no date", [](WindowProbe& w) { w.Type(DateEntry, ""); }, DateEntry, "\"Date\" must be entered."},
      {"a text of \"0\"", [](WindowProbe& w) { w.Type(CodeEntry, "0"); }, 0, ""},
      {"an empty text", [](WindowProbe& w) { w.Type(CodeEntry, ""); }, CodeEntry, "\"Code\" must be entered."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The variables are shared by all the cases, and the window of the case before may have
    // changed them.
    description = "Bank", code = "X", count = 1, date = rt::DayNumber(2026, 3, 14);
    WindowProbe w = Open();
    // Without it the empty Notes would be reported in the cases that expect no message.
    w.Type(NotesText, "note");
    c.change(w);
    EXPECT_EQ(Check(w), c.text);
    EXPECT_EQ(shared.result, c.missing);
    // With nothing missing the check has no control to move to, so the focus is not looked at.
    if (c.missing != 0) {
      EXPECT_EQ(w.FocusControl(), c.missing);
    }
    w.Press(CloseButton);
  }
}

TEST_F(RequiredFields, PassesOverDisabledHiddenAndTabsBehindUnlessAskedToLookThere) {
  WindowProbe w = Open();
  w.Type(NotesText, "note");
  // Code is now the first empty field in the form's order, so it would be reported if the check
  // did not pass over it.
  w.Type(CodeEntry, "");
  // The tab behind holds an empty required entry; the front ones hold values, but for Code.
  rt::Window* raw = const_cast<rt::Window*>(w.Raw());
  // Runs a change to the controls on the window's own thread. The changes return nothing, so the
  // wrapper supplies a result of true.
  auto onThread = [&](std::function<void(rt::Window&)> f) {
    return rt::test::RunOnWindowThread(w.Thread(), raw, [&] { ui_.Settle(); }, [&](rt::Window& x) {
      f(x);
      return true;
    });
  };
  onThread([](rt::Window& x) { x.Disable(CodeEntry); });
  EXPECT_EQ(Check(w), "") << "disabled: passed over";
  EXPECT_EQ(shared.result, 0);
  // Enabled again first, so that being hidden is the only reason left to pass over it.
  onThread([](rt::Window& x) { x.Enable(CodeEntry); x.Hide(CodeEntry); });
  EXPECT_EQ(Check(w), "") << "hidden: passed over";
  // Code is still hidden and empty and comes before Back, yet Back is reported: the flag opens up
  // tabs behind, not controls that are hidden themselves.
  EXPECT_EQ(Check(w, IncludeInvisibleButton), "\"Back\" must be entered.") << "the tab behind, when asked";
  EXPECT_EQ(shared.result, BackEntry);
  // Tabs count from 1, and Back is the second.
  EXPECT_EQ(w.Choice(Sheet), 2) << "its tab came to the front";
}

TEST_F(RequiredFields, ATextOfLineBreaksIsEmptiedAndMissing) {
  WindowProbe w = Open();
  w.Type(NotesText, " \r\n\r\n ");
  EXPECT_EQ(Check(w), "\"Notes\" must be entered.");
  // The check empties the control and the variable behind it, so the blanks and line breaks are
  // not kept.
  EXPECT_EQ(w.Text(NotesText), "");
  EXPECT_EQ(notes, "");
}

TEST_F(RequiredFields, TheTemplateTakesItsPlaceholdersInAnyLetterCase) {
  {
    std::lock_guard lock(shared.mutex);
    // Set before Open, because the window passes the template to Init as it starts.
    shared.text = "@prompt|@Msg|@TIP|@field @PROMPT";
  }
  WindowProbe w = Open();
  w.Type(NotesText, "note");
  w.Type(DescriptionEntry, "");
  // Each "|" becomes a line break. The prompt and the field name come in quotation marks, the
  // message and the tip without.
  EXPECT_EQ(Check(w), "\"Description\"\nWhat it is\nDescription of password entry\n\"Description\" \"Description\"");
}

TEST_F(RequiredFields, AFieldAddedByTheFormIsCheckedToo) {
  {
    std::lock_guard lock(shared.mutex);
    // Neither carries the required attribute.
    shared.setUp = [](RequiredFieldsClass& r) {
      // The second argument decides: 1 makes the field required, and 0 in the next call adds no
      // row.
      r.SetField(OptionalEntry, 1, "LOC:Optional", "Tip", "Message", "&Optional:");
      r.SetField(BackPrompt, 0, "ignored", "", "", "Not added");
    };
  }
  WindowProbe w = Open();
  {
    std::lock_guard lock(shared.mutex);
    // The six controls marked as required and the one added, which goes to the end.
    ASSERT_EQ(shared.rows.size(), 7u);
    EXPECT_EQ(shared.rows.back().FEQ, OptionalEntry);
    EXPECT_EQ(shared.rows.back().PPROMPT.Clip(), "Optional") << "without \"&\" and \":\"";
  }
  w.Type(NotesText, "note");
  // Back is empty as well and has an earlier row, but its tab is behind, so the check goes on to
  // Optional.
  EXPECT_EQ(Check(w), "\"Optional\" must be entered.");
  EXPECT_EQ(shared.result, OptionalEntry);
  w.Type(OptionalEntry, "there");
  // The same window is checked again: the value typed since then is seen without another Init.
  EXPECT_EQ(Check(w), "");
}

TEST_F(RequiredFields, AWindowWithoutRequiredControlsFindsNothingMissing) {
  RequiredFieldsClass empty;
  // With no rows there is nothing to look at, so the check reports 0 even without a window.
  EXPECT_EQ(empty.ValidateAll(0), 0) << "before Init";
  WindowProbe w = Open();
  w.Type(DescriptionEntry, "");
  w.Type(NotesText, "note");
  // A killed object has no rows.
  RequiredFieldsClass killed;
  // Put in by hand, so that the empty queue below is the work of Kill and not of an object that
  // never had rows.
  killed.REQFLDQ.push_back(RequiredFieldRow{});
  killed.Kill();
  EXPECT_TRUE(killed.REQFLDQ.empty());
  EXPECT_EQ(killed.ValidateAll(0), 0);
}

}  // namespace
