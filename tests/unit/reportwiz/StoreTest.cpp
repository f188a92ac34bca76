// The definition store through the custom reports list and its name form: numbered inserts,
// copies, renames, deletes, the transactional update that meets another program's change, and
// table failures that close the window without ending the caller.
#include <fstream>

#include "platform/ui/Keys.h"
#include "tests/unit/reportwiz/ReportFixture.h"

namespace rwtest {
namespace {

using namespace urbrowse;
namespace nf = nameform;
namespace wz = reportwizard;

// Each test gets a fresh fixture with its own scratch folder, so numbering starts at 1 again and
// the numbers below can be written out.
class StoreTest : public ReportTest {};

TEST_F(StoreTest, NewNumbersTheDefinitionThenTheWizardLaysItOut) {
  Add({"Accounts", "Alpha"});
  // Takes number 2 although its class is not listed, so the new definition must become 3: the
  // library numbers across classes, as the fixture's Add does.
  Add({"Other", "Not this class"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_EQ(list.Title(), "Custom Reports");
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Alpha"}));

  ASSERT_TRUE(list.Press(NewButton));
  auto form = ui_.ActiveWindow(t);
  EXPECT_EQ(form.Title(), "New Report");
  EXPECT_EQ(form.Text(nf::PromptLine), "Enter a Name for the New Report");
  EXPECT_EQ(form.Text(nf::ReportPrompt), "Report:");
  // The definition exists, numbered, while the form is open.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Alpha", "2 Not this class", "3 "}));
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "Monthly"));
  ASSERT_TRUE(form.Press(nf::OkButton));

  auto wizard = ui_.ActiveWindow(t);
  EXPECT_EQ(wizard.Title(), "Modify Report Format (Monthly)");
  // The available fields are in order of description, not in the order CallerFields adds them, so
  // row 2 is Category and row 1 is Amount.
  EXPECT_EQ(Rows(wizard, wz::AvailableList),
            (std::vector<std::string>{"Amount", "Category", "Description", "Logins", "User Name"}));
  ASSERT_TRUE(wizard.Choose(wz::AvailableList, 2));
  ASSERT_TRUE(wizard.Press(wz::AddButton));
  ASSERT_TRUE(wizard.Choose(wz::AvailableList, 1));
  ASSERT_TRUE(wizard.Press(wz::AddButton));
  // The check applies to the column just added, Amount, which is why only that one ends up with a
  // total mark in the stored format.
  ASSERT_TRUE(wizard.Press(wz::TotalCheck));
  ASSERT_TRUE(wizard.Press(wz::OkButton));

  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Alpha", "Monthly"}));
  // The selection has moved to the new definition, and the details below are those the wizard has
  // just saved.
  EXPECT_EQ(list.Choice(ReportList), 2);
  EXPECT_EQ(list.Text(ColumnsText), "Category, +Amount");
  EXPECT_EQ(list.Text(SortText), "Default sort order.");
  auto stored = Stored();
  // Fatal, because the lines below index the third record.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].SYSID, 3);
  EXPECT_EQ(stored[2].VIEWCLASS.Clip(), "Accounts");
  EXPECT_EQ(std::string(stored[2].FORMATSTR.View()), "~Category~~Amount~|+|");
  ASSERT_TRUE(list.Press(CloseButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(browseResult_, 0);
}

TEST_F(StoreTest, ACopyIsANewNumberWithTheSameLayout) {
  // Every part a copy must carry over has a value that differs from its default, so a part left
  // behind shows up in the comparisons.
  Add({"Accounts", "Alpha", "~Category~~Amount~|@|", "-UPPER(ACC:Category)", Breaks({1, 0, 1, 0, 0, 0, 1, 0, 0}), 77});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list.Press(CopyButton));
  auto form = ui_.ActiveWindow(t);
  EXPECT_EQ(form.Title(), "New Report");
  EXPECT_EQ(form.Text(nf::DescriptionEntry), "Copy of Alpha");
  ASSERT_TRUE(form.Press(nf::OkButton));
  // No wizard for a copy: the list is active again, on the copy.
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Custom Reports");
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Alpha", "Copy of Alpha"}));
  EXPECT_EQ(list.Choice(ReportList), 2);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  const StoredRecord& copy = stored[1];
  EXPECT_EQ(copy.SYSID, 2);
  EXPECT_EQ(copy.Description(), "Copy of Alpha");
  EXPECT_EQ(std::string(copy.FORMATSTR.View()), "~Category~~Amount~|@|");
  EXPECT_EQ(std::string(copy.SORTORDER.View()), "-UPPER(ACC:Category)");
  // Compares all nine break bytes at once with those of the source record.
  EXPECT_EQ(std::memcmp(&copy.Breaks, &stored[0].Breaks, sizeof(BRKGRP)), 0);
  EXPECT_EQ(copy.EXTID, 77);
  EXPECT_EQ(copy.VIEWCLASS.Clip(), "Accounts");

  // A name of 40 characters loses its end to "Copy of ".
  list.Choose(ReportList, 1);
  // Ctrl+Enter on the selected row opens the name form, here to give Alpha a name of full length.
  ASSERT_TRUE(list.Key(rt::CtrlKey | rt::EnterKey));
  form = ui_.ActiveWindow(t);
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, std::string(40, 'x')));
  ASSERT_TRUE(form.Press(nf::OkButton));
  // Copy acts on the definition just renamed, since the selection has followed it to its new place
  // in the list.
  ASSERT_TRUE(list.Press(CopyButton));
  // The prefix takes 8 of the 40 characters, which leaves room for 32 of the name.
  EXPECT_EQ(ui_.ActiveWindow(t).Text(nf::DescriptionEntry), "Copy of " + std::string(32, 'x'));
}

TEST_F(StoreTest, RenameAndDeleteActOnTheSelectedDefinition) {
  Add({"Accounts", "Alpha"});
  Add({"Accounts", "Beta"});
  Add({"Accounts", "Gamma"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list.Choose(ReportList, 2));
  ASSERT_TRUE(list.Press(RenameButton));
  auto form = ui_.ActiveWindow(t);
  EXPECT_EQ(form.Title(), "Rename Report");
  EXPECT_EQ(form.Text(nf::PromptLine), "Enter a new Name for the Report or press OK to accept the current Name.");
  EXPECT_EQ(form.Text(nf::DescriptionEntry), "Beta");
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "Zeta"));
  ASSERT_TRUE(form.Press(nf::OkButton));
  // The store is read in number order, so the renamed definition keeps second place here while the
  // list moves it to third.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Alpha", "2 Zeta", "3 Gamma"}));
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Alpha", "Gamma", "Zeta"}));
  EXPECT_EQ(list.Choice(ReportList), 3);

