// The query wizard as real windows under Wine, from the real account list: "Description Begins
// With b" built page by page, the list shrinking to what the query keeps, the query saved, the
// list reset and the saved query applied again. Every page and dialog is photographed into
// build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/ProgramObjects.h"
#include "data/QueryWizardTexts.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "accounts/BrowseOVPAS.h"
#include "desktop/ListInstance.h"
#include "logon/NewThemeCellMap.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/ui/Run.h"
#include "querywiz/Tamsel.h"
#include "querywiz/WindowControls.h"
#include "tests/gui/ui/NativeDriver.h"
#include "tests/gui/ui/TestFiles.h"
#include "tests/support/TempDir.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;
namespace wizard = tamsel::wizard;
namespace browse = tamsel::browse;
namespace form = tamsel::form;
namespace choice = tamsel::choice;

void Shot(const std::string& name) {
  NativeDriver::WaitFor([] { return false; }, 400);
  EXPECT_TRUE(rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\" + name + ".png")) << name;
}

class QueryWizardGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvquerygui");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    UseSettingsFile("Orvalis.INI");
    for (const char* icon : {"GLASSES.ICO", "GREEN.ICO", "RED.ICO", "YELLOW.ICO", "winpyr.ico"})
      if (!guitest::CopyFromSources("app/icons", icon)) guitest::WriteIcon(icon, 0x808080);
    for (const char* art : {"QWIMAGE1.GIF", "QWIMAGE2.GIF", "QWPICK.ICO", "QWNEW.ICO", "QWNONE.ICO", "QWAND.ICO",
                            "QWOR.ICO", "QWNOJOIN.ICO", "QHIT.ICO"})
      guitest::CopyFromSources("querywiz/art", art);
    rt::ErrorReporter::SetFatalHook([](int, const std::string&) {});
    GlobalErrorReporter.Init();
    GlobalIniStore.Init("Orvalis.INI");
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    SetQueryWizardTexts();
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    RequestedAction = 0;
    AddAccounts();
    frameThread_ = ui_.Start([] { rt::test::TestFrame(620, 400); });
    ASSERT_EQ(frameThread_, 1);
    listThread_ = ui_.Start(BrowseOVPAS, 50000);
    list_ = ui_.ActiveWindow(listThread_);
    ASSERT_TRUE(list_);
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(list_.Handle()) != 0; }));
    ui_.Settle();
  }

  void TearDown() override {
    for (int i = 0; i < 5; ++i) {
      auto open = ui_.PendingMessage();
      if (!open || !ui_.Answer(open->defaultButton != 0 ? open->defaultButton : rt::ButtonOk)) break;
    }
    for (int i = 0; i < 5; ++i) {
      NativeProbe top = ui_.ActiveWindow(listThread_);
      if (!top.Exists() || top.Raw() == list_.Raw()) break;
      top.Close();
    }
    if (list_.Exists()) list_.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(listThread_));
    auto frame = ui_.ActiveWindow(frameThread_);
    if (frame.Exists()) frame.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(frameThread_));
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ErrorReporter::SetFatalHook(nullptr);
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void AddAccounts() {
    const struct {
      const char *category, *description, *name;
    } accounts[] = {{"Banking", "Brokerage", "jsmith"}, {"Banking", "bills", "j.smith"}, {"Personal", "Mail", "john"},
                    {"Work", "Timesheets", "smithj"},   {"Personal", "Forum", "jsmith77"}};
    ASSERT_EQ(OVCATRelations->Open(), 0);
    for (const auto& a : accounts) {
      CAT->Category = a.category;
      if (OVCATAccess->TryFetch(CAT_K_Category) != 0) {
        OVCATAccess->PrimeRecord();
        CAT->Category = a.category;
        ASSERT_EQ(OVCATAccess->Insert(), 0);
      }
      OVPASAccess->PrimeRecord();
      PAS->Category = a.category;
      PAS->Description = a.description;
      PAS->Name = a.name;
      PAS->Password = "secret";
      ASSERT_EQ(OVPASAccess->Insert(), 0);
    }
    OVCATRelations->Close();
  }

  std::vector<std::string> Descriptions() {
    std::vector<std::string> out;
    const rt::ListSource* s = list_.Raw()->Source(AccountList);
    for (int r = 1; s && r <= s->Rows(); ++r) out.push_back(list_.Cell(AccountList, r, 3));
    return out;
  }

  NativeProbe Top() { return ui_.ActiveWindow(listThread_); }
  NativeProbe WaitTop(const std::string& title) {
    NativeDriver::WaitFor([&] { return Top().Title() == title && IsWindowVisible(Top().Handle()); });
    ui_.Settle();
    return Top();
  }

  // The rank of a field in the wizard's list.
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

  std::filesystem::path home_, dir_;
  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  int frameThread_ = 0, listThread_ = 0;
  NativeProbe list_;
};

