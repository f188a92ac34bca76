// The report wizard's three pages and the Sort Designer: the column layout and its buttons, the
// sort options, the group-break options and what OK, Cancel, Save and Save As leave behind.
#include "platform/ui/Keys.h"
#include "tests/unit/reportwiz/ReportFixture.h"

namespace rwtest {
namespace {

using namespace reportwizard;
namespace sd = sortdesigner;
namespace nf = nameform;

// Drives the wizard through a window probe, as a user would, and checks both the screen and the
// data behind it. StartWizard runs the wizard in a thread of its own; the test takes the active
// window, presses and chooses, and waits for the thread to end before it reads wizardResult_. The
// columns, the order and the breaks live in the fixture's f_, which the tests fill before the
// start and read while the window is open or after it has closed. That result is -1 after OK, 0
// after closing without it, and the definition's id after a save.
class WizardTest : public ReportTest {
 protected:
  // The states of the column buttons: Remove, Up, Down, OK, Average, Total (1 enabled), then the
  // boxes' ticks.
  std::string ButtonStates(rt::test::WindowProbe& w) {
    // One string for all eight states lets a failed comparison show the whole row at once. With
    // "110101 01" Remove, Up, OK and Total can be pressed, Down and Average cannot, and only Total
    // is ticked.
    std::string s;
    for (rt::Control c : {RemoveButton, MoveUpButton, MoveDownButton, OkButton, AverageCheck, TotalCheck})
      s += w.Enabled(c) ? '1' : '0';
    s += ' ';
    s += w.Get(AverageCheck, rt::Prop::UseValue).ToText();
    s += w.Get(TotalCheck, rt::Prop::UseValue).ToText();
    return s;
  }
  // Rows are counted from 1, so the index found gets one added. The list is read afresh on each
  // call because every field added leaves it and moves the later rows up. A failed ASSERT returns
  // from this helper only; the calling test runs on.
  void AddColumn(rt::test::WindowProbe& w, const std::string& desc) {
    auto rows = Rows(w, AvailableList);
    auto at = std::find(rows.begin(), rows.end(), desc);
    ASSERT_NE(at, rows.end()) << desc;
    ASSERT_TRUE(w.Choose(AvailableList, static_cast<int>(at - rows.begin()) + 1));
    ASSERT_TRUE(w.Press(AddButton));
  }
};

TEST_F(WizardTest, TheLayoutPageMovesFieldsAndTicksTotals) {
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  EXPECT_EQ(w.Title(), "Modify Report Format ()");
  EXPECT_EQ(w.Text(WizardText), "Custom Report Wizard");
  EXPECT_EQ(w.Get(WizardPicture, rt::Prop::Image).ToText(), "REPORT.GIF");
  EXPECT_FALSE(w.Visible(SaveButton));
  EXPECT_FALSE(w.Visible(SaveAsButton));
  EXPECT_FALSE(w.Enabled(BackButton));
  // With no columns there is nothing to remove, move or total, and OK is off too: a layout needs
  // at least one column.
  EXPECT_EQ(ButtonStates(w), "000000 00");
  EXPECT_TRUE(w.Enabled(AddButton));

  AddColumn(w, "Category");  // may not be totalled
  EXPECT_EQ(ButtonStates(w), "100100 00");
  AddColumn(w, "Amount");
  // The new column is the selected one. Amount is in row 2 of 2, so it can go up but not down, and
  // unlike Category it can be averaged or totalled.
  EXPECT_EQ(ButtonStates(w), "110111 00");
  ASSERT_TRUE(w.Press(TotalCheck));
  // Average and Total exclude each other: ticking one disables the other box.
  EXPECT_EQ(ButtonStates(w), "110101 01");
  // The second press takes the tick away, which is what makes Average pressable on the next line.
  ASSERT_TRUE(w.Press(TotalCheck));
  ASSERT_TRUE(w.Press(AverageCheck));
  EXPECT_EQ(ButtonStates(w), "110110 10");
  // The number after the colon is the column's TOTAL value: 0 for a field that cannot be totalled,
  // -1 for one that can but is not, -2 for totalled and -3 for averaged.
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"Category:0", "Amount:-3"}));

  // Moving keeps the moved row selected.
  ASSERT_TRUE(w.Press(MoveUpButton));
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"Amount:-3", "Category:0"}));
  EXPECT_EQ(w.Choice(ColumnList), 1);
  // In the top row Up goes off and Down comes on, while the average tick has moved along with its
  // column.
  EXPECT_EQ(ButtonStates(w), "101110 10");
  ASSERT_TRUE(w.Press(MoveDownButton));
  EXPECT_EQ(w.Choice(ColumnList), 2);

  // A column removed while averaged comes back averaged; the available list stays in order.
  ASSERT_TRUE(w.Choose(ColumnList, 2));
  // The double click works on the list chosen just before it: here it removes the column, and
  // after the Choose on the available list it adds the field.
  ASSERT_TRUE(w.Key(rt::MouseLeft2));
  EXPECT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Amount", "Description", "Logins", "User Name"}));
  ASSERT_TRUE(w.Choose(AvailableList, 1));
  ASSERT_TRUE(w.Key(rt::MouseLeft2));
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"Category:0", "Amount:-3"}));

  // Every field a column: Add cannot be pressed until one goes back.
  for (const char* d : {"Description", "Logins", "User Name"}) AddColumn(w, d);
  // Two columns were there and three more are added, which uses up all five fields.
  EXPECT_TRUE(Rows(w, AvailableList).empty());
  EXPECT_FALSE(w.Enabled(AddButton));
  ASSERT_TRUE(w.Press(RemoveButton));
  EXPECT_TRUE(w.Enabled(AddButton));

  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(wizardResult_, -1);
}