  // Delete asks first; Cancel keeps the definition, OK removes it and the row after it is selected.
  ASSERT_TRUE(list.Choose(ReportList, 1));
  ASSERT_TRUE(list.Key(rt::DeleteKey));
  Expect("Confirm Delete", rt::ButtonCancel,
         "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.");
  EXPECT_EQ(Stored().size(), 3u);
  ASSERT_TRUE(list.Press(DeleteButton));
  Expect("Confirm Delete", rt::ButtonOk);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"2 Zeta", "3 Gamma"}));
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Gamma", "Zeta"}));
  // Gamma has moved up into the row that Alpha left, so the selected row number stays 1.
  EXPECT_EQ(list.Choice(ReportList), 1);
  EXPECT_EQ(ui_.ActiveWindow(t).Title(), "Custom Reports");
}

TEST_F(StoreTest, CancellingTheNameFormTakesTheNewDefinitionBack) {
  Add({"Accounts", "Alpha"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  // Untouched: no question, the numbered record goes again.
  ASSERT_TRUE(list.Key(rt::InsertKey));
  auto form = ui_.ActiveWindow(t);
  // Alpha and the blank record that was inserted when the form opened.
  EXPECT_EQ(Stored().size(), 2u);
  ASSERT_TRUE(form.Press(nf::CancelButton));
  EXPECT_FALSE(ui_.PendingMessage().has_value());
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Alpha"}));

  // A name typed: the user is asked; No keeps the form, Yes leaves and takes the record back.
  ASSERT_TRUE(list.Press(NewButton));
  form = ui_.ActiveWindow(t);
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "Half done"));
  ASSERT_TRUE(form.Press(nf::CancelButton));
  Expect("Update Cancelled", rt::ButtonNo, "Are you sure you want to cancel?");
  EXPECT_TRUE(form.Exists());
  // The close box goes through the same question as the Cancel button.
  ASSERT_TRUE(form.Close());
  Expect("Update Cancelled", rt::ButtonYes);
  EXPECT_FALSE(form.Exists());
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Alpha"}));
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Alpha"}));

  // A rename given up asks as well, and changes nothing.
  ASSERT_TRUE(list.Press(RenameButton));
  form = ui_.ActiveWindow(t);
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "Omega"));
  ASSERT_TRUE(form.Press(nf::CancelButton));
  Expect("Update Cancelled", rt::ButtonYes);
  // The record was there before the form opened, so cancelling a rename must leave it in place,
  // unlike cancelling a new one.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Alpha"}));
}