TEST_F(QueryWizardGui, DescriptionBeginsWithBFromTheAccountList) {
  ASSERT_EQ(Descriptions().size(), 5u);
  ASSERT_TRUE(list_.Press(QueryButton));
  NativeProbe queries = WaitTop("Queries");
  EXPECT_TRUE(queries.NativeVisible(browse::QueryList));
  Shot("query-list-empty");
  ASSERT_TRUE(queries.Press(browse::NewButton));

  NativeProbe w = WaitTop("(New Query)");
  EXPECT_EQ(w.NativeText(wizard::NextButton), "&Next >");
  Shot("query-wizard-1-field");
  ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Description of account")));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_EQ(w.Choice(wizard::Pages), 2);
  ASSERT_TRUE(w.Choose(wizard::OperationList, 7));
  Shot("query-wizard-2-operation");
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_EQ(w.Choice(wizard::Pages), 3);
  ASSERT_TRUE(w.Type(wizard::ValueEntry, "b"));
  Shot("query-wizard-3-value");
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_EQ(w.Choice(wizard::Pages), 4);
  EXPECT_TRUE(w.NativeVisible(wizard::FinishButton));
  EXPECT_FALSE(w.NativeVisible(wizard::NextButton));
  Shot("query-wizard-4-conditions");

  ASSERT_TRUE(w.Press(wizard::FinishButton));
  auto question = ui_.PendingMessage(listThread_);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->caption, "Save Query");
  Shot("query-wizard-save-question");
  ASSERT_TRUE(ui_.Answer(rt::ButtonYes, listThread_));
  NativeProbe description = WaitTop("Add New Query");
  ASSERT_TRUE(description.Type(form::DescriptionEntry, "Begins with b"));
  Shot("query-description-form");
  ASSERT_TRUE(description.Press(form::OkButton));
  NativeDriver::WaitFor([this] { return Top().Raw() == list_.Raw(); });
  ui_.Settle();

  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"bills", "Brokerage"})) << "the list shrank";
  EXPECT_TRUE(list_.NativeEnabled(ResetButton));
  Shot("account-list-query");

  ASSERT_TRUE(list_.Press(ResetButton));
  EXPECT_EQ(Descriptions().size(), 5u);
  EXPECT_FALSE(list_.NativeEnabled(ResetButton));

  ASSERT_TRUE(list_.Press(QueryButton));
  queries = WaitTop("Queries");
  EXPECT_EQ(queries.Cell(browse::QueryList, 1, 1), "Begins with b");
  Shot("query-list-saved");
  ASSERT_TRUE(queries.Press(browse::SelectButton));
  NativeDriver::WaitFor([this] { return Top().Raw() == list_.Raw(); });
  ui_.Settle();
  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"bills", "Brokerage"})) << "the saved query applied again";
}

TEST_F(QueryWizardGui, TheOtherPagesAndDialogs) {
  // Change the saved query... first one to change: a typed one on page 5.
  ASSERT_TRUE(list_.Press(QueryButton));
  ASSERT_TRUE(WaitTop("Queries").Press(browse::NewButton));
  NativeProbe w = WaitTop("(New Query)");
  ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Watch for the target window and automatically send (true/false)")));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  EXPECT_TRUE(w.NativeVisible(wizard::ValueCheck));
  Shot("query-wizard-3-checkbox");
  ASSERT_TRUE(w.Press(wizard::BackButton));
  ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Name used on this account (optional)")));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  ASSERT_TRUE(w.Press(wizard::NextButton));
  ASSERT_TRUE(w.Choose(wizard::CompareTo, 2));
  Shot("query-wizard-3-another-field");
  ASSERT_TRUE(w.Press(wizard::NextButton));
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
  ASSERT_TRUE(w.Close());
  NativeDriver::WaitFor([this] { return Top().Raw() == list_.Raw(); });
  ui_.Settle();

  // The two choice dialogs, run on a thread of their own.
  int answer = -1;
  const int t = ui_.Start([&] { answer = KQ_QWPREACTION(); });
  NativeProbe options = ui_.ActiveWindow(t);
  NativeDriver::WaitFor([&] { return IsWindowVisible(options.Handle()) != 0; });
  ui_.Settle();
  EXPECT_EQ(options.Title(), "Query Options");
  Shot("query-options");
  ASSERT_TRUE(options.Press(choice::SecondButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(answer, 2);
}

}  // namespace