TEST_F(WizardTest, RowsDraggedBetweenTheListsMoveAsAddAndRemoveMoveThem) {
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  ASSERT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Amount", "Category", "Description", "Logins", "User Name"}));
  // Looks the row up by description at the moment of the drag, since earlier drags have shortened
  // the list.
  auto drag = [&](const std::string& desc, int dropRow) {
    auto rows = Rows(w, AvailableList);
    const int row = static_cast<int>(std::find(rows.begin(), rows.end(), desc) - rows.begin()) + 1;
    return w.Drag(AvailableList, row, ColumnList, dropRow);
  };
  // A field goes in at the column under the mouse; below the last column (or on an empty list)
  // it goes last. The new column is the selected one.
  struct Case {
    const char* field;
    // Row 0 stands for a drop that is on no column, below the last one or on an empty list.
    int dropRow;
    std::vector<std::string> columns;
    int selected;
  } cases[] = {
      {"Logins", 0, {"Logins:-1"}, 1},
      {"Amount", 1, {"Amount:-1", "Logins:-1"}, 1},
      {"User Name", 2, {"Amount:-1", "User Name:0", "Logins:-1"}, 2},
      {"Category", 0, {"Amount:-1", "User Name:0", "Logins:-1", "Category:0"}, 4},
  };
  // The cases build on each other and cannot be reordered. Amount dropped on row 1 pushes Logins
  // to row 2, User Name dropped on row 2 goes between them, and Category dropped on no row ends up
  // fourth.
  for (const Case& c : cases) {
    ASSERT_TRUE(drag(c.field, c.dropRow)) << c.field;
    EXPECT_EQ(f_.Columns(), c.columns) << c.field;
    EXPECT_EQ(w.Choice(ColumnList), c.selected) << c.field;
  }
  EXPECT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Description"}));
  // Category was dropped last and is in row 4 of 4, so Down is off, and so are both boxes because
  // it cannot be totalled.
  EXPECT_EQ(ButtonStates(w), "110100 00") << "the buttons follow the column chosen";

  // A totalled column dropped back on the fields goes back in order, and comes back totalled.
  ASSERT_TRUE(w.Choose(ColumnList, 1));
  ASSERT_TRUE(w.Press(TotalCheck));
  ASSERT_TRUE(w.Drag(ColumnList, 1, AvailableList, 1));
  EXPECT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Amount", "Description"}));
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"User Name:0", "Logins:-1", "Category:0"}));
  ASSERT_TRUE(drag("Amount", 3));
  // The -2 shows that the total survived the trip through the available list. Dropped on row 3,
  // Amount pushes Category to row 4.
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"User Name:0", "Logins:-1", "Amount:-2", "Category:0"}));
  // A list does not take its own rows.
  EXPECT_FALSE(w.Drag(ColumnList, 1, ColumnList, 3));
  EXPECT_FALSE(w.Drag(AvailableList, 1, AvailableList, 1));

  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(wizardResult_, -1);
}

