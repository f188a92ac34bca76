// The query wizard as its caller and its user meet it: the pages and their buttons, the filter
// each kind of condition gives, joining, changing and deleting conditions, the typed query, and
// the ways out.

#include "platform/core/Picture.h"
#include "platform/ui/Keys.h"
#include "tests/unit/querywiz/WizardFixture.h"

namespace querytest {
namespace {

// Walks one condition from page 1 to page 4 and out, reading the state of the controls after each
// step. The order matters: a press of Next opens the page that the checks after it read, so a step
// can't be moved without its checks.
TEST_F(WizardTest, DescriptionBeginsWithBStepByStep) {
  WindowProbe w = Start({.description = true});
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "(New Query)");
  EXPECT_EQ(w.Text(WizardTitle), "Query Wizard");
  EXPECT_EQ(w.Choice(Pages), 1);
  EXPECT_EQ(w.Text(FieldHeader), "Field Selection");
  EXPECT_EQ(w.Text(FieldHint), "Select a field from the list below.");
  EXPECT_EQ(w.Get(FieldList, rt::Prop::Heading, 1).ToText(), "Fields to Evaluate");
  EXPECT_EQ(w.Cell(FieldList, 2, 1), "Description");
  EXPECT_EQ(w.Choice(FieldList), 1) << "the first field selected";
  EXPECT_TRUE(w.Visible(BackButton));
  // Back is shown but disabled on page 1, as there is no page before it; it comes alive on page 2
  // and is hidden on page 4, where the buttons of the condition list take over.
  EXPECT_FALSE(w.Enabled(BackButton));
  EXPECT_TRUE(w.Visible(NextButton));
  EXPECT_TRUE(w.Get(NextButton, rt::Prop::Default).IsTrue());
  EXPECT_FALSE(w.Visible(FinishButton));
  EXPECT_TRUE(w.Visible(ManualButton));
  EXPECT_EQ(w.Text(NextButton), "&Next >");
  EXPECT_EQ(w.Get(NextButton, rt::Prop::Tip).ToText(), "Goto Next Page");
  EXPECT_EQ(w.Get(NextButton, rt::Prop::Msg).ToText(), "Go Forward to the Next Page");

  ASSERT_TRUE(w.Choose(FieldList, FDescription));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Pages), 2);
  EXPECT_TRUE(w.Enabled(BackButton));
  EXPECT_EQ(w.Get(OperationList, rt::Prop::Items).ToInteger(), 10) << "a text field offers ten operations";
  EXPECT_EQ(w.Cell(OperationList, 7, 1), "Begins With");
  EXPECT_EQ(w.Choice(OperationList), 1);
  // Row 7 is the "Begins With" just read from the list. The heading of page 3 is put together from
  // this choice and the field, which is how the test knows that both were carried over.
  ASSERT_TRUE(w.Choose(OperationList, 7));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Pages), 3);
  EXPECT_EQ(w.Text(ValueHeading), "Description Begins With:");
  EXPECT_EQ(w.Text(ConstantRadio), "Constant &Value");
  EXPECT_EQ(w.Get(ValueEntry, rt::Prop::Picture).ToText(), "@S60");
  EXPECT_EQ(w.Text(MatchCheck), "Compare Using Case Sensitive Matching");
  EXPECT_FALSE(w.Visible(LookupButton));
  ASSERT_TRUE(w.Type(ValueEntry, "b"));
  ASSERT_TRUE(w.Press(NextButton));

  EXPECT_EQ(w.Choice(Pages), 4);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Description Begins With b", ""}));
  EXPECT_FALSE(w.Visible(BackButton));
  EXPECT_FALSE(w.Visible(NextButton));
  EXPECT_TRUE(w.Visible(FinishButton));
  // The default button moves from Next to Finish here, so Enter would end the wizard on this page
  // and step forward on the earlier ones.
  EXPECT_TRUE(w.Get(FinishButton, rt::Prop::Default).IsTrue());
  EXPECT_EQ(w.Get(ConditionList, rt::Prop::Heading, 1).ToText(), "Current Query");
  FinishUnsaved(w);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, WizardUnsavedQuery);
  // The typed "b" keeps its case in the condition line, but the filter compares in upper case
  // because the case box was left alone. The length given to SUB is that of the value: one letter
  // gives SUB(...,1,1).
  EXPECT_EQ(query_.Clip(), "UPPER(SUB(PAS:Description,1,1)) = 'B'");
  EXPECT_EQ(description_.Clip(), "UPPER(SUB(PAS:Description,1,1)) = 'B'") << "an unsaved query describes itself";
}