TEST_F(StoreTest, AnUpdateThatMeetsAnotherProgramsChangeShowsThatRecord) {
  Add({"Accounts", "Alpha"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list.Press(RenameButton));
  // The form has to be open before the other table writes: it then holds the record as "Alpha" and
  // can notice at save time that the file has moved on.
  auto form = ui_.ActiveWindow(t);
  {
    // Another program renames the definition meanwhile.
    rt::Table other(StoredDecl(file_));
    StoredRecord r{};
    other.SetBuffer(&r);
    ASSERT_EQ(other.Open(rt::ReadWriteDenyNone), 0);
    // Get(1) looks the record up by key 1, using the SYSID already in the buffer.
    r.SYSID = 1;
    ASSERT_EQ(other.Get(1), 0);
    r.SetDescription("Beta");
    ASSERT_EQ(other.Put(), 0);
  }
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "Mine"));
  ASSERT_TRUE(form.Press(nf::OkButton));
  Expect("Update Operation Error", rt::ButtonOk, "This record was changed by another station.");
  ASSERT_TRUE(form.Exists());
  // The typed "Mine" is dropped in favour of what the file now holds, and nothing has been saved
  // over the other program's name.
  EXPECT_EQ(form.Text(nf::DescriptionEntry), "Beta");
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Beta"}));
  // Read again under watch: the next save goes through.
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "Gamma"));
  ASSERT_TRUE(form.Press(nf::OkButton));
  EXPECT_FALSE(form.Exists());
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Gamma"}));
}

TEST_F(StoreTest, AnUpdateThatCannotBeginItsTransactionIsReported) {
  Add({"Accounts", "Alpha"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list.Press(RenameButton));
  auto form = ui_.ActiveWindow(t);
  rt::Table other(StoredDecl(file_));
  StoredRecord r{};
  other.SetBuffer(&r);
  ASSERT_EQ(other.Open(rt::ReadWriteDenyNone), 0);
  // Held through the form's save, this lock keeps the update transaction from beginning. It is
  // taken after the form has opened, so that only the save meets it.
  ASSERT_EQ(other.Lock(1), 0);
  ASSERT_TRUE(form.Type(nf::DescriptionEntry, "Mine"));
  ASSERT_TRUE(form.Press(nf::OkButton));
  auto m = ui_.PendingMessage();
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->caption, "Transaction Framing Error");
  // Only the text around the error code and its description is compared, since those depend on the
  // runtime. The message names the table by its label, RWReport, and not by the scratch path.
  EXPECT_EQ(m->text.substr(0, 8), "Error: (");
  EXPECT_NE(m->text.find(") attempting to frame the update transaction on RWReport.  Update transaction cancelled."),
            std::string::npos)
      << m->text;
  // The retry question follows only once this first box has been answered.
  ui_.Answer(rt::ButtonOk);
  // Retry? No: the form closes without saving.
  Expect("Record Update Error", rt::ButtonNo,
         "An error was experienced changing this record.  Do you want to try to save again?");
  EXPECT_FALSE(form.Exists());
  other.Unlock();
  // The failed save has left the stored name as it was.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"1 Alpha"}));
}