TEST_F(WizardTest, ColumnsAlreadyChosenAreNotOffered) {
  // The fields are set in the queue's buffer first; Add then stores them as one row. This has to
  // happen before the wizard starts, as it sorts out the fields on offer from the columns it
  // finds.
  f_.columns->DESC = "Logins";
  f_.columns->FLDEQUATE = 14;
  f_.columns->NAME = "ACC:Logins";
  f_.columns->TOTAL = -2;
  f_.columns.Add();
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  EXPECT_EQ(Rows(w, AvailableList), (std::vector<std::string>{"Amount", "Category", "Description", "User Name"}));
  EXPECT_EQ(Rows(w, ColumnList), (std::vector<std::string>{"Logins"}));
  // The only column is selected from the start, so neither Up nor Down is on. Its TOTAL of -2
  // shows as a ticked Total box, which disables Average.
  EXPECT_EQ(ButtonStates(w), "100101 01");
}

TEST_F(WizardTest, TheSortOptionFollowsTheOrderGiven) {
  struct Case {
    const char* order;
    const char* option;
    // The row expected in the predefined list, or 0 where that list is hidden and its choice is
    // not checked.
    int predefinedRow;
  };
  // An empty order gives "U", an order equal to a predefined one gives "S" with that row chosen,
  // and any other order gives "D". "-ACC:Amount" equals the second order added below, hence row 2.
  const Case cases[] = {{"", "U", 0}, {"-ACC:Amount", "S", 2}, {"ACC:Logins", "D", 0}};
  AddPredefined("By category", "UPPER(ACC:Category)");
  AddPredefined("Largest first", "-ACC:Amount");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    f_.order = c.order;
    int t = StartWizard();
    auto w = ui_.ActiveWindow(t);
    ASSERT_TRUE(w.Press(NextButton));
    EXPECT_EQ(w.Choice(WizardSheet), 2);
    EXPECT_TRUE(w.Enabled(BackButton));
    EXPECT_EQ(w.Get(SortOption, rt::Prop::UseValue).ToText(), c.option);
    const std::string o = c.option;
    EXPECT_EQ(w.Visible(PredefinedList), o == "S");
    EXPECT_EQ(w.Visible(DefineSortButton), o == "D");
    EXPECT_EQ(w.Visible(SortText), o == "D");
    if (c.predefinedRow) {
      EXPECT_EQ(w.Choice(PredefinedList), c.predefinedRow);
    }
    // Each round must end its wizard before the next one starts with another order.
    ASSERT_TRUE(w.Press(CancelButton));
    EXPECT_TRUE(ui_.WaitThreadEnded(t));
  }
}

TEST_F(WizardTest, ThePredefinedAndCustomOrdersDescribeThemselves) {
  AddPredefined("By category", "UPPER(ACC:Category),-ACC:Amount");
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(NextButton));
  // The options are chosen by position: 1 is the default order, 2 a predefined one and 3 a custom
  // one. Choosing 2 takes the first predefined row at once and copies its order to f_.order.
  ASSERT_TRUE(w.Choose(SortOption, 2));
  EXPECT_EQ(w.Choice(PredefinedList), 1);
  EXPECT_EQ(std::string(f_.order.View()), "UPPER(ACC:Category),-ACC:Amount");
  // The description leaves out UPPER and puts a descending field in angle brackets, so
  // "-ACC:Amount" reads "<Amount>".
  EXPECT_EQ(w.Text(SortText), "Category, <Amount>");
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Text(FirstLevelField), "Category");
  EXPECT_EQ(w.Text(SecondLevelField), "Amount");
  // The break page is the last one, so Next is off here even though there are sort items.
  EXPECT_FALSE(w.Enabled(NextButton));
  ASSERT_TRUE(w.Press(BackButton));

  // A custom order starts empty here and is made in the Sort Designer.
  ASSERT_TRUE(w.Choose(SortOption, 3));
  ASSERT_TRUE(w.Press(DefineSortButton));
  auto designer = ui_.ActiveWindow(t);
  EXPECT_EQ(designer.Title(), "Sort Designer");
  ASSERT_TRUE(designer.Press(sd::ClearAllButton));
  ASSERT_TRUE(designer.Press(sd::OkButton));
  EXPECT_EQ(std::string(f_.order.View()), "");
  EXPECT_EQ(w.Text(SortText), "Click the \"Define Sort Order\" button to create your custom sort order.");
  EXPECT_FALSE(w.Enabled(NextButton)) << "no sort items: no group breaks";
}