// Runs a table of single conditions, one wizard run for each, and compares the resulting filter as
// text. A new kind of condition needs just a new row, as the loop knows nothing about the kinds.
TEST_F(WizardTest, EachKindOfConditionGivesItsFilter) {
  // The filter holds a date as a number. The expected number comes from the same date text that
  // the case types, so the row does not depend on a hand-counted day.
  const int day = rt::Deformat("1/15/2024", "@d17").ToInteger();
  struct Case {
    int field, op;
    // Fills in the value page. A function rather than a text, because some kinds are answered with
    // a check box, a list choice or a button instead of typing.
    std::function<void(WindowProbe&)> value;
    std::string filter;
  };
  // The text is captured by value: the inner function runs later, in the loop, when the parameter
  // of the outer one is gone. An ASSERT in here leaves just this function, so the loop goes on and
  // compares the filter all the same.
  auto typed = [](std::string t) { return [t](WindowProbe& w) { ASSERT_TRUE(w.Type(ValueEntry, t)); }; };
  // The same check box does two things: on a number it wraps the field in ABS, on a text it takes
  // away the UPPER on both sides. CompareTo 2 compares with another field and 3 with a typed
  // expression, which goes in without quotes and, like a value, in upper case. "Does not begin
  // with" takes its length from the value: "xy" gives SUB(...,1,2). A quote inside a value is
  // doubled, so O'Brien becomes 'O''Brien'.
  const Case cases[] = {
      {FWait, 3, typed("5"), "PAS:Wait > 5"},
      {FWait, 5, typed(""), "PAS:Wait => 0"},                   // a blank number is 0
      {FWait, 6, [](WindowProbe& w) { w.Type(ValueEntry, "7"); w.Press(MatchCheck); }, "ABS(PAS:Wait) <= 7"},
      {FExpires, 1, typed("1/15/2024"), "PAS:Expires = " + std::to_string(day)},
      {FWatched, 0, [](WindowProbe& w) { ASSERT_TRUE(w.Press(ValueCheck)); }, "PAS:Watch <> 0"},
      {FWatched, 0, [](WindowProbe&) {}, "PAS:Watch = 0"},
      {FKind, 1, [](WindowProbe& w) { ASSERT_TRUE(w.Choose(ValueList, 2)); }, "UPPER(PAS:Custom1) = 'WORK'"},
      {FKind, 8, typed("or"), "INSTRING('OR',UPPER(PAS:Custom1),1,1)"},   // a choice field takes a typed value
      {FName, 2, [](WindowProbe& w) { w.Choose(CompareTo, 2); ASSERT_TRUE(w.Choose(ValueList, FCategory)); },
       "UPPER(PAS:Name) <> UPPER(PAS:Category)"},
      {FDescription, 10, [](WindowProbe& w) { w.Choose(CompareTo, 3); w.Type(ValueEntry, "PAS:Name"); },
       "NOT INSTRING(PAS:NAME,UPPER(PAS:Description),1,1)"},
      {FDescription, 9, typed("xy"), "UPPER(SUB(PAS:Description,1,2)) <> 'XY'"},
      {FName, 1, [](WindowProbe& w) { w.Type(ValueEntry, "O'Brien"); w.Press(MatchCheck); }, "PAS:Name = 'O''Brien'"},
      {FName, 1, [](WindowProbe& w) { ASSERT_TRUE(w.Press(LookupButton)); }, "UPPER(PAS:Name) = 'LOOKED UP'"},
  };
  // The filter is read after the wizard has ended, since it is on finishing that the caller's
  // query is filled. The ASSERT stops the loop if a window stays open, before another wizard is
  // started on top of it.
  for (const Case& c : cases) {
    WindowProbe w = Start();
    AddCondition(w, c.field, c.op, c.value);
    FinishUnsaved(w);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(KQQW_Response, WizardUnsavedQuery) << c.filter;
    EXPECT_EQ(query_.Clip(), c.filter);
  }
  // The driver keeps the messages of all the runs, so one look after the loop covers the whole
  // table.
  const std::vector<rt::MessageRequest> shown = ui_.Messages();
  EXPECT_TRUE(std::none_of(shown.begin(), shown.end(),
                           [](const rt::MessageRequest& m) { return m.caption == "Invalid Query"; }))
      << "a quote in a value leaves the filter valid";
}