TEST_F(StoreTest, AMissingFileIsCreatedSilently) {
  // No Add comes first, so the browse itself meets the missing file.
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list);
  EXPECT_FALSE(ui_.PendingMessage().has_value());
  // The name given to REPWIZINIT has no extension; the file on disk carries .TPS.
  EXPECT_TRUE(std::filesystem::exists(file_ + ".TPS"));
  ASSERT_TRUE(list.Close());
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
}

TEST_F(StoreTest, AFileThatCannotBeOpenedClosesTheWindowAndTheCallerGoesOn) {
  {
    // The file must exist with unusable content: a missing one would simply be created, as the
    // test above shows.
    std::ofstream junk(file_ + ".TPS", std::ios::binary);
    junk << std::string(10000, 'j');
  }
  int t = StartBrowse();
  auto m = ui_.PendingMessage(t);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->caption, "File Access Error");
  // "File (" is 6 characters, so the prefix compared ends with the whole path. What stands between
  // it and the closing sentence depends on the error and is not checked.
  EXPECT_EQ(m->text.substr(0, 6 + file_.size()), "File (" + file_);
  EXPECT_TRUE(m->text.ends_with(".  Press OK to cancel this operation.")) << m->text;
  ui_.Answer(rt::ButtonOk, t);
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  // The 0 has replaced the -99 set by StartBrowse, so URBROWSE returned to its caller and did not
  // take the thread down with it.
  EXPECT_EQ(browseResult_, 0);

  // The wizard likewise.
  int w = StartWizard();
  ASSERT_TRUE(ui_.PendingMessage(w).has_value());
  ui_.Answer(rt::ButtonOk, w);
  EXPECT_TRUE(ui_.WaitThreadEnded(w));
  EXPECT_EQ(wizardResult_, 0);
}

TEST_F(StoreTest, DamagedKeysAreRebuiltWhenTheUserAgrees) {
  // The file as an older program left it: without the extra key.
  rt::TableDecl older = StoredDecl(file_);
  // Drops K_EXT, the second key, and keeps K__ and K_DESC. The record layout is unchanged, so the
  // data still fits and only the keys differ from what the library declares.
  older.keys.erase(older.keys.begin() + 1);
  {
    rt::Table t(older);
    StoredRecord r{};
    t.SetBuffer(&r);
    ASSERT_EQ(t.Create(), 0);
    ASSERT_EQ(t.Open(rt::ReadWriteDenyNone), 0);
    // Set by hand because the fixture's Add would open the file with the full set of keys.
    r.SYSID = 1;
    r.VIEWCLASS = "Accounts";
    r.SetDescription("Kept");
    ASSERT_EQ(t.Add(), 0);
  }
  int t = StartBrowse();
  // Refusing the rebuild ends the browse without opening its list.
  Expect("Invalid Key", rt::ButtonNo, file_ + " key file is invalid.  Do you want to rebuild the key?");
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  // The refusal has left the file as it was, so a second browse asks the same question again.
  t = StartBrowse();
  Expect("Invalid Key", rt::ButtonYes);
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list);
  // The record written under the older declaration is still there and can be listed by name after
  // the rebuild.
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Kept"}));
}

}  // namespace
}  // namespace rwtest