TEST_F(WizardTest, TheSortDesignerReadsAndWritesOrders) {
  f_.order = "-UPPER(ACC:Category),ACC:Amount";
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(DefineSortButton));
  auto d = ui_.ActiveWindow(t);
  // "(none)" and the fields by description.
  EXPECT_EQ(Rows(d, sd::FieldList1), (std::vector<std::string>{"(none)", "Amount", "Category", "Description", "Logins"}));
  EXPECT_EQ(d.Text(sd::FieldList1), "Category");
  EXPECT_EQ(d.Text(sd::Direction1), "Descending");
  EXPECT_EQ(d.Text(sd::FieldList2), "Amount");
  EXPECT_EQ(d.Text(sd::Direction2), "Ascending");
  EXPECT_EQ(d.Text(sd::FieldList3), "(none)");
  // Level 3 is the first empty one: its field can be chosen, but a direction means nothing until
  // it is. Level 4 stays off altogether until level 3 is filled.
  EXPECT_FALSE(d.Enabled(sd::Direction3));
  EXPECT_FALSE(d.Enabled(sd::FieldList4));
  EXPECT_FALSE(d.Enabled(sd::FieldPrompt4));
  // The tick is read from the UPPER in the order given.
  EXPECT_EQ(d.Get(sd::IgnoreCaseCheck, rt::Prop::UseValue).ToText(), "1");

  // A level emptied empties the ones after it.
  ASSERT_TRUE(d.ChooseText(sd::FieldList1, "(none)"));
  EXPECT_EQ(d.Text(sd::FieldList2), "(none)");
  EXPECT_FALSE(d.Enabled(sd::FieldList2));
  ASSERT_TRUE(d.ChooseText(sd::FieldList1, "Description"));
  ASSERT_TRUE(d.ChooseText(sd::Direction1, "Descending"));
  ASSERT_TRUE(d.ChooseText(sd::FieldList2, "Logins"));
  ASSERT_TRUE(d.Press(sd::OkButton));
  // UPPER goes around the text field only; Logins is written by its bare name although the case
  // option is on. The minus sign stands outside UPPER.
  EXPECT_EQ(std::string(f_.order.View()), "-UPPER(ACC:Description),ACC:Logins");
  EXPECT_EQ(w.Text(SortText), "<Description>, Logins");

  // Without the case option a text field sorts by its bare name; Cancel changes nothing.
  ASSERT_TRUE(w.Press(DefineSortButton));
  // Each press of the define button opens a new designer window, so the probe has to be fetched
  // again.
  d = ui_.ActiveWindow(t);
  ASSERT_TRUE(d.Press(sd::IgnoreCaseCheck));
  ASSERT_TRUE(d.ChooseText(sd::FieldList2, "(none)"));
  ASSERT_TRUE(d.Press(sd::OkButton));
  EXPECT_EQ(std::string(f_.order.View()), "-ACC:Description");
  ASSERT_TRUE(w.Press(DefineSortButton));
  d = ui_.ActiveWindow(t);
  ASSERT_TRUE(d.ChooseText(sd::FieldList1, "Amount"));
  ASSERT_TRUE(d.Press(sd::CancelButton));
  EXPECT_EQ(std::string(f_.order.View()), "-ACC:Description");
}

TEST_F(WizardTest, TheBreakLevelsFollowTheSortItems) {
  f_.order = "ACC:Category,ACC:Amount";
  // The break arrays count from 0, so index 1 is the second level.
  f_.breaks.GTOTAL[1] = 1;
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(WizardSheet), 3);
  EXPECT_TRUE(w.Enabled(SecondTotalCheck));
  EXPECT_EQ(w.Get(SecondTotalCheck, rt::Prop::UseValue).ToText(), "1");
  ASSERT_TRUE(w.Press(SecondPageCheck));
  // A tick reaches f_.breaks as soon as it is pressed, without waiting for OK.
  EXPECT_EQ(f_.breaks.GPAGE[1], 1);
  ASSERT_TRUE(w.Press(BackButton));
  EXPECT_TRUE(w.Enabled(NextButton));

  // One sort item left: the second level goes, with its options.
  ASSERT_TRUE(w.Press(DefineSortButton));
  auto d = ui_.ActiveWindow(t);
  ASSERT_TRUE(d.ChooseText(sd::FieldList2, "(none)"));
  ASSERT_TRUE(d.Press(sd::OkButton));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_FALSE(w.Enabled(SecondTotalCheck));
  EXPECT_EQ(w.Text(SecondLevelField), "");
  // Both options are cleared in the data as well as disabled on the page, the one given before the
  // start and the one ticked during it.
  EXPECT_EQ(f_.breaks.GTOTAL[1], 0);
  EXPECT_EQ(f_.breaks.GPAGE[1], 0);
  EXPECT_TRUE(w.Enabled(FirstHeadCheck));
}