// Builds "A AND B OR C" in one window, then changes it line by line. Later steps rely on the line
// numbers left by earlier ones, so a step added in the middle shifts the choices below it.
TEST_F(WizardTest, ConditionsJoinAndChangeOnTheirPage) {
  WindowProbe w = Start();
  AddTyped(w, FCategory, 1, "Bank");
  ASSERT_TRUE(w.Press(AndButton));
  EXPECT_EQ(w.Choice(Pages), 1) << "AND asks for the next condition";
  // The way back from page 4 to page 1 must also undo the change of buttons: Next is the default
  // again and Finish is hidden, or a half-made condition could be finished.
  EXPECT_TRUE(w.Get(NextButton, rt::Prop::Default).IsTrue());
  EXPECT_FALSE(w.Visible(FinishButton));
  AddTyped(w, FWait, 3, "5");
  ASSERT_TRUE(w.Press(OrButton));
  // The check box field has no operation to choose, hence the 0. Its ticked state becomes the
  // wording "Is Checked" in the list.
  AddCondition(w, FWatched, 0, [](WindowProbe& p) { p.Press(ValueCheck); });
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Category Is Equal To Bank", "AND", "Wait Is Greater Than 5", "OR",
                                                 "Watched Is Checked", ""}));
  // Change on a conjunction line swaps it; on a blank one, or Delete on a conjunction, nothing.
  ASSERT_TRUE(w.Choose(ConditionList, 2));
  ASSERT_TRUE(w.Press(ChangeButton));
  ASSERT_TRUE(w.Choose(ConditionList, 6));
  ASSERT_TRUE(w.Press(ChangeButton));
  ASSERT_TRUE(w.Choose(ConditionList, 4));
  ASSERT_TRUE(w.Press(DeleteButton));
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Category Is Equal To Bank", "OR", "Wait Is Greater Than 5", "OR",
                                                 "Watched Is Checked", ""}));
  // Change on a condition line takes it back to page 1 with its field and operation.
  ASSERT_TRUE(w.Choose(ConditionList, 3));
  ASSERT_TRUE(w.Press(ChangeButton));
  EXPECT_EQ(w.Choice(Pages), 1);
  EXPECT_EQ(w.Choice(FieldList), FWait);
  // Next without choosing a field: the changed condition's own field is already selected, and page
  // 2 opens on its operation, 3, in place of the first one that a new condition gets.
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(OperationList), 3);
  ASSERT_TRUE(w.Choose(OperationList, 4));
  ASSERT_TRUE(w.Press(NextButton));
  // The old value is still there although the operation was changed from 3 to 4 on the way.
  EXPECT_EQ(w.Text(ValueEntry), "5");
  ASSERT_TRUE(w.Type(ValueEntry, "9"));
  ASSERT_TRUE(w.Press(NextButton));
  // Rows in the list count from 1 and the vector from 0, so row 3 is element 2.
  EXPECT_EQ(Lines(w)[2], "Wait Is Less Than 9");
  EXPECT_EQ(Lines(w)[3], "OR") << "the changed condition keeps its conjunction";
  // Deleting the last condition blanks the conjunction before it.
  ASSERT_TRUE(w.Choose(ConditionList, 5));
  ASSERT_TRUE(w.Press(DeleteButton));
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Category Is Equal To Bank", "OR", "Wait Is Less Than 9", ""}));
  FinishUnsaved(w);
  ASSERT_TRUE(Ended());
  // The conditions are strung together in list order, with a blank on both sides of the
  // conjunction and no brackets. The blank last conjunction leaves no trace at the end.
  EXPECT_EQ(query_.Clip(), "UPPER(PAS:Category) = 'BANK' OR PAS:Wait < 9");
}

