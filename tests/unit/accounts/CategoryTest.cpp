// The category list and the category form, as the frame starts them and as the form machinery
// runs every form: insert, change with its rename cascade, view, delete, the required category,
// duplicates, the close question and the history key.
#include "tests/unit/accounts/AccountsFixture.h"

namespace accountstest {
namespace {

namespace list = categorylist;
namespace form = categoryform;

// Runs the category list on a thread of its own and reaches the category form through the list's
// buttons. The thread goes into the fixture's listThread_, so the helpers that look for the active
// window or answer a message work on this list.
class Categories : public AccountsTest {
 protected:
  // A request of 0 gives the list as the frame opens it, without its Select button.
  WindowProbe StartCategories(int request = 0) {
    RequestedAction = request;
    listThread_ = ui_->Start(BrowseOVCAT, 50000);
    return ui_->ActiveWindow(listThread_);
  }
  static std::vector<std::string> Rows(const WindowProbe& w) {
    std::vector<std::string> out;
    // Rows and columns count from 1. A list that has no source yields no rows instead of failing.
    const rt::ListSource* s = w.Raw()->Source(list::List);
    for (int r = 1; s && r <= s->Rows(); ++r) out.push_back(w.Cell(list::List, r, 1));
    return out;
  }
  // The list's form for a row and a button.
  WindowProbe FormFor(WindowProbe& w, int row, rt::Control button) {
    // Row 0 means that no row is chosen first, which is what New needs on an empty list.
    if (row > 0) {
      EXPECT_TRUE(w.Choose(list::List, row));
    }
    EXPECT_TRUE(w.Press(button));
    return ui_->ActiveWindow(listThread_);
  }
};

// Adds the categories out of order to see them sorted, then checks what a double click does here
// and that a second start does not leave a second list open.
TEST_F(Categories, TheFramesListShowsTheCategoriesWithoutSelect) {
  AddAccounts({{"Personal", "Mail"}, {"Bank", "Savings"}});
  WindowProbe w = StartCategories();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Categories");
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"Bank", "Personal"}));
  EXPECT_FALSE(w.Visible(list::SelectButton));
  EXPECT_FALSE(w.Enabled(list::SelectButton));
  EXPECT_TRUE(w.Get(list::ChangeButton, rt::Prop::Default).IsTrue());
  EXPECT_EQ(w.Raw()->Declaration().windowKind, rt::WindowKind::MdiChild);
  // A double click changes; a second start brings this one forward and ends.
  EXPECT_TRUE(w.Focus(list::List));
  EXPECT_TRUE(w.Key(rt::MouseLeft2));
  WindowProbe f = ui_->ActiveWindow(listThread_);
  EXPECT_EQ(f.Title(), "Change Category");
  EXPECT_EQ(f.Text(form::CategoryEntry), "Bank");
  EXPECT_TRUE(f.Press(form::CancelButton));
  const int first = listThread_;
  // The second start gets its own thread, which has to end by itself while the first thread keeps
  // its window.
  const int second = ui_->Start(BrowseOVCAT, 50000);
  EXPECT_TRUE(ui_->WaitThreadEnded(second));
  EXPECT_TRUE(ui_->ActiveWindow(first));
}

// Made larger (maximized, or given more room by Window, Tile) the list grows with its sheet and
// the buttons follow the sheet's right edge: nothing ends up outside the sheet it belongs to.
TEST_F(Categories, MadeLargerTheListAndItsButtonsStayOnTheSheet) {
  AddAccounts({{"Personal", "Mail"}});
  WindowProbe w = StartCategories();
  struct Box {
    std::int64_t left, top, right, bottom;
  };
  // Turns a position and a size into four edges, so that controls can be compared with the sheet
  // directly.
  auto box = [&](rt::Control c) {
    const std::int64_t x = w.Get(c, rt::Prop::Xpos).ToInteger(), y = w.Get(c, rt::Prop::Ypos).ToInteger();
    return Box{x, y, x + w.Get(c, rt::Prop::Width).ToInteger(), y + w.Get(c, rt::Prop::Height).ToInteger()};
  };
  const Box listBefore = box(list::List);
  EXPECT_TRUE(w.Size(360, 260));
  // Measured after the resize, because the sheet grows along with the window.
  const Box sheet = box(list::Sheet);
  const Box rows = box(list::List);
  EXPECT_GT(rows.right - rows.left, listBefore.right - listBefore.left) << "the list grows";
  EXPECT_GT(rows.bottom - rows.top, listBefore.bottom - listBefore.top) << "the list grows";
  // Each control has to lie within all four edges of the sheet. Close is left out, as its place is
  // below the sheet.
  for (rt::Control c : {rt::Control{list::List}, rt::Control{list::ViewButton}, rt::Control{list::NewButton},
                        rt::Control{list::ChangeButton}, rt::Control{list::DeleteButton}}) {
    const Box b = box(c);
    EXPECT_GE(b.left, sheet.left) << c;
    EXPECT_GE(b.top, sheet.top) << c;
    EXPECT_LE(b.right, sheet.right) << c;
    EXPECT_LE(b.bottom, sheet.bottom) << c;
  }
  EXPECT_LE(rows.right, box(list::ViewButton).left) << "the list stays clear of the buttons";
  EXPECT_GE(box(list::CloseButton).top, sheet.bottom) << "Close stays under the sheet";
}

