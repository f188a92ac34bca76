// The account list's Query and Reset: the query wizard filters the list, a saved query comes
// back from the wizard's list, and Reset brings every account back.

#include "data/QueryWizardTexts.h"
#include "querywiz/WindowControls.h"
#include "tests/unit/list/ListFixture.h"
#include "tests/unit/querywiz/QueryFixture.h"

namespace listtest {
namespace {

using rt::test::WindowProbe;
namespace wizard = tamsel::wizard;
namespace browse = tamsel::browse;
namespace form = tamsel::form;

class AccountQuery : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    SetQueryWizardTexts();
    AddAccounts({{"Bank", "bills"}, {"Personal", "Mail"}, {"Bank", "Brokerage"}, {"Work", "VPN"}});
  }

  // Query: the saved-query list comes first; New opens the wizard.
  WindowProbe OpenWizard(WindowProbe list) {
    EXPECT_TRUE(list.Press(QueryButton));
    WindowProbe queries = ui_->ActiveWindow(listThread_);
    EXPECT_EQ(queries.Title(), "Queries");
    EXPECT_TRUE(queries.Press(browse::NewButton));
    return ui_->ActiveWindow(listThread_);
  }
  // One condition: field (by rank), operation, typed value.
  void Condition(WindowProbe w, int field, int op, const std::string& value) {
    ASSERT_TRUE(w.Choose(wizard::FieldList, field));
    ASSERT_TRUE(w.Press(wizard::NextButton));
    ASSERT_TRUE(w.Choose(wizard::OperationList, op));
    ASSERT_TRUE(w.Press(wizard::NextButton));
    ASSERT_TRUE(w.Type(wizard::ValueEntry, value));
    ASSERT_TRUE(w.Press(wizard::NextButton));
  }
  // Finish: saved under `description`, or not saved when it is null.
  void Finish(WindowProbe w, const char* description) {
    ASSERT_TRUE(w.Press(wizard::FinishButton));
    ASSERT_TRUE(ui_->PendingMessage(listThread_));
    ui_->Answer(description ? rt::ButtonYes : rt::ButtonNo, listThread_);
    if (!description) return;
    WindowProbe f = ui_->ActiveWindow(listThread_);
    ASSERT_TRUE(f.Type(form::DescriptionEntry, description));
    ASSERT_TRUE(f.Press(form::OkButton));
  }
  // The rank of a field of the account list's field list in the wizard.
  static int Rank(const char* description) {
    KQQW_FieldsQueue fields;
    std::int32_t err = 0;
    KQ_ADDFIELDSQUEUEDATA(&fields, &err, AccountQueryFieldBlock().c_str());
    fields.Sort("+QWFLDDESC");
    for (int i = 1; i <= fields.Records(); ++i) {
      fields.Get(i);
      if (fields->QWFLDDESC.Clip() == std::string(description).substr(0, 40)) return i;  // kept 40 long
    }
    return 0;
  }
};

TEST_F(AccountQuery, TheListShowsWhatTheQueryKeepsAndResetBringsEveryAccountBack) {
  WindowProbe list = StartList();
  ASSERT_EQ(ColumnTexts(list, 3).size(), 4u);
  EXPECT_TRUE(list.Enabled(QueryButton));
  EXPECT_FALSE(list.Enabled(ResetButton));
  WindowProbe w = OpenWizard(list);
  Condition(w, Rank("Description of account"), 7, "b");
  Finish(w, "Begins with b");
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Raw(), list.Raw());
  EXPECT_EQ(ColumnTexts(list, 3), (std::vector<std::string>{"bills", "Brokerage"}));
  EXPECT_TRUE(list.Enabled(ResetButton));
  // Gaining the focus reads the accounts again, under the same query.
  ASSERT_TRUE(list.Press(ResetButton));
  EXPECT_EQ(ColumnTexts(list, 3).size(), 4u);
  EXPECT_FALSE(list.Enabled(ResetButton));

  // The saved query comes back from the wizard's list.
  ASSERT_TRUE(list.Press(QueryButton));
  WindowProbe queries = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(queries.Cell(browse::QueryList, 1, 1), "Begins with b");
  ASSERT_TRUE(queries.Press(browse::SelectButton));
  EXPECT_EQ(ColumnTexts(list, 3), (std::vector<std::string>{"bills", "Brokerage"}));

  // A cancelled wizard changes nothing.
  ASSERT_TRUE(list.Press(QueryButton));
  ASSERT_TRUE(ui_->ActiveWindow(listThread_).Press(browse::CloseButton));
  EXPECT_EQ(ColumnTexts(list, 3), (std::vector<std::string>{"bills", "Brokerage"}));
  EXPECT_TRUE(list.Enabled(ResetButton));
}

TEST_F(AccountQuery, TheCategoryOfTheAccountAndQuotesInAValue) {
  AddAccounts({{"Bank", "O'Brien's club"}});
  WindowProbe list = StartList();
  WindowProbe w = OpenWizard(list);
  Condition(w, Rank("Category"), 1, "bank");
  Finish(w, nullptr);
  EXPECT_EQ(ColumnTexts(list, 3), (std::vector<std::string>{"bills", "Brokerage", "O'Brien's club"}));
  w = OpenWizard(list);
  Condition(w, Rank("Description of account"), 8, "'s c");
  Finish(w, nullptr);
  EXPECT_EQ(ColumnTexts(list, 3), (std::vector<std::string>{"O'Brien's club"}));
}