TEST_F(WizardTest, SuppressingTheDetailNeedsAFooter) {
  f_.order = "ACC:Category";
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_FALSE(w.Enabled(SuppressCheck));
  // Press returns false for a disabled control, so this also shows that the box cannot be ticked
  // yet.
  EXPECT_FALSE(w.Press(SuppressCheck));
  ASSERT_TRUE(w.Press(FirstFootCheck));
  EXPECT_TRUE(w.Enabled(SuppressCheck));
  ASSERT_TRUE(w.Press(SuppressCheck));
  EXPECT_EQ(f_.breaks.GSUPPRESS, 1);
  // Unticking the only footer removes what the suppression depends on, so the wizard tells the
  // user and takes that tick away itself.
  ASSERT_TRUE(w.Press(FirstFootCheck));
  Expect("Suppress Details Deactivated", rt::ButtonOk,
         "Disabling \"Suppress Report Detail Rows\"\n\nTo suppress report detail, a footer total or footer identifier "
         "must be enabled.");
  EXPECT_EQ(f_.breaks.GSUPPRESS, 0);
  EXPECT_EQ(w.Get(SuppressCheck, rt::Prop::UseValue).ToText(), "0");
  EXPECT_FALSE(w.Enabled(SuppressCheck));
}

TEST_F(WizardTest, CancelPutsTheOrderBackAndKeepsTheColumns) {
  f_.order = "ACC:Amount";
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  AddColumn(w, "Category");
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Enabled(NextButton));
  // The default order has no sort items of the report's own: no group breaks either.
  ASSERT_TRUE(w.Choose(SortOption, 1));
  EXPECT_FALSE(w.Enabled(NextButton));
  // Closing the window counts as Cancel: the result is 0 and the order from the start returns,
  // though choosing the default had changed it. The column added stays in f_.columns.
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(wizardResult_, 0);
  EXPECT_EQ(std::string(f_.order.View()), "ACC:Amount");
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"Category:0"}));
}

TEST_F(WizardTest, OkAppliesTheSortChoiceAndMarksTheBreakFields) {
  f_.order = "ACC:Logins";
  f_.breaks.GHEAD[0] = 1;
  int t = StartWizard();
  auto w = ui_.ActiveWindow(t);
  AddColumn(w, "Amount");
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(wizardResult_, -1);
  // The first level has a header, so its sort field Logins must be among the columns. It was not
  // chosen, so OK adds it at the end with the mark 1.
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"Amount:-1", "Logins:1"}));

  // The default order chosen: the order is emptied and nothing is marked.
  f_.columns.Free();
  t = StartWizard();
  w = ui_.ActiveWindow(t);
  AddColumn(w, "Amount");
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Choose(SortOption, 1));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(std::string(f_.order.View()), "");
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"Amount:-1"}));
}

TEST_F(WizardTest, WithoutSortFieldsOnlyTheLayoutPageIsThere) {
  // The last argument, false, starts the wizard without sort fields. The sort and break pages then
  // have nothing to work on, so the buttons that lead to them are hidden.
  int t = StartWizard(RWOmitted(), RWOmitted(), false);
  auto w = ui_.ActiveWindow(t);
  EXPECT_FALSE(w.Visible(NextButton));
  EXPECT_FALSE(w.Visible(BackButton));
  EXPECT_EQ(w.Choice(WizardSheet), 1);
}