// Tries one form with no name, then a name already taken, then a free one. The first two must
// leave the form open so that the next can be typed into it.
TEST_F(Categories, AddingACategoryNeedsItsNameAndRefusesADuplicate) {
  AddCategory("Bank");
  WindowProbe w = StartCategories();
  WindowProbe f = FormFor(w, 0, list::NewButton);
  EXPECT_EQ(f.Title(), "Add Category");
  EXPECT_EQ(f.Text(form::CategoryEntry), "");
  // Empty: the required-field message names the prompt.
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_EQ(AnswerMessage(listThread_), "Missing Information: \"Category\" must be entered.");
  EXPECT_TRUE(f.Exists());
  EXPECT_EQ(f.FocusControl(), form::CategoryEntry);
  // A name already there: the key's own description, and the form stays with what was typed.
  EXPECT_TRUE(f.Type(form::CategoryEntry, "BANK"));
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_EQ(AnswerMessage(listThread_), "Duplicate Key Error: Category");
  EXPECT_TRUE(f.Exists());
  EXPECT_EQ(f.Text(form::CategoryEntry), "BANK");
  EXPECT_TRUE(f.Type(form::CategoryEntry, "Travel"));
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(StoredCategories(), (std::vector<std::string>{"Bank", "Travel"}));
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"Bank", "Travel"}));
  // Travel sorts after Bank, so the row selected after the insert is the second.
  EXPECT_EQ(w.Choice(list::List), 2) << "the new category is selected";
}