// What Cancel does depends on the conditions already made: with none it ends the wizard, with at
// least one it drops the half-made condition and returns to page 4. The test goes through both,
// then the detour over the typed query and the close box.
TEST_F(WizardTest, CancelGoesBackToTheConditionsOrLeaves) {
  // A query that isn't empty, so that one left alone can be told from one that was cleared.
  query_ = "PAS:Wait > 1";
  WindowProbe w = Start();
  EXPECT_TRUE(w.Press(CancelButton)) << "no condition yet: Cancel leaves";
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, 0);
  EXPECT_EQ(query_.Clip(), "PAS:Wait > 1");

  w = Start();
  AddTyped(w, FWait, 1, "3");
  ASSERT_TRUE(w.Press(AndButton));
  ASSERT_TRUE(w.Choose(FieldList, FName));
  // Stops on page 2, with the second condition begun but not complete, so that Cancel has
  // something to throw away.
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(CancelButton));
  EXPECT_EQ(w.Choice(Pages), 4);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Wait Is Equal To 3", ""})) << "the AND is taken back";
  // The only condition deleted: page 1 for a new one; Cancel there leaves.
  ASSERT_TRUE(w.Choose(ConditionList, 1));
  ASSERT_TRUE(w.Press(DeleteButton));
  EXPECT_EQ(w.Choice(Pages), 1);
  ASSERT_TRUE(w.Press(CancelButton));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, 0);

  // AND, then on to type the query by hand from page 1, 2 or 3, and back: the AND is taken back
  // too, and the conditions still make a valid filter.
  w = Start({.hideManual = 0});
  AddTyped(w, FWait, 1, "3");
  // HideManual is given as 0 for the sake of this loop. If it were omitted, Manual would stay
  // hidden after the first visit to page 5 and the second pass could not press it.
  for (int page : {1, 2, 3}) {
    ASSERT_TRUE(w.Press(AndButton)) << page;
    ASSERT_TRUE(w.Choose(FieldList, FName)) << page;
    // Presses Next page-1 times: not at all for page 1, twice for page 3, where page 2 is passed
    // with the operation it has selected by itself.
    for (int next = 1; next < page; ++next) ASSERT_TRUE(w.Press(NextButton)) << page;
    EXPECT_EQ(w.Choice(Pages), page);
    ASSERT_TRUE(w.Press(ManualButton)) << page;
    // The waiting AND shows in the text, but the field chosen for the unfinished condition does
    // not.
    EXPECT_EQ(w.Text(ManualText), "PAS:Wait = 3 AND") << page;
    ASSERT_TRUE(w.Press(CancelButton)) << page;
    EXPECT_EQ(w.Choice(Pages), 4) << page;
    // The list is back to its state before the AND, which lets the next pass begin from the same
    // place.
    EXPECT_EQ(Lines(w), (std::vector<std::string>{"Wait Is Equal To 3", ""})) << page;
  }
  FinishUnsaved(w);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(query_.Clip(), "PAS:Wait = 3");
  // Finishing has just replaced the caller's query, so it is set again for the comparison after
  // the close box.
  query_ = "PAS:Wait > 1";

  // The close box: cancelled, the caller's query as it was.
  w = Start();
  AddTyped(w, FWait, 1, "3");
  // Unlike Cancel, closing the window ends the wizard at once, even from page 4 with a condition
  // in the list.
  ASSERT_TRUE(w.Close());
  ASSERT_TRUE(Ended());
  EXPECT_EQ(KQQW_Response, 0);
  EXPECT_EQ(query_.Clip(), "PAS:Wait > 1");
}

