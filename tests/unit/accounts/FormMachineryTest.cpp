// The form machinery itself, with a small form of its own over the categories: what a form that
// changes its record at its start asks on Cancel, what it leaves behind, and its current
// procedure.
#include "data/ProgramObjects.h"
#include "tests/unit/accounts/AccountsFixture.h"

namespace accountstest {
namespace {

enum : rt::Control { GuessSheet = 1, GuessTab, GuessPrompt, GuessEntry, GuessOk, GuessCancel };

std::mutex seenMutex;
std::string procedureSeen;     // while the form ran
std::string procedureAfter;    // once it had returned
int usersAfter = -1;           // of the categories, on the form's thread, once it had returned

// A form that fills in a guess as it opens, as the new-account wizard does.
class GuessingForm : public FormWindow {
 public:
  GuessingForm()
      : FormWindow(rt::window("Guess", {0, 0, 200, 80})
                       .add(rt::sheet(GuessSheet, {4, 4, 190, 50})
                                .add(rt::tab(GuessTab, "Basic")
                                         .add(rt::prompt(GuessPrompt, "&Category:", {10, 24, 40, 10}))
                                         .add(rt::entry(GuessEntry, "@s30", {54, 24, 120, 10})
                                                  .use(rt::UseField(CategoryLayout(), [] { return OVCAT.Buffer(); },
                                                                    "Category")))))
                       .add(rt::button(GuessOk, "&OK", {100, 60, 40, 14}))
                       .add(rt::button(GuessCancel, "Cancel", {150, 60, 40, 14})),
                   "GuessingForm") {
    SetTitles("Add Guess", "Change");
    SetButtons(GuessOk, GuessCancel, 0);
    SetTables(*OVCATAccess, *OVCATRelations, *OVCATRelations);
  }

 protected:
  void SetupWindow() override {
    StartDesktopClasses();
    CAT->Category = "Guessed";
    std::lock_guard lock(seenMutex);
    procedureSeen = GlobalErrorReporter.ProcedureName();
  }
};

class FormMachinery : public AccountsTest {
 protected:
  int StartForm(int request) {
    return ui_->Start([request] {
      OVCATRelations->Open();
      OVCATAccess->PrimeRecord();
      OVCATRelations->Close();
      RequestedAction = request;
      {
        GuessingForm form;
        ActionResponse = form.Run();
      }
      std::lock_guard lock(seenMutex);
      procedureAfter = GlobalErrorReporter.ProcedureName();
      usersAfter = OVCATAccess->UseCount();
    });
  }
};

TEST_F(FormMachinery, AnUntouchedFormThatGuessedAtItsStartClosesWithoutAQuestion) {
  const int t = StartForm(rt::RequestInsert);
  WindowProbe f = ui_->ActiveWindow(t);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.Title(), "Add Guess");
  EXPECT_EQ(f.Text(GuessEntry), "Guessed");
  EXPECT_TRUE(f.Press(GuessCancel));
  EXPECT_FALSE(ui_->PendingMessage(t)) << "nothing the user changed";
  EXPECT_TRUE(ui_->WaitThreadEnded(t));
  EXPECT_EQ(ActionResponse, rt::RequestCancelled);
  EXPECT_TRUE(StoredCategories().empty());

  // A change of the user's is asked about, and Yes stores it.
  const int again = StartForm(rt::RequestInsert);
  f = ui_->ActiveWindow(again);
  EXPECT_TRUE(f.Type(GuessEntry, "Typed"));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(AnswerMessage(again, rt::ButtonYes), "Save Record: Do you want to save the changes to this record?");
  EXPECT_TRUE(ui_->WaitThreadEnded(again));
  EXPECT_EQ(StoredCategories(), std::vector<std::string>{"Typed"});
}

TEST_F(FormMachinery, AFormNamesItselfWhileItRunsAndGivesBackWhatItOpened) {
  const int t = StartForm(rt::RequestSelect);  // a pick request shows the record read-only
  WindowProbe f = ui_->ActiveWindow(t);
  EXPECT_EQ(f.Title(), "View") << "a change title without a blank leaves \"View\" alone";
  {
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(procedureSeen, "GuessingForm");
  }
  EXPECT_EQ(RequestedAction, 0) << "windows the form opens start without a request";
  EXPECT_TRUE(f.Close());
  EXPECT_TRUE(ui_->WaitThreadEnded(t));
  std::lock_guard lock(seenMutex);
  EXPECT_EQ(procedureAfter, "");
  EXPECT_EQ(usersAfter, 0);
}

}  // namespace
}  // namespace accountstest