TEST_F(WizardTest, SaveAsStoresANewDefinitionWithTheLayout) {
  Add({"Accounts", "Existing"});
  f_.order = "-ACC:Amount";
  // With this first argument the wizard shows the save buttons and names OK "&Apply". No
  // definition is given as the second, so Save As is off.
  int t = StartWizard(RWGiven(1));
  auto w = ui_.ActiveWindow(t);
  EXPECT_EQ(w.Title(), "Define Report Format");
  EXPECT_EQ(w.Text(OkButton), "&Apply");
  EXPECT_TRUE(w.Visible(SaveButton));
  EXPECT_FALSE(w.Enabled(SaveAsButton));
  AddColumn(w, "Category");
  AddColumn(w, "Amount");
  ASSERT_TRUE(w.Press(TotalCheck));
  // Save without a definition saves as a new one.
  ASSERT_TRUE(w.Press(SaveButton));
  auto form = ui_.ActiveWindow(t);
  EXPECT_EQ(form.Title(), "New Report");
  EXPECT_EQ(form.Text(nf::DescriptionEntry), "");
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "By amount"));
  ASSERT_TRUE(form.Press(nf::OkButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  // The result is the new record's id: "Existing" was the first record added, this is the second.
  EXPECT_EQ(wizardResult_, 2);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].Description(), "By amount");
  EXPECT_EQ(stored[1].VIEWCLASS.Clip(), "Accounts");
  // Each column is written as its description between tildes, in column order, and a totalled one
  // is followed by "|+|".
  EXPECT_EQ(std::string(stored[1].FORMATSTR.View()), "~Category~~Amount~|+|");
  EXPECT_EQ(std::string(stored[1].SORTORDER.View()), "-ACC:Amount");
}

TEST_F(WizardTest, SaveRewritesTheDefinitionBeingEdited) {
  const int id = Add({"Accounts", "Existing", "~Category~", "ACC:Category"});
  f_.order = "ACC:Category";
  int t = StartWizard(RWGiven(1), RWGiven(id));
  auto w = ui_.ActiveWindow(t);
  EXPECT_EQ(w.Title(), "Modify Report Format (Existing)");
  EXPECT_TRUE(w.Enabled(SaveAsButton));
  AddColumn(w, "Logins");
  ASSERT_TRUE(w.Press(SaveButton));
  auto form = ui_.ActiveWindow(t);
  EXPECT_EQ(form.Title(), "Rename Report");
  EXPECT_EQ(form.Text(nf::DescriptionEntry), "Existing");
  ASSERT_TRUE(form.Press(nf::OkButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(wizardResult_, id);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  // The wizard was started directly, so the stored "~Category~" was never loaded into f_.columns.
  // Save writes the columns held there, which are Logins alone.
  EXPECT_EQ(std::string(stored[0].FORMATSTR.View()), "~Logins~");
}

TEST_F(WizardTest, SuppressedDetailPutsTheFooterBreakFieldFirst) {
  // Through the list: the wizard's format is what the list stores for the definition.
  Add({"Accounts", "Groups", "~Amount~|+|", "ACC:Category"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list.Press(urbrowse::ModifyButton));
  auto w = ui_.ActiveWindow(t);
  EXPECT_EQ(w.Title(), "Modify Report Format (Groups)");
  EXPECT_EQ(Rows(w, ColumnList), (std::vector<std::string>{"Amount"}));
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(NextButton));
  // The footer has to come before the suppression, whose box is off until a footer option is
  // ticked.
  ASSERT_TRUE(w.Press(FirstFootCheck));
  ASSERT_TRUE(w.Press(FirstTotalCheck));
  ASSERT_TRUE(w.Press(SuppressCheck));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Custom Reports");
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  // With the detail suppressed, the break field Category is put before Amount, not after the
  // chosen columns.
  EXPECT_EQ(std::string(stored[0].FORMATSTR.View()), "~Category~~Amount~|+|");
  EXPECT_EQ(stored[0].Breaks.GFOOT[0], 1);
  EXPECT_EQ(stored[0].Breaks.GTOTAL[0], 1);
  EXPECT_EQ(stored[0].Breaks.GSUPPRESS, 1);
  EXPECT_EQ(std::string(stored[0].SORTORDER.View()), "ACC:Category");
  // The list's summary marks a totalled column with a plus sign.
  EXPECT_EQ(list.Text(urbrowse::ColumnsText), "Category, +Amount");
}

}  // namespace
}  // namespace rwtest