// Page 5 holds the query as free text. The test covers inserting fields, refusing a broken text,
// and the way back, on which the text is dropped in favour of the conditions.
TEST_F(WizardTest, ATypedQueryIsCheckedAndFinishingOnTheConditionsIgnoresIt) {
  WindowProbe w = Start();
  AddTyped(w, FWait, 3, "2");
  ASSERT_TRUE(w.Press(ManualButton));
  EXPECT_EQ(w.Choice(Pages), 5);
  EXPECT_EQ(w.Text(ManualText), "PAS:Wait > 2");
  EXPECT_FALSE(w.Visible(ManualButton));
  EXPECT_EQ(w.Text(ManualHeader), "Manual Override");
  // A field chosen in the list goes in at the cursor.
  ASSERT_TRUE(w.Type(ManualText, "PAS:Wait > 2 AND "));
  ASSERT_TRUE(w.Focus(ManualText));
  w.Key(rt::EndKey);
  ASSERT_TRUE(w.Choose(ManualFieldList, FName));
  // The double click needs the focus on the list, so the text control has lost it by then. The
  // insertion must still land where the cursor stood in the text.
  ASSERT_TRUE(w.Focus(ManualFieldList));
  ASSERT_TRUE(w.Key(rt::MouseLeft2));
  EXPECT_EQ(w.Text(ManualText), "PAS:Wait > 2 AND PAS:Name") << "the blank before the cursor is kept";
  // And in the middle of the text, at the cursor.
  ASSERT_TRUE(w.Type(ManualText, "PAS:Wait > 2 AND  = 'x'"));
  ASSERT_TRUE(w.Focus(ManualText));
  w.Key(rt::HomeKey);
  // "PAS:Wait > 2 AND " is 17 characters long, so 17 steps right from Home put the cursor between
  // the two blanks. The name then has one blank on either side.
  for (int i = 0; i < 17; ++i) w.Key(rt::RightKey);
  ASSERT_TRUE(w.Focus(ManualFieldList));
  ASSERT_TRUE(w.Key(rt::MouseLeft2));
  EXPECT_EQ(w.Text(ManualText), "PAS:Wait > 2 AND PAS:Name = 'x'");
  // A text that does not evaluate is refused, and the wizard stays.
  ASSERT_TRUE(w.Type(ManualText, "PAS:Wait >"));
  // A plain Press, not FinishUnsaved, because the wizard stops at a message here, which must be
  // answered before it goes on.
  ASSERT_TRUE(w.Press(FinishButton));
  auto m = ui_.PendingMessage(thread_);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Invalid Query");
  EXPECT_EQ(m->text, "The query you have designed is invalid.\nPlease review your query and correct the problem.");
  ui_.Answer(rt::ButtonOk, thread_);
  EXPECT_EQ(w.Choice(Pages), 5);
  // Cancel returns to the conditions; finishing there rebuilds the text from them.
  ASSERT_TRUE(w.Press(CancelButton));
  EXPECT_EQ(w.Choice(Pages), 4);
  EXPECT_FALSE(w.Visible(ManualButton)) << "omitted HideManual: Manual stays hidden once page 5 was reached";
  FinishUnsaved(w);
  ASSERT_TRUE(Ended());
  // The filter comes from the condition and not from the broken text "PAS:Wait >" that was left on
  // page 5.
  EXPECT_EQ(query_.Clip(), "PAS:Wait > 2");

  // HideManual given as 0: Manual comes back; given as 1: it never shows.
  w = Start({.hideManual = 0});
  AddTyped(w, FWait, 3, "2");
  w.Press(ManualButton);
  // The same trip to page 5 and back that left the button hidden when HideManual was omitted.
  w.Press(CancelButton);
  EXPECT_TRUE(w.Visible(ManualButton));
  w.Close();
  ASSERT_TRUE(Ended());
  w = Start({.hideManual = 1});
  EXPECT_FALSE(w.Visible(ManualButton));
  w.Close();
  ASSERT_TRUE(Ended());
}

