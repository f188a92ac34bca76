// The wizard with its saved queries: saving one and applying it again from the list, changing and
// deleting it there, joining queries, the choice dialogs, and the saved queries it cannot use.

#include "querywiz/MouseWheel.h"
#include "platform/ui/Keys.h"
#include "tests/unit/querywiz/WizardFixture.h"

namespace querytest {
namespace {

namespace browse = tamsel::browse;
namespace form = tamsel::form;
namespace choice = tamsel::choice;

using SavedListTest = WizardTest;

// Saves the wizard's query under a description through the description form.
void SaveAs(rt::test::UiDriver& ui, int thread, WindowProbe w, const char* description, bool overwrite = false) {
  // Finish asks whether to save, and Yes leads on to the description form. Saving over an existing
  // query puts a second question in between, which has to be answered before the form appears.
  ASSERT_TRUE(w.Press(FinishButton));
  ASSERT_TRUE(ui.PendingMessage(thread));
  ui.Answer(rt::ButtonYes, thread);
  if (overwrite) {
    auto m = ui.PendingMessage(thread);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->caption, "Overwrite Query");
    ui.Answer(rt::ButtonYes, thread);
  }
  WindowProbe f = ui.ActiveWindow(thread);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.Title(), overwrite ? "Change Existing Query" : "Add New Query");
  // Without a description the form is accepted with what it already shows, which keeps the old
  // name when a query is overwritten.
  if (description) {
    ASSERT_TRUE(f.Type(form::DescriptionEntry, description));
  }
  ASSERT_TRUE(f.Press(form::OkButton));
}

TEST_F(SavedListTest, AQueryIsSavedPickedFromTheListAndChangedAgain) {
  WindowProbe w = Start();
  // Comparison 7 tests the beginning of the field. The value "b" has one character, so the filter
  // compares SUB(PAS:Description,1,1) with 'B'.
  AddTyped(w, FDescription, 7, "b");
  SaveAs(ui_, thread_, w, "Begins with b");
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, 1) << "the saved query's number";
  EXPECT_EQ(query_.Clip(), "UPPER(SUB(PAS:Description,1,1)) = 'B'");

  // Next time the list comes first; Select applies the saved query as it is.
  query_ = "";
  // The class name is given in small letters on purpose: the saved query is found all the same.
  WindowProbe list = Start({.skip = std::nullopt, .description = true, .className = "passwords"});
  ASSERT_TRUE(list);
  EXPECT_EQ(list.Title(), "Queries");
  EXPECT_EQ(list.Get(browse::QueryList, rt::Prop::Heading, 1).ToText(), "Query Description");
  EXPECT_EQ(list.Cell(browse::QueryList, 1, 1), "Begins with b");
  EXPECT_TRUE(list.Visible(browse::SelectButton));
  EXPECT_TRUE(list.Get(browse::SelectButton, rt::Prop::Default).IsTrue());
  EXPECT_FALSE(list.Visible(browse::AndJoinButton)) << "no join without a query of the caller's";
  ASSERT_TRUE(list.Press(browse::SelectButton));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, 1);
  EXPECT_EQ(query_.Clip(), "UPPER(SUB(PAS:Description,1,1)) = 'B'");
  EXPECT_EQ(description_.Clip(), "Begins with b");

  // Change opens it in the wizard on its conditions; saved again over itself.
  list = Start({.skip = std::nullopt});
  ASSERT_TRUE(list.Press(browse::ChangeButton));
  w = Window();
  EXPECT_EQ(w.Title(), "Begins with b");
  // Page 4 shows the conditions. A query typed as text opens on page 5 instead, as a later test
  // checks.
  EXPECT_EQ(w.Choice(Pages), 4);
  // Each condition takes two lines, its own and one for the conjunction after it. That line is
  // empty here because nothing follows yet.
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Description Begins With b", ""}));
  EXPECT_EQ(w.Choice(ConditionList), 1);
  // The conjunction is chosen before the next condition is added, as it belongs to the condition
  // already there.
  ASSERT_TRUE(w.Press(OrButton));
  AddTyped(w, FName, 1, "x");
  SaveAs(ui_, thread_, w, nullptr, true);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, 1);
  // Still one query but now two conditions: saving over a query replaces its rows and does not add
  // a second copy.
  EXPECT_EQ(ReadAll<QueryRow>(QueriesDecl()).size(), 1u);
  EXPECT_EQ(ReadAll<ElementRow>(ElementsDecl()).size(), 2u);
  EXPECT_EQ(query_.Clip(), "UPPER(SUB(PAS:Description,1,1)) = 'B' OR UPPER(PAS:Name) = 'X'");

  // A saved query opened directly by number.
  w = Start({.skip = std::nullopt, .queryNo = 1});
  EXPECT_EQ(w.Choice(Pages), 4);
  // Two conditions with two lines each.
  EXPECT_EQ(Lines(w).size(), 4u);
  w.Close();
  ASSERT_TRUE(Ended());
}

