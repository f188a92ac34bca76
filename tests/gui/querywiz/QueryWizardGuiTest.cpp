// The query wizard as real windows under Wine, from the real account list: "Description Begins
// With b" built page by page, the list shrinking to what the query keeps, the query saved, the
// list reset and the saved query applied again. Every page and dialog is photographed into
// build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "data/QueryWizardTexts.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "accounts/BrowseOVPAS.h"
#include "desktop/ListInstance.h"
#include "platform/core/Date.h"
#include "platform/ui/Run.h"
#include "querywiz/Tamsel.h"
#include "querywiz/WindowControls.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/TestFiles.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;
namespace wizard = tamsel::wizard;
namespace browse = tamsel::browse;
namespace form = tamsel::form;
namespace choice = tamsel::choice;

void Shot(const std::string& name) { EXPECT_TRUE(rt::test::Shot(name + ".png")) << name; }

// The list, the wizard and its dialogs all run on the list's thread, so the tests look for each
// window and message under listThread_ and recognise windows by their titles. The test's thread
// only drives them, and waits wherever the next step depends on something they do.
class QueryWizardGui : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("orvquerygui");
    // An icon that cannot be copied from the sources is replaced by a plain grey one, so a file of
    // each name is written either way.
    for (const char* icon : {"GLASSES.ICO", "GREEN.ICO", "RED.ICO", "YELLOW.ICO", "winpyr.ico"})
      if (!rt::test::CopyFromSources("app/icons", icon)) rt::test::WriteIcon(icon, 0x808080);
    for (const char* art : {"QWIMAGE1.GIF", "QWIMAGE2.GIF", "QWPICK.ICO", "QWNEW.ICO", "QWNONE.ICO", "QWAND.ICO",
                            "QWOR.ICO", "QWNOJOIN.ICO", "QHIT.ICO"})
      rt::test::CopyFromSources("querywiz/art", art);
    SetQueryWizardTexts();
    GM_RECORD.Set(MasterRecord{});
    // The globals and the accounts are put in place before the list's thread starts, so the list
    // opens logged on and already filled.
    LoggedOn = true;
    RequestedAction = 0;
    AddAccounts();
    ASSERT_TRUE(rt::test::StartListInFrame(ui_, 620, 400, BrowseOVPAS, frameThread_, listThread_, list_));
  }

  void TearDown() override {
    ui_.AnswerOpenMessages();
    // The list lives inside the frame, so its thread is ended before the frame's.
    EXPECT_TRUE(ui_.EndThread(listThread_));
    EXPECT_TRUE(ui_.EndThread(frameThread_));
    folder_.reset();
  }

  void AddAccounts() {
    // Two descriptions begin with a b, one written large and one small, so the query finds both
    // only if it ignores case.
    ASSERT_TRUE(rt::test::AddAccounts({{"Banking", "Brokerage", "jsmith", "secret"},
                                       {"Banking", "bills", "j.smith", "secret"},
                                       {"Personal", "Mail", "john", "secret"},
                                       {"Work", "Timesheets", "smithj", "secret"},
                                       {"Personal", "Forum", "jsmith77", "secret"}}));
  }

  std::vector<std::string> Descriptions() {
    std::vector<std::string> out;
    // Without a source the loop does not run and the result is empty, so a check of the size fails
    // instead of the test crashing. Rows count from 1, and column 3 is the description.
    const rt::ListSource* s = list_.Raw()->Source(AccountList);
    for (int r = 1; s && r <= s->Rows(); ++r) out.push_back(list_.Cell(AccountList, r, 3));
    return out;
  }

  NativeProbe Top() { return ui_.ActiveWindow(listThread_); }

  // The rank of a field in the wizard's list.
  static int Rank(const char* description) {
    // Builds the fields from the same block of text as the program and sorts them by description,
    // so the place counted here, from 1, is the row to choose. A description that is not found
    // gives 0.
    KQQW_FieldsQueue fields;
    std::int32_t err = 0;
    KQ_ADDFIELDSQUEUEDATA(&fields, &err, AccountQueryFieldBlock().c_str());
    fields.Sort("+QWFLDDESC");
    for (int i = 1; i <= fields.Records(); ++i) {
      fields.Get(i);
      // The longer text is cut before comparing: "Watch for the target window and automatically
      // send (true/false)" is looked for as "Watch for the target window and automati".
      if (fields->QWFLDDESC.Clip() == std::string(description).substr(0, 40)) return i;  // kept 40 long
    }
    return 0;
  }

  std::optional<rt::test::ProgramFolder> folder_;
  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  int frameThread_ = 0, listThread_ = 0;
  NativeProbe list_;
};