TEST_F(AccountQuery, AFilterTheListCannotUseIsReportedAndTheListStays) {
  // A saved query that does not compile (written by another program, or by hand): picked from
  // the list it is applied without the wizard's check.
  rt::TableDecl decl = querytest::QueriesDecl();
  decl.owner = std::string(DataFileOwnerKey.Get().Raw());
  querytest::AddAll<querytest::QueryRow>(
      decl, {querytest::SavedQuery(1, "PASSWORDS", "broken", "PAS:Wait = 0 AND NOPE:Field = 1")});
  WindowProbe list = StartList();
  ASSERT_TRUE(list.Press(QueryButton));
  ASSERT_TRUE(ui_->ActiveWindow(listThread_).Press(browse::SelectButton));
  auto m = ui_->PendingMessage(listThread_);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Query Error");
  ui_->Answer(rt::ButtonOk, listThread_);
  EXPECT_EQ(ColumnTexts(list, 3).size(), 4u) << "the list as it was";
  EXPECT_FALSE(list.Enabled(ResetButton));

  // Under a query of its own the list keeps that query.
  WindowProbe w = OpenWizard(list);
  Condition(w, Rank("Description of account"), 7, "b");
  Finish(w, nullptr);
  ASSERT_EQ(ColumnTexts(list, 3), (std::vector<std::string>{"bills", "Brokerage"}));
  ASSERT_TRUE(list.Press(QueryButton));
  ASSERT_TRUE(ui_->ActiveWindow(listThread_).Press(browse::SelectButton));
  m = ui_->PendingMessage(listThread_);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Query Error");
  ui_->Answer(rt::ButtonOk, listThread_);
  EXPECT_EQ(ColumnTexts(list, 3), (std::vector<std::string>{"bills", "Brokerage"})) << "the list as it was";
  EXPECT_TRUE(list.Enabled(ResetButton));
}

TEST_F(AccountQuery, AFaultyFieldListIsNeitherRegisteredNorOffered) {
  // A registered field list and a saved query on one of its fields.
  KQQW_FieldsQueue fields;
  ASSERT_TRUE(BuildQueryFields(fields, AccountQueryFieldBlock()));
  rt::TableDecl queries = querytest::QueriesDecl(), elements = querytest::ElementsDecl();
  queries.owner = elements.owner = std::string(DataFileOwnerKey.Get().Raw());
  querytest::AddAll<querytest::QueryRow>(queries, {querytest::SavedQuery(1, "PASSWORDS", "wait", "PAS:Wait > 1")});
  querytest::AddAll<querytest::ElementRow>(elements, {querytest::Condition(1, 3, 3, "1")});
  std::string faulty = AccountQueryFieldBlock();
  faulty.pop_back();
  const std::size_t before = ui_->Messages().size();
  KQQW_FieldsQueue broken;
  EXPECT_FALSE(BuildQueryFields(broken, faulty));
  ASSERT_EQ(ui_->Messages().size(), before + 1);
  EXPECT_EQ(ui_->Messages().back().caption, "Query Wizard Error# -2");
  EXPECT_EQ(ui_->Messages().back().text, "An error has prevented the Query Wizard from initializing.");
  EXPECT_EQ(querytest::ReadAll<querytest::QueryRow>(queries).at(0).INVALID, 0) << "no field was taken for removed";
  EXPECT_EQ(querytest::ReadAll<querytest::ElementRow>(elements).at(0).FIELDPOINTER, 3);
  // The registry still knows every field: a good list keeps its numbers.
  KQQW_FieldsQueue again;
  ASSERT_TRUE(BuildQueryFields(again, AccountQueryFieldBlock()));
  for (int i = 1; i <= 18; ++i) {
    fields.Get(i);
    again.Get(i);
    EXPECT_EQ(again->QWFLDFIELDPOINTER, fields->QWFLDFIELDPOINTER);
  }
}

TEST(AccountViewQuery, TheCategoryOfAnAccountIsReadFromTheAccount) {
  EXPECT_EQ(AccountViewQuery("UPPER(CAT:Category) = 'BANK' AND cat:category <> PAS:Category"),
            "UPPER(PAS:Category) = 'BANK' AND PAS:Category <> PAS:Category");
  EXPECT_EQ(AccountViewQuery("PAS:Name = 'CAT:Category' OR X:CAT:Category = 1 OR CAT:Category2 = 1"),
            "PAS:Name = 'CAT:Category' OR X:CAT:Category = 1 OR CAT:Category2 = 1");
  EXPECT_EQ(AccountViewQuery("PAS:Name = 'it''s' AND CAT:Category = 'x'"), "PAS:Name = 'it''s' AND PAS:Category = 'x'");
}

}  // namespace
}  // namespace listtest