TEST_F(SavedListTest, TheListOffersNewDeletesAndRefusesAnInvalidQuery) {
  // An empty list: Change and Delete disabled; New opens a new query.
  WindowProbe list = Start({.skip = std::nullopt});
  EXPECT_EQ(list.Get(browse::QueryList, rt::Prop::Items).ToInteger(), 0);
  EXPECT_FALSE(list.Enabled(browse::ChangeButton));
  EXPECT_FALSE(list.Enabled(browse::DeleteButton));
  ASSERT_TRUE(list.Press(browse::NewButton));
  WindowProbe w = Window();
  EXPECT_EQ(w.Title(), "(New Query)");
  w.Close();
  ASSERT_TRUE(Ended());

  // Query 3 belongs to another class and must not show up. Query 1 is "beta" and query 2 "Alpha",
  // so the list order checked below can only come from the descriptions, not from the numbers.
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(1, "PASSWORDS", "beta", "PAS:Wait > 1"),
                                   SavedQuery(2, "PASSWORDS", "Alpha", "PAS:Wait > 2"),
                                   SavedQuery(3, "OTHER", "gamma", "PAS:Wait > 3")});
  // Each of the two queries gets one condition, so the count after the delete shows whether the
  // right number of conditions went with the query.
  AddAll<ElementRow>(ElementsDecl(), {Condition(1, 6, 3, "1"), Condition(2, 6, 3, "2")});
  list = Start({.skip = std::nullopt});
  ASSERT_EQ(list.Get(browse::QueryList, rt::Prop::Items).ToInteger(), 2) << "only the class's queries";
  EXPECT_EQ(list.Cell(browse::QueryList, 1, 1), "Alpha");
  EXPECT_EQ(list.Cell(browse::QueryList, 2, 1), "beta");
  // Delete asks, removes the query with its conditions; the list's answer is then "cancelled".
  ASSERT_TRUE(list.Choose(browse::QueryList, 2));
  // The key goes to the control that has the focus, so the list needs it before Delete is pressed.
  ASSERT_TRUE(list.Focus(browse::QueryList));
  ASSERT_TRUE(list.Key(rt::DeleteKey));
  auto m = ui_.PendingMessage(thread_);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Confirm Delete");
  ui_.Answer(rt::ButtonOk, thread_);
  EXPECT_EQ(list.Get(browse::QueryList, rt::Prop::Items).ToInteger(), 1);
  // Two conditions were stored, and the one belonging to the deleted query is gone.
  EXPECT_EQ(ReadAll<ElementRow>(ElementsDecl()).size(), 1u);
  ASSERT_TRUE(list.Press(browse::CloseButton));
  ASSERT_TRUE(Ended());
  // Nothing was applied, so the caller is told 0 even though a query was deleted.
  EXPECT_EQ(KQQW_Response, 0);

  // A query marked invalid cannot be applied from the list, only changed.
  AddAll<QueryRow>(QueriesDecl(), {[] {
                     // The builder has no parameter for INVALID, so the row is finished here
                     // before it is stored.
                     QueryRow r = SavedQuery(4, "PASSWORDS", "broken", "PAS:Gone = 1");
                     r.INVALID = 1;
                     return r;
                   }()});
  list = Start({.skip = std::nullopt});
  // After the delete the list holds "Alpha" and "broken", in that order, so the invalid query is
  // in row 2.
  ASSERT_TRUE(list.Choose(browse::QueryList, 2));
  EXPECT_EQ(list.Cell(browse::QueryList, 2, 1), "broken");
  ASSERT_TRUE(list.Press(browse::SelectButton));
  m = ui_.PendingMessage(thread_);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Query No Longer Valid");
  // The list and the wizard use the same caption for their warnings. Only the text shows which of
  // them is speaking, so both places check it.
  EXPECT_NE(m->text.find("You must edit the query"), std::string::npos);
  ui_.Answer(rt::ButtonOk, thread_);
  ASSERT_TRUE(list.Exists()) << "the list stays";
  ASSERT_TRUE(list.Press(browse::ChangeButton));
  m = ui_.PendingMessage(thread_);
  ASSERT_TRUE(m) << "the wizard warns as it opens";
  EXPECT_EQ(m->caption, "Query No Longer Valid");
  EXPECT_NE(m->text.find("You should go through the query"), std::string::npos);
  ui_.Answer(rt::ButtonOk, thread_);
  Window().Close();
  ASSERT_TRUE(Ended());
}