TEST_F(QueryWizardGui, DescriptionBeginsWithBFromTheAccountList) {
  ASSERT_EQ(Descriptions().size(), 5u);
  ASSERT_TRUE(list_.Press(QueryButton));
  NativeProbe queries = ui_.Shown(listThread_, "Queries");
  ASSERT_TRUE(queries);
  EXPECT_TRUE(queries.NativeVisible(browse::QueryList));
  Shot("query-list-empty");
  ASSERT_TRUE(queries.Press(browse::NewButton));

  NativeProbe w = ui_.Shown(listThread_, "(New Query)");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.NativeText(wizard::NextButton), "&Next >");
  Shot("query-wizard-1-field");
  ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Description of account")));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_EQ(w.Choice(wizard::Pages), 2);
  // Row 7 is the "Begins With" operation. The rows are chosen by number, so a change in their
  // order has to be followed here and in the other test.
  ASSERT_TRUE(w.Choose(wizard::OperationList, 7));
  Shot("query-wizard-2-operation");
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_EQ(w.Choice(wizard::Pages), 3);
  ASSERT_TRUE(w.Type(wizard::ValueEntry, "b"));
  Shot("query-wizard-3-value");
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_EQ(w.Choice(wizard::Pages), 4);
  // On the conditions page Finish is shown and Next is hidden, as there is no further page to step
  // to.
  EXPECT_TRUE(w.NativeVisible(wizard::FinishButton));
  EXPECT_FALSE(w.NativeVisible(wizard::NextButton));
  Shot("query-wizard-4-conditions");

  ASSERT_TRUE(w.Press(wizard::FinishButton));
  // Finish asks on the list's thread whether to save; only after Yes does the form for the
  // description open.
  auto question = ui_.PendingMessage(listThread_);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->caption, "Save Query");
  Shot("query-wizard-save-question");
  ASSERT_TRUE(ui_.Answer(rt::ButtonYes, listThread_));
  NativeProbe description = ui_.Shown(listThread_, "Add New Query");
  ASSERT_TRUE(description);
  ASSERT_TRUE(description.Type(form::DescriptionEntry, "Begins with b"));
  Shot("query-description-form");
  ASSERT_TRUE(description.Press(form::OkButton));
  // The wizard, the form and the query window close on the list's thread, so this waits until the
  // list itself is on top again. The settling after it lets the list fill before its rows are
  // read.
  ASSERT_TRUE(NativeDriver::WaitFor([this] { return Top().Raw() == list_.Raw(); })) << Top().Title();
  EXPECT_TRUE(ui_.Settle());

  // "bills" comes first, so the order ignores case too; by character codes the capital B would go
  // ahead.
  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"bills", "Brokerage"})) << "the list shrank";
  EXPECT_TRUE(list_.NativeEnabled(ResetButton));
  Shot("account-list-query");

  // Resetting lifts the query from the list but does not delete it: the button goes grey, all five
  // accounts return, and the query is still found by its description below.
  ASSERT_TRUE(list_.Press(ResetButton));
  EXPECT_EQ(Descriptions().size(), 5u);
  EXPECT_FALSE(list_.NativeEnabled(ResetButton));

  ASSERT_TRUE(list_.Press(QueryButton));
  queries = ui_.Shown(listThread_, "Queries");
  ASSERT_TRUE(queries);
  EXPECT_EQ(queries.Cell(browse::QueryList, 1, 1), "Begins with b");
  Shot("query-list-saved");
  // Selecting closes the query window and applies the query without going through the wizard.
  ASSERT_TRUE(queries.Press(browse::SelectButton));
  ASSERT_TRUE(NativeDriver::WaitFor([this] { return Top().Raw() == list_.Raw(); })) << Top().Title();
  EXPECT_TRUE(ui_.Settle());
  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"bills", "Brokerage"})) << "the saved query applied again";
}

// Walks through the pages the first test does not reach, mainly for their pictures. The query is
// never finished, so the list is not filtered and nothing is saved.
TEST_F(QueryWizardGui, TheOtherPagesAndDialogs) {
  // Change the saved query... first one to change: a typed one on page 5.
  ASSERT_TRUE(list_.Press(QueryButton));
  ASSERT_TRUE(ui_.Shown(listThread_, "Queries").Press(browse::NewButton));
  NativeProbe w = ui_.Shown(listThread_, "(New Query)");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Watch for the target window and automatically send (true/false)")));
  // One Next is enough to reach the value page for a true/false field; the text fields below need
  // two, since they pass the operation page.
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_TRUE(w.NativeVisible(wizard::ValueCheck));
  Shot("query-wizard-3-checkbox");
  ASSERT_TRUE(w.Press(wizard::BackButton));
  ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Name used on this account (optional)")));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  // The second choice compares with another field instead of a typed value.
  ASSERT_TRUE(w.Choose(wizard::CompareTo, 2));
  Shot("query-wizard-3-another-field");
  ASSERT_TRUE(w.Press(wizard::NextButton));
  // And leads back to the field page for a second condition.
  ASSERT_TRUE(w.Press(wizard::AndButton));
  ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Password used on this account")));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  ASSERT_TRUE(w.Choose(wizard::OperationList, 8));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  ASSERT_TRUE(w.Type(wizard::ValueEntry, "it's"));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  Shot("query-wizard-4-two-conditions");
  ASSERT_TRUE(w.Press(wizard::ManualButton));
  EXPECT_EQ(w.Choice(wizard::Pages), 5);
  Shot("query-wizard-5-manual");
  // Closing here, without Finish, brings no question about saving, so the list is simply waited
  // for.
  ASSERT_TRUE(w.Close());
  ASSERT_TRUE(NativeDriver::WaitFor([this] { return Top().Raw() == list_.Raw(); })) << Top().Title();
  EXPECT_TRUE(ui_.Settle());

  // The two choice dialogs, run on a thread of their own.
  int answer = -1;
  // The thread writes to a local variable by reference, so it has to end before this test returns
  // and before the answer is read.
  const int t = ui_.Start([&] { answer = KQ_QWPREACTION(); });
  NativeProbe options = ui_.ActiveWindow(t);
  ASSERT_TRUE(options);
  // The window can be found before it is shown, and a picture taken then would miss it.
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(options.Handle()) != 0; }));
  EXPECT_TRUE(ui_.Settle());
  EXPECT_EQ(options.Title(), "Query Options");
  Shot("query-options");
  ASSERT_TRUE(options.Press(choice::SecondButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  // The answer is the number of the button pressed; the starting -1 matches neither.
  EXPECT_EQ(answer, 2);
}

}  // namespace