// Renames a category that two accounts use. The account under Home is there to show that the
// rename touches only the accounts of the renamed category.
TEST_F(Categories, ARenameFollowsIntoTheAccountsOfTheCategory) {
  AddAccounts({{"Bank", "Savings"}, {"Bank", "Current"}, {"Home", "Mail"}});
  WindowProbe w = StartCategories();
  WindowProbe f = FormFor(w, 1, list::ChangeButton);
  EXPECT_TRUE(f.Type(form::CategoryEntry, "Banking"));
  EXPECT_TRUE(f.Press(form::OkButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(StoredCategories(), (std::vector<std::string>{"Banking", "Home"}));
  EXPECT_EQ(StoredAccount("Savings").Category.Clip(), "Banking");
  EXPECT_EQ(StoredAccount("Current").Category.Clip(), "Banking");
  EXPECT_EQ(StoredAccount("Mail").Category.Clip(), "Home");
}

// Deletes by row, with the answer and the outcome in a table. The cases share one list and run in
// order: two leave everything in place, and the last removes Spare.
TEST_F(Categories, DeletingAsksFirstAndKeepsACategoryThatHasAccounts) {
  AddAccounts({{"Bank", "Savings"}});
  AddCategory("Spare");
  WindowProbe w = StartCategories();
  struct Case {
    int row;
    int answer;
    std::string message;  // after the question
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {2, rt::ButtonNo, "", {"Bank", "Spare"}},
      {1, rt::ButtonYes,
       "Referential Integrity Delete Error: This record is referenced from the file Passwords [OVPAS]. This record "
       "cannot be deleted while these references exist.",
       {"Bank", "Spare"}},
      {2, rt::ButtonYes, "", {"Bank"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_TRUE(w.Choose(list::List, c.row));
    EXPECT_TRUE(w.Press(list::DeleteButton));
    auto q = ui_->PendingMessage(listThread_);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->caption, "Confirm Delete");
    EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Categories") << "no form opens for a delete";
    ui_->Answer(c.answer, listThread_);
    // With no second message waiting this returns an empty string, which is what the cases without
    // an error expect. When there is an error, the call also dismisses it, so that the next case
    // can start.
    EXPECT_EQ(AnswerMessage(listThread_), c.message);
    EXPECT_EQ(StoredCategories(), c.left);
    EXPECT_EQ(Rows(w), c.left);
  }
}

// Checks the form while it is open and the state it leaves behind once closed.
TEST_F(Categories, ViewShowsTheCategoryReadOnly) {
  AddCategory("Bank");
  WindowProbe w = StartCategories();
  WindowProbe f = FormFor(w, 1, list::ViewButton);
  EXPECT_EQ(f.Title(), "View Category");
  EXPECT_FALSE(f.Enabled(form::CategoryEntry));
  EXPECT_FALSE(f.Visible(form::OkButton));
  EXPECT_FALSE(f.Enabled(form::OkButton));
  EXPECT_EQ(f.Text(form::CancelButton), "Cl&ose");
  EXPECT_EQ(f.Get(form::CancelButton, rt::Prop::Icon).ToText(), "~close.ico");
  EXPECT_TRUE(f.Enabled(form::HelpButton));
  EXPECT_EQ(ViewOnlyDepth, 1) << "while the View button's form runs";
  EXPECT_TRUE(f.Press(form::CancelButton));
  EXPECT_FALSE(f.Exists());
  // The count is raised only while the form is open; left above 0, it would carry over to whatever
  // is opened next.
  EXPECT_EQ(ViewOnlyDepth, 0);
  EXPECT_FALSE(ui_->PendingMessage(listThread_)) << "a read-only form asks nothing";
  EXPECT_EQ(ActionResponse, rt::RequestCancelled);
}

// Closes a changed form with each of the three answers. Yes has to come last, because it renames
// the record that the other two expect to find as "Bank".
TEST_F(Categories, CancellingAChangedFormAsksWhetherToSave) {
  AddCategory("Bank");
  WindowProbe w = StartCategories();
  struct Case {
    int answer;
    bool open;
    const char* stored;
  };
  const Case cases[] = {
      {rt::ButtonCancel, true, "Bank"},
      {rt::ButtonNo, false, "Bank"},
      {rt::ButtonYes, false, "Bonk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WindowProbe f = FormFor(w, 1, list::ChangeButton);
    // Untouched: no question.
    if (c.answer == rt::ButtonCancel) {
      EXPECT_TRUE(f.Press(form::CancelButton));
      EXPECT_FALSE(ui_->PendingMessage(listThread_));
      EXPECT_FALSE(f.Exists());
      f = FormFor(w, 1, list::ChangeButton);
    }
    EXPECT_TRUE(f.Type(form::CategoryEntry, "Bonk"));
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(AnswerMessage(listThread_, c.answer), "Save Record: Do you want to save the changes to this record?");
    EXPECT_EQ(f.Exists(), c.open);
    // Answering Cancel keeps the form open, so it is closed here with No; otherwise the next pass
    // could not reach the list.
    if (c.open) {
      EXPECT_EQ(f.FocusControl(), form::CategoryEntry) << "back on the first control";
      EXPECT_TRUE(f.Press(form::CancelButton));
      AnswerMessage(listThread_, rt::ButtonNo);
    }
    EXPECT_EQ(StoredCategories(), std::vector<std::string>{c.stored});
  }
}

// Stores a category through one form, then opens a second, empty one and recalls the name with the
// key.
TEST_F(Categories, TheHistoryKeyBringsBackTheLastCategoryStored) {
  WindowProbe w = StartCategories();
  WindowProbe f = FormFor(w, 0, list::NewButton);
  EXPECT_TRUE(f.Type(form::CategoryEntry, "Remembered"));
  EXPECT_TRUE(f.Press(form::OkButton));
  f = FormFor(w, 0, list::NewButton);
  EXPECT_TRUE(f.Focus(form::CategoryEntry));
  EXPECT_TRUE(f.Key(FormHistoryKey));
  EXPECT_EQ(f.Text(form::CategoryEntry), "Remembered");
  EXPECT_TRUE(f.Press(form::CancelButton));
}

// Runs the list in both of its roles at once, each on its own thread, and checks that the one
// opened for picking returns its choice while the other stays open.
TEST_F(Categories, OpenedToPickItShowsSelectAndLeavesTheChoiceInTheBuffer) {
  AddCategory("Bank");
  AddCategory("Home");
  // The frame's list and a picker at the same time.
  ASSERT_TRUE(StartCategories());
  const int frameThread = listThread_;
  std::atomic<int> response{0};
  std::string picked;
  std::mutex m;
  const int picker = ui_->Start([&] {
    // Set inside the new thread, just before the list starts, so that this list is the one to take
    // the request.
    RequestedAction = rt::RequestSelect;
    BrowseOVCAT();
    response = ActionResponse.load();
    std::lock_guard lock(m);
    // Read on the picker's own thread as soon as the list returns, because the choice is handed
    // over in the CAT buffer.
    picked = CAT->Category.Clip();
  });
  WindowProbe w = ui_->ActiveWindow(picker);
  ASSERT_TRUE(w);
  EXPECT_TRUE(ui_->ActiveWindow(frameThread)) << "both run";
  EXPECT_EQ(w.Raw()->Declaration().windowKind, rt::WindowKind::Popup) << "a dialog over the form that asked";
  EXPECT_TRUE(w.Visible(list::SelectButton));
  EXPECT_TRUE(w.Get(list::SelectButton, rt::Prop::Default).IsTrue());
  EXPECT_TRUE(w.Choose(list::List, 2));
  EXPECT_TRUE(w.Focus(list::List));
  // In the frame's list a double click opens the form to change the row; here it picks the row and
  // ends the list.
  EXPECT_TRUE(w.Key(rt::MouseLeft2));
  // The results are complete only when the thread has ended, so nothing is compared before that.
  EXPECT_TRUE(ui_->WaitThreadEnded(picker));
  EXPECT_EQ(response, rt::RequestCompleted);
  std::lock_guard lock(m);
  EXPECT_EQ(picked, "Home");
}

}  // namespace
}  // namespace accountstest