TEST_F(SavedListTest, QueriesThatCannotBeOpened) {
  // The last argument marks the query as typed text. It has no conditions, so no element rows are
  // stored.
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(1, "PASSWORDS", "typed", "PAS:Wait > 1", 1)});
  struct Case {
    WizardCall call;
    const char* caption;
  };
  // The first case asks for number 9, which is not in the file. The second asks for one that
  // exists but is typed, while typed queries are hidden.
  const Case cases[] = {
      {{.skip = std::nullopt, .queryNo = 9}, "ErrorLoadingQuery"},
      {{.skip = std::nullopt, .hideManual = 1, .queryNo = 1}, "Restricted Query"},
  };
  for (const Case& c : cases) {
    // Set again for each case, to prove that a refused query leaves the caller's text alone.
    query_ = "kept";
    Start(c.call);
    auto m = ui_.PendingMessage(thread_);
    ASSERT_TRUE(m) << c.caption;
    EXPECT_EQ(m->caption, c.caption);
    ui_.Answer(rt::ButtonOk, thread_);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(KQQW_Response, 0);
    EXPECT_EQ(query_.Clip(), "kept");
  }
  // Without HideManual a typed query opens on its text, with Manual hidden.
  WindowProbe w = Start({.skip = std::nullopt, .queryNo = 1});
  EXPECT_EQ(w.Choice(Pages), 5);
  EXPECT_EQ(w.Text(ManualText), "PAS:Wait > 1");
  // The query is already shown as text, so there is nothing for the button to switch to.
  EXPECT_FALSE(w.Visible(ManualButton));
  w.Close();
  ASSERT_TRUE(Ended());
}

TEST_F(SavedListTest, ANewQueryJoinsTheCallersByTheCombineDialog) {
  query_ = "PAS:Wait > 5";
  description_ = "waiting";
  // Joining needs both the permission and a query of the caller's, set just above. The description
  // is passed as well so that its joining can be checked.
  WindowProbe w = Start({.allowJoin = 1, .description = true});
  // Ticking the box sets the value, and the filter becomes PAS:Watch <> 0, as with comparison 11.
  AddCondition(w, FWatched, 0, [](WindowProbe& p) { p.Press(ValueCheck); });
  FinishUnsaved(w);
  WindowProbe combine = Window();
  ASSERT_TRUE(combine);
  EXPECT_EQ(combine.Title(), "Combine Queries");
  EXPECT_EQ(combine.Text(choice::ChoiceLine), "Please Select a Query Option");
  EXPECT_EQ(combine.Text(choice::FirstButton), " &AND Join to Previous Query");
  EXPECT_EQ(combine.Get(choice::SecondButton, rt::Prop::Icon).ToText(), "QWOR.ICO");
  ASSERT_TRUE(combine.Press(choice::FirstButton));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, WizardJoinedQuery);
  EXPECT_EQ(query_.Clip(), "(PAS:Wait > 5) AND (PAS:Watch <> 0)");
  // The new query was never saved and has no description, so a fixed text takes its place in the
  // joined one.
  EXPECT_EQ(description_.Clip(), "(waiting) AND (<Unsaved Query>)");

  // Not joined: the new query replaces the caller's.
  w = Start({.allowJoin = 1});
  AddTyped(w, FWait, 1, "1");
  FinishUnsaved(w);
  ASSERT_TRUE(Window().Press(choice::ThirdButton));
  ASSERT_TRUE(Ended());
  // The answer tells the caller what happened to its query: one value after a join, another when
  // the unsaved query replaced it.
  EXPECT_EQ(KQQW_Response, WizardUnsavedQuery);
  EXPECT_EQ(query_.Clip(), "PAS:Wait = 1");

  // From the list: OR Join with a saved query, without opening the wizard.
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(1, "PASSWORDS", "named", "UPPER(PAS:Name) = 'A'")});
  // The caller's query is still "PAS:Wait = 1" from the step before. That is the left side of the
  // join below.
  WindowProbe list = Start({.skip = std::nullopt, .allowJoin = 1});
  ASSERT_TRUE(list.Visible(browse::AndJoinButton));
  EXPECT_EQ(list.Text(browse::AndJoinButton), "  &AND Join");
  ASSERT_TRUE(list.Press(browse::OrJoinButton));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, WizardJoinedQuery);
  EXPECT_EQ(query_.Clip(), "(PAS:Wait = 1) OR (UPPER(PAS:Name) = 'A')");
}