// Calls the wizard directly instead of through Start(), in order to hand it a query string that is
// shorter than the filter to come.
TEST_F(WizardTest, AQueryTooLongForTheCallerIsRefusedNeverCut) {
  rt::String<20> small("PAS:Wait > 1");
  // The function works on the string by reference, so the wizard must have ended before the test
  // returns; the ASSERT on Ended() below sees to that. The thread number is kept in the fixture's
  // member, which the message calls below use.
  thread_ = ui_.Start([&] {
    rt::BindScope names;
    rt::BindRecord(PasswordLayout(), &account_);
    rt::TextRef query(small);
    const std::uint8_t skip = 1;
    KQ_QWIZARD(&fields_, "PASSWORDS", &query, nullptr, &skip, nullptr, nullptr, nullptr);
  });
  WindowProbe w = Window();
  // The filter would be UPPER(PAS:Description) = 'A LONG DESCRIPTION', 45 characters against the
  // 20 that the caller has room for.
  AddTyped(w, FDescription, 1, "a long description");
  ASSERT_TRUE(w.Press(FinishButton));
  auto m = ui_.PendingMessage(thread_);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Query Too Long");
  ui_.Answer(rt::ButtonOk, thread_);
  EXPECT_EQ(w.Choice(Pages), 4) << "the wizard stays";
  w.Close();
  ASSERT_TRUE(Ended());
  // The old text is whole: neither the refused Finish nor the close box wrote to it.
  EXPECT_EQ(small.Clip(), "PAS:Wait > 1");
}

// Texts 71 and 72 carry a font name and size, and text 170 chooses the picture. They are set
// before the Start that is to show them, and one window is closed before the next is opened.
TEST_F(WizardTest, TheWizardsFontsComeFromTheDisplayTexts) {
  KQ_SETQWDISPLAYTEXT(71, "Arial");
  KQ_SETQWDISPLAYTEXT(72, "9");
  WindowProbe w = Start();
  EXPECT_EQ(w.Get(NextButton, rt::Prop::FontName).ToText(), "Arial");
  EXPECT_EQ(w.Get(NextButton, rt::Prop::FontSize).ToInteger(), 9);
  // The list, header, title and hint keep sizes and a font of their own, which shows that texts 71
  // and 72 do not spill over to them.
  EXPECT_EQ(w.Get(FieldList, rt::Prop::FontSize).ToInteger(), 8);
  EXPECT_EQ(w.Get(FieldHeader, rt::Prop::FontSize).ToInteger(), 10);
  EXPECT_EQ(w.Get(WizardTitle, rt::Prop::FontSize).ToInteger(), 12);
  EXPECT_EQ(w.Get(FieldHint, rt::Prop::FontName).ToText(), "MS Sans Serif");
  KQ_SETQWDISPLAYTEXT(170, "2");
  w.Close();
  ASSERT_TRUE(Ended());
  w = Start();
  EXPECT_FALSE(w.Visible(PictureOne));
  EXPECT_TRUE(w.Visible(PictureTwo));
  w.Close();
  ASSERT_TRUE(Ended());
  // Text 170 is read in two ways: "2" picks the second picture, while words like these are shown
  // themselves in place of a picture.
  KQ_SETQWDISPLAYTEXT(170, "Find your accounts");
  w = Start();
  EXPECT_FALSE(w.Visible(PictureOne));
  EXPECT_TRUE(w.Visible(PictureText));
  EXPECT_EQ(w.Text(PictureText), "Find your accounts");
  w.Close();
  ASSERT_TRUE(Ended());
}

}  // namespace
}  // namespace querytest