TEST_F(SavedListTest, QueryOptionsAnswersByButtonOrNothing) {
  // The control 0 stands for no button at all: the window is closed instead, which must answer 0.
  const std::pair<rt::Control, int> cases[] = {
      {choice::FirstButton, 1}, {choice::SecondButton, 2}, {choice::ThirdButton, 3}, {0, 0}};
  for (auto [button, answer] : cases) {
    int result = -1;
    // The thread writes to a variable of this round of the loop, so it has to end before the round
    // does. The wait below sees to that.
    const int t = ui_.Start([&] { result = KQ_QWPREACTION(); });
    WindowProbe w = ui_.ActiveWindow(t);
    ASSERT_TRUE(w);
    EXPECT_EQ(w.Title(), "Query Options");
    EXPECT_EQ(w.Text(choice::FirstButton), "&Select a Previously Saved Query");
    EXPECT_EQ(w.Get(choice::ThirdButton, rt::Prop::Icon).ToText(), "QWNONE.ICO");
    if (button) ASSERT_TRUE(w.Press(button));
    else ASSERT_TRUE(w.Close());
    ASSERT_TRUE(ui_.WaitThreadEnded(t));
    EXPECT_EQ(result, answer);
  }
}

#ifndef _WIN32
// The library's own wheel procedure, as the window system would call it (natively, where the
// library's procedure can be reached by name).
TEST_F(SavedListTest, TheWheelMovesTheWizardsLists) {
  WindowProbe w = Start();
  // Kept in a variable because it is used once more after the window has closed.
  const auto handle = reinterpret_cast<rt::os::WindowHandle>(w.Raw()->NativeHandle());
  ASSERT_TRUE(w.Choose(FieldList, 1));
  ASSERT_TRUE(w.Focus(FieldList));
  auto wheel = [&](int notches) {
    // The message carries the wheel's movement in the upper half of its parameter, 120 for a notch
    // and negative towards the user. Two notches back are -240, which is 0xFF10 in 16 bits and
    // 0xFF100000 once shifted. The cast to 16 bits keeps the sign from filling the bits above.
    const std::uintptr_t wp = static_cast<std::uintptr_t>(static_cast<std::uint16_t>(notches * 120)) << 16;
    // Runs on the thread that owns the window, as the window system would do it. The result 1
    // means that the procedure dealt with the message itself.
    return rt::test::RunOnWindowThread(thread_, const_cast<rt::Window*>(w.Raw()), [&] { ui_.Settle(); },
                                       [&](rt::Window&) { return tamsel::MouseWheelWindowProc(handle, 0x020A, wp, 0) == 1; });
  };
  ASSERT_TRUE(wheel(-2));
  EXPECT_EQ(w.Choice(FieldList), 3) << "two notches towards the user: two rows down";
  ASSERT_TRUE(wheel(1));
  EXPECT_EQ(w.Choice(FieldList), 2);
  w.Close();
  ASSERT_TRUE(Ended());
  // The window has gone from the registry: a late message goes to the default procedure.
  EXPECT_EQ(tamsel::MouseWheelWindowProc(handle, 0x020A, 0, 0), 0);
}
#endif

}  // namespace
}  // namespace querytest
