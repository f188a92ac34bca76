// The account form, run by the real account list as a user runs it: change, insert, view and
// delete; the category look-up and picker; the two Append buttons; the expiry rule; masking and
// the custom prompts; the target-window lists; texts that end in blanks; the window's place.
#include <functional>

#include "accounts/Wizard_GeneratePassword.h"
#include "data/ProgramObjects.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/core/Date.h"
#include "platform/ui/Dialogs.h"
#include "tests/unit/accounts/AccountsFixture.h"

namespace accountstest {
namespace {

using namespace accountform;

// Adds to the account fixture a master record with three custom prompts, which the form shows as
// labels, and a way to alter a stored account without going through a window. The tests start the
// list, open the form from it and then compare the form, the list and the table.
class AccountForm : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    // The fields not set here keep their defaults, and the masking test relies on passwords not
    // being revealed by default.
    MasterRecord master{};
    master.Custom1 = "Custom";
    master.Custom2 = "Credit Card";
    master.Custom3 = "Other";
    GM_RECORD.Set(master);
  }
  // Changes a stored account on the test's thread.
  static void ChangeStored(const std::string& description, const std::function<void(PasswordRecord&)>& change) {
    ASSERT_EQ(OVCATRelations->Open(), 0);
    rt::Table& t = OVPAS.Handle();
    ASSERT_EQ(t.SetKeyOrder(PAS_K_PAS_ID), 0);
    // Next loads each row into PAS, the buffer that the change edits and Update writes back. The
    // scan stops at the first match in identifier order, and a description that is not found
    // changes nothing.
    while (t.Next() == 0) {
      if (PAS->Description.Clip() != description) continue;
      change(*PAS);
      ASSERT_EQ(OVPASAccess->Update(), 0);
      break;
    }
    OVCATRelations->Close();
  }
  // Rows count from 1 in the order shown, not in the order the accounts were added. The probe
  // returned is whatever window is active once Change has been pressed.
  WindowProbe ChangeForm(WindowProbe& list, int row = 1) { return OpenFromList(list, row, ChangeButton); }
};

// Types on two tabs, presses OK and checks the result in three places: the row in the list, the
// event sent to the frame and the stored record.
TEST_F(AccountForm, AChangeTypedIntoTheFormReachesTheListAndTheTable) {
  AddAccounts({{"Bank", "Savings", "ann", "pw1"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.Title(), "Change Password Account");
  EXPECT_EQ(f.Get(AccountSheet, rt::Prop::Items).ToInteger(), 4);
  const char* tabs[] = {"Basic", "Notes/Custom", "Interaction", "Expiry"};
  // Tabs count from 1 and the array from 0, so tab 1 is compared with tabs[0].
  for (int t = 1; t <= 4; ++t) EXPECT_EQ(f.Text(f.Raw()->TabOf(AccountSheet, t)), tabs[t - 1]);
  EXPECT_EQ(f.Text(CategoryEntry), "Bank");
  EXPECT_EQ(f.Text(NameEntry), "ann");
  EXPECT_EQ(f.FocusControl(), CategoryEntry) << "the first prompt's entry";
  EXPECT_TRUE(f.Type(DescriptionEntry, "Savings 2"));
  EXPECT_TRUE(f.Choose(AccountSheet, 2));
  EXPECT_TRUE(f.Type(NotesText, "line one\r\nline two"));
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(ColumnTexts(list, 3), std::vector<std::string>{"Savings 2"});
  EXPECT_EQ(listtest::Frame().Count(AccountsChangedEvent), 1) << "the frame rebuilds its watch list";
  // The account is looked up by its new description, and the count of one below shows that the
  // change rewrote the row instead of adding another.
  const PasswordRecord stored = StoredAccount("Savings 2");
  EXPECT_EQ(stored.Notes.Clip(), "line one\r\nline two");
  EXPECT_EQ(stored.LastChange, Today());
  EXPECT_EQ(Stored().size(), 1u);
}

// Starts from a stored category and a remembered foreground window, and checks that a new account
// is filled in from both before anything is typed.
TEST_F(AccountForm, AnInsertTakesTheListsDefaultsAndTheLastWindowInFront) {
  // The list's New runs the new-account wizard; the form itself still makes an insert as every
  // form does, run here in the wizard's place.
  SetAccountFormProcedure([](int request) {
    // The form takes its request from RequestedAction, so this has to be set before the call; the
    // list gets the outcome back as the return value.
    RequestedAction = request;
    UpdateOVPAS();
    return ActionResponse.load();
  });
  AddCategory("Personal");
  const auto notepad = desktop_.AddWindow({"Untitled - Notepad"});
  // Set before New is pressed, because the form fills its target from this window when it opens.
  LastForegroundWindow = notepad;
  WindowProbe list = StartList();
  EXPECT_TRUE(list.Press(NewButton));
  WindowProbe f = ui_->ActiveWindow(listThread_);
  EXPECT_EQ(f.Title(), "New Password Account");
  EXPECT_EQ(f.Text(CategoryEntry), "Personal");
  EXPECT_EQ(f.Text(DescriptionEntry), "Enter your description here");
  EXPECT_EQ(f.Text(TargetCombo), "Untitled - Notepad");
  EXPECT_TRUE(f.Type(DescriptionEntry, "Mail"));
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(StoredAccount("Mail").TargetWindow.Clip(), "Untitled - Notepad");
  EXPECT_EQ(ColumnTexts(list, 3), std::vector<std::string>{"Mail"});
  // The variable outlives the test, so it is cleared; a later insert would otherwise start from a
  // window of this test's desktop.
  LastForegroundWindow = 0;
}

// Opens the account with View, tries the few buttons that still work and then checks that neither
// the table nor the frame noticed.
TEST_F(AccountForm, ViewShowsTheAccountReadOnlyAndStoresNothing) {
  AddAccounts({{"Bank", "Savings", "ann", "pw1"}});
  WindowProbe list = StartList();
  WindowProbe f = OpenFromList(list, 1, ViewButton);
  EXPECT_EQ(f.Title(), "View Password Account");
  EXPECT_EQ(f.FocusControl(), AccountCancelButton);
  EXPECT_EQ(f.Choice(AccountSheet), 1) << "opens on its first tab";
  for (rt::Control c : {CategoryEntry, DescriptionEntry, NameEntry, PasswordEntry, UrlEntry, Custom1Entry, Custom2Entry,
                        Custom3Entry, NotesText, TargetCombo, RequiredTextCombo, SendEntry, ModifierList, KeyList,
                        ValueList, WatchCheck, WaitSpin, ExpiresEntry, IntervalSpin, CategoryLookupButton,
                        UrlLookupButton, ExpiresLookupButton})
    EXPECT_FALSE(f.Enabled(c)) << c;
  // The Append buttons stay usable although the text they add to is disabled; what they add is
  // shown but not saved.
  for (rt::Control c : {AppendKeyButton, AppendValueButton, AccountHelpButton}) EXPECT_TRUE(f.Enabled(c)) << c;
  EXPECT_FALSE(f.Visible(AccountOkButton));
  EXPECT_EQ(f.Text(AccountCancelButton), "Cl&ose");
  EXPECT_EQ(f.Text(accountform::CategoryPrompt), "Category:") << "prompts lose their \"&\"";
  EXPECT_TRUE(f.Choose(AccountSheet, 3));
  EXPECT_TRUE(f.Press(AppendValueButton));
  // The stored action already holds "[name]" in small letters. The search is case-sensitive, so
  // only the appended "[NAME]" can satisfy it.
  EXPECT_NE(f.Text(SendEntry).find("[NAME]"), std::string::npos);
  EXPECT_TRUE(f.Choose(AccountSheet, 4));
  EXPECT_EQ(f.FocusControl(), AccountCancelButton) << "a new tab puts the focus on Close";
  EXPECT_TRUE(f.Press(AccountCancelButton));
  EXPECT_FALSE(f.Exists());
  // The appended token does not count as a change to save, so closing asks no question.
  EXPECT_FALSE(ui_->PendingMessage(listThread_));
  EXPECT_EQ(StoredAccount("Savings").Action.Clip(), "[name][tab][password][tab]") << "the token was never stored";
  EXPECT_EQ(listtest::Frame().Count(AccountsChangedEvent), 0);
}

// Runs the same delete twice on one list, first answered No and then Yes. The order matters: the
// second pass needs the row that the first one left alone.
TEST_F(AccountForm, DeleteAsksBeforeAnyWindowOpens) {
  AddAccounts({{"Bank", "Savings"}, {"Bank", "Current"}});
  WindowProbe list = StartList();
  for (int answer : {rt::ButtonNo, rt::ButtonYes}) {
    // The list shows Current before Savings, so row 2 is Savings, and Current is what remains
    // after the Yes.
    EXPECT_TRUE(list.Choose(AccountList, 2));
    EXPECT_TRUE(list.Press(DeleteButton));
    EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Passwords");
    EXPECT_EQ(AnswerMessage(listThread_, answer), "Confirm Delete: Are you sure you want to delete the highlighted record?");
    EXPECT_EQ(Stored().size(), answer == rt::ButtonYes ? 1u : 2u);
  }
  EXPECT_EQ(ColumnTexts(list, 3), std::vector<std::string>{"Current"});
  // Two deletes were requested, but only the confirmed one tells the frame.
  EXPECT_EQ(listtest::Frame().Count(AccountsChangedEvent), 1);
}

// Takes one form through the ways into the category list: an unknown name, the look-up button and
// F5. The entry's value carries over from step to step, so the steps depend on their order.
TEST_F(AccountForm, AnUnknownCategoryOpensTheCategoryListToPickOne) {
  AddAccounts({{"Bank", "Savings"}, {"Home", "Mail"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list, 1);
  ASSERT_EQ(f.Text(DescriptionEntry), "Savings");
  // Cancelled: back on the category entry, nothing taken.
  EXPECT_TRUE(f.Type(CategoryEntry, "Nope"));
  // Type also completes the entry, which is what sets off the look-up and brings up the list.
  // TypeKeys, used in the test of OK further down, leaves the entry uncompleted.
  WindowProbe picker = ui_->ActiveWindow(listThread_);
  EXPECT_EQ(picker.Title(), "Categories");
  EXPECT_TRUE(picker.Visible(categorylist::SelectButton));
  EXPECT_TRUE(picker.Press(categorylist::CloseButton));
  EXPECT_EQ(f.FocusControl(), CategoryEntry);
  // Picked: the category goes into the entry.
  EXPECT_TRUE(f.Type(CategoryEntry, "Nope"));
  picker = ui_->ActiveWindow(listThread_);
  // The categories are listed by name, so row 1 is Bank and row 2 is Home.
  EXPECT_TRUE(picker.Choose(categorylist::List, 2));
  EXPECT_TRUE(picker.Press(categorylist::SelectButton));
  EXPECT_EQ(f.Text(CategoryEntry), "Home");
  // The "..." button and F5 open the same list, on the entry's category.
  EXPECT_TRUE(f.Press(CategoryLookupButton));
  picker = ui_->ActiveWindow(listThread_);
  // The entry holds Home from the pick before, so the list has to open on row 2.
  EXPECT_EQ(picker.Choice(categorylist::List), 2);
  EXPECT_TRUE(picker.Choose(categorylist::List, 1));
  EXPECT_TRUE(picker.Press(categorylist::SelectButton));
  EXPECT_EQ(f.Text(CategoryEntry), "Bank");
  EXPECT_TRUE(f.Focus(CategoryEntry));
  EXPECT_TRUE(f.Key(rt::F5Key));
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Categories");
  EXPECT_TRUE(ui_->ActiveWindow(listThread_).Press(categorylist::CloseButton));
  EXPECT_EQ(f.Get(CategoryLookupButton, rt::Prop::Tip).ToText(), "Select Category of account");
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_EQ(StoredAccount("Savings").Category.Clip(), "Bank");
}

// The category list closed without a pick leaves the category as it was, whatever row it showed.
TEST_F(AccountForm, TheCategoryPickerClosedWithoutAPickChangesNothing) {
  AddAccounts({{"Bank", "Savings"}, {"Home", "Mail"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list, 1);
  ASSERT_EQ(f.Text(CategoryEntry), "Bank");
  EXPECT_TRUE(f.Press(CategoryLookupButton));
  WindowProbe picker = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(picker.Title(), "Categories");
  // Moves the highlight to Home without selecting it. Highlighting alone must not reach the form,
  // neither its entry nor the record that OK stores afterwards.
  EXPECT_TRUE(picker.Choose(categorylist::List, 2));
  EXPECT_TRUE(picker.Press(categorylist::CloseButton));
  EXPECT_EQ(f.Text(CategoryEntry), "Bank");
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(StoredAccount("Savings").Category.Clip(), "Bank");
}

// OK clicked straight after typing an unknown category: the category list comes up once; when the
// user closes it without a pick, the click is not carried out and the form waits on the category.
TEST_F(AccountForm, OkAfterAnUnknownCategoryAsksForOneOnlyOnce) {
  AddAccounts({{"Bank", "Savings"}, {"Home", "Mail"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list, 1);
  // TypeKeys leaves the text in the entry without completing it, so the category is first checked
  // when OK is pressed.
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "Nope"));
  EXPECT_TRUE(f.Press(AccountOkButton));
  WindowProbe picker = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(picker.Title(), "Categories");
  EXPECT_TRUE(picker.Press(categorylist::CloseButton));
  // Had the same OK checked the category a second time, another category list would be the active
  // window here instead of the form.
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Change Password Account");
  EXPECT_EQ(f.FocusControl(), CategoryEntry);
  EXPECT_EQ(StoredAccount("Savings").Category.Clip(), "Bank");
  // The next OK is a new request: still no category, so the list is offered again; picked, it is stored.
  EXPECT_TRUE(f.Press(AccountOkButton));
  picker = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(picker.Title(), "Categories");
  // Row 2 is Home. The pick also lets the waiting OK go through, so the form closes without a
  // second press.
  EXPECT_TRUE(picker.Choose(categorylist::List, 2));
  EXPECT_TRUE(picker.Press(categorylist::SelectButton));
  EXPECT_FALSE(f.Exists()) << "the pick completes the OK";
  EXPECT_EQ(StoredAccount("Savings").Category.Clip(), "Home");
}

// Deletes a category while the picker still lists it, so that the pick itself fails the check
// against the table. The form has to survive this and keep the stored category.
TEST_F(AccountForm, ACategoryGoneBeforeItWasPickedIsRefusedAndTheFormStays) {
  AddAccounts({{"Bank", "Savings"}});
  AddCategory("Home");
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  EXPECT_TRUE(f.Type(CategoryEntry, "Nope"));
  WindowProbe picker = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(picker.Title(), "Categories");
  // Another window deletes the category that the picker still shows.
  ASSERT_EQ(OVCATRelations->Open(), 0);
  // The key value goes into the buffer first, TryFetch then loads the record it names, and Delete
  // removes that record. Home has no accounts; a category that has some would be refused.
  CAT->Category = "Home";
  ASSERT_EQ(OVCATAccess->TryFetch(CAT_K_Category), 0);
  ASSERT_EQ(OVCATRelations->Delete(), 0);
  OVCATRelations->Close();
  // The picker still shows the rows it read before the delete, so row 2 can be chosen although its
  // record is gone.
  EXPECT_TRUE(picker.Choose(categorylist::List, 2));
  EXPECT_TRUE(picker.Press(categorylist::SelectButton));
  EXPECT_EQ(AnswerMessage(listThread_),
            "Field contents error: The value of Category of account must be found in the OVCAT file.");
  EXPECT_TRUE(f.Exists());
  EXPECT_EQ(f.FocusControl(), CategoryEntry);
  EXPECT_TRUE(ui_->ActiveWindow(listThread_).Press(AccountCancelButton));
  // The category entry was changed, so Cancel asks whether to save; No drops the change.
  AnswerMessage(listThread_, rt::ButtonNo);
  EXPECT_EQ(StoredAccount("Savings").Category.Clip(), "Bank");
}

// Builds the action text one token at a time and compares the whole text after each press, so a
// token put in the wrong place or added twice would show.
TEST_F(AccountForm, AppendAddsAKeyOrAValueToWhatIsSent) {
  AddAccounts({{"Bank", "Savings"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  EXPECT_TRUE(f.Choose(AccountSheet, 3));
  EXPECT_TRUE(f.Type(SendEntry, "[name]"));
  struct Case {
    const char* modifier;
    const char* key;
    const char* added;
  };
  // A modifier is joined to its key with a hyphen inside one pair of brackets. With no modifier
  // the key stands alone, as in "[ENTER]".
  const Case keys[] = {{"CtrlAlt", "DELETE", "[CtrlAlt-DELETE]"}, {"", "ENTER", "[ENTER]"}, {"CtrlShift", "a", "[CtrlShift-a]"}};
  std::string expected = "[name]";
  for (const Case& c : keys) {
    EXPECT_TRUE(f.ChooseText(ModifierList, c.modifier));
    EXPECT_TRUE(f.ChooseText(KeyList, c.key));
    EXPECT_TRUE(f.Press(AppendKeyButton));
    expected += c.added;
    EXPECT_EQ(f.Text(SendEntry), expected);
    EXPECT_EQ(f.FocusControl(), SendEntry);
  }
  EXPECT_TRUE(f.ChooseText(ValueList, "PASSWORD"));
  EXPECT_TRUE(f.Press(AppendValueButton));
  expected += "[PASSWORD]";
  EXPECT_EQ(f.Text(SendEntry), expected);
  // A full action text keeps what it has.
  const std::string full(255, 'x');
  EXPECT_TRUE(f.Type(SendEntry, full));
  EXPECT_TRUE(f.Press(AppendValueButton));
  EXPECT_EQ(f.Text(SendEntry), full);
  // Puts the text built above back, so that OK stores the tokens and not the filler.
  EXPECT_TRUE(f.Type(SendEntry, expected));
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_EQ(StoredAccount("Savings").Action.Clip(), expected);
}

// Runs the expiry rule through a table of cases on one account. A new password moves the expiry to
// today plus the interval unless it already lies later; with an interval of 0, or an unchanged
// password, it stays. With 30 days, an expiry 10 days off becomes 30, while one 40 days off stays
// at 40.
TEST_F(AccountForm, ANewPasswordMovesTheExpiryToTodayPlusTheInterval) {
  const int today = Today();
  struct Case {
    const char* what;
    bool newPassword;
    int interval;
    int expires;
    int expected;
  };
  const Case cases[] = {
      {"unchanged password", false, 30, today + 5, today + 5},
      {"no expiry yet", true, 30, 0, today + 30},
      {"an earlier expiry", true, 30, today + 10, today + 30},
      {"a later expiry", true, 30, today + 40, today + 40},
      {"no interval", true, 0, today + 10, today + 10},
  };
  AddAccounts({{"Bank", "Savings", "ann", "old"}});
  WindowProbe list = StartList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes its own starting state, because the one before may have left "new" as the
    // password, and typing "new" again would then be no change.
    ChangeStored("Savings", [&](PasswordRecord& r) {
      r.Password = "old";
      r.ExpiryInterval = c.interval;
      r.Expires = c.expires;
      // A date well in the past, so that finding today afterwards can only come from this OK.
      r.LastChange = today - 100;
    });
    WindowProbe f = ChangeForm(list);
    if (c.newPassword) {
      EXPECT_TRUE(f.Type(PasswordEntry, "new"));
    }
    EXPECT_TRUE(f.Press(AccountOkButton));
    EXPECT_FALSE(f.Exists());
    const PasswordRecord r = StoredAccount("Savings");
    EXPECT_EQ(r.Expires, c.expected);
    EXPECT_EQ(r.LastChange, today) << "OK always marks the account changed today";
  }
}

// Opens the form twice, before and after the master record allows passwords to be shown. The form
// is closed in between, so the second one is built with the new setting.
TEST_F(AccountForm, PasswordsAreMaskedUnlessRevealedAndTheCustomFieldsTakeTheirLabels) {
  AddAccounts({{"Bank", "Savings", "ann", "secret"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  EXPECT_TRUE(f.Get(PasswordEntry, rt::Prop::Password).IsTrue());
  EXPECT_EQ(f.Text(Custom1Prompt), "Custom");
  EXPECT_EQ(f.Text(Custom2Prompt), "Credit Card");
  EXPECT_EQ(f.Text(Custom3Prompt), "Other");
  EXPECT_TRUE(f.Press(AccountCancelButton));
  // The record is read back and changed rather than built anew, which keeps the custom prompts
  // from SetUp.
  MasterRecord master = GM_RECORD.Get();
  master.RevealPasswords = 1;
  GM_RECORD.Set(master);
  f = ChangeForm(list);
  EXPECT_FALSE(f.Get(PasswordEntry, rt::Prop::Password).IsTrue());
  EXPECT_EQ(f.Text(PasswordEntry), "secret");
  EXPECT_TRUE(f.Press(AccountCancelButton));
}

// Gives one window two children and checks that the required-text list follows the target as it is
// retyped, from a match to no match and back.
TEST_F(AccountForm, TheRequiredTextListShowsTheChildWindowsOfTheFirstMatchingTarget) {
  const auto bank = desktop_.AddWindow({"My Bank - Browser"});
  desktop_.AddWindow({"Log in", "Static", bank});
  desktop_.AddWindow({"Password", "Static", bank});
  // The last value is the target pattern. "*bank*" finds "My Bank - Browser" whatever the case,
  // and that window's two children become the rows.
  AddAccounts({{"Bank", "Savings", "", "", 0, 0, "", "*bank*"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  // Returns -1 for a control with no list behind it, so that an expected 0 really means an empty
  // list.
  auto rows = [&](rt::Control c) { return f.Raw()->Source(c) ? f.Raw()->Source(c)->Rows() : -1; };
  EXPECT_TRUE(f.Choose(AccountSheet, 3));
  EXPECT_GE(rows(TargetCombo), 1);
  EXPECT_EQ(rows(RequiredTextCombo), 2);
  EXPECT_TRUE(f.Type(TargetCombo, "no such window"));
  EXPECT_EQ(rows(RequiredTextCombo), 0);
  EXPECT_TRUE(f.Type(TargetCombo, "MY BANK*"));
  EXPECT_EQ(rows(RequiredTextCombo), 2);
  EXPECT_EQ(f.Raw()->CellText(RequiredTextCombo, 1, 1), "Log in");
  EXPECT_TRUE(f.Press(AccountCancelButton));
  AnswerMessage(listThread_, rt::ButtonNo);
}

// Tries a trailing blank in the password and then in the name, and checks that OK is refused each
// time, with the focus back in the entry at fault for the password. A leading blank is allowed.
TEST_F(AccountForm, ANameOrPasswordThatEndsInBlanksIsNotStoredWithoutThem) {
  AddAccounts({{"Bank", "Savings", "ann", "old"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  // As a user does: into the entry, type, and on (a redisplay between typing and leaving the
  // entry would show the field, not what was typed).
  EXPECT_TRUE(f.Focus(PasswordEntry));
  EXPECT_TRUE(f.Type(PasswordEntry, " pw "));
  EXPECT_EQ(f.Text(PasswordEntry), " pw ") << "shown as typed";
  EXPECT_TRUE(f.Press(CategoryLookupButton));  // a lookup resets the form
  EXPECT_TRUE(ui_->ActiveWindow(listThread_).Press(categorylist::CloseButton));
  // The form was reset while the category list was open, and the blanks typed before must still be
  // there.
  EXPECT_EQ(f.Text(PasswordEntry), " pw ");
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_EQ(AnswerMessage(listThread_),
            "Blanks at the End: \"Password\" ends in blanks, which cannot be stored.\nRemove them, or add a character "
            "after them.");
  EXPECT_TRUE(f.Exists());
  EXPECT_EQ(f.FocusControl(), PasswordEntry);
  EXPECT_EQ(f.Choice(AccountSheet), 1);
  // The refusal comes before anything is written, so the table still has the old password.
  EXPECT_EQ(StoredAccount("Savings").Password.Clip(), "old");
  EXPECT_TRUE(f.Type(PasswordEntry, " pw"));
  EXPECT_TRUE(f.Focus(NameEntry));
  EXPECT_TRUE(f.Type(NameEntry, "ann  "));
  EXPECT_TRUE(f.Press(AccountOkButton));
  // The first 28 characters reach just past the quoted prompt, enough to tell that the message is
  // now about the name and no longer about the password.
  EXPECT_EQ(AnswerMessage(listThread_).substr(0, 28), "Blanks at the End: \"Name\" en");
  EXPECT_TRUE(f.Type(NameEntry, "ann"));
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(StoredAccount("Savings").Password.Clip(), " pw") << "a leading blank is kept";
}

// Stores one account, opens another and copies single fields from the first into it, once with the
// key and once with the toolbar's event.
TEST_F(AccountForm, TheHistoryKeyBringsBackAFieldOfTheLastAccountStored) {
  AddAccounts({{"Bank", "Savings", "ann"}, {"Bank", "Current", "bob"}});
  WindowProbe list = StartList();
  // Row 2 is Savings and row 1 is Current, as the list goes by description. The name bob seen
  // later in row 1 confirms this.
  WindowProbe f = ChangeForm(list, 2);
  EXPECT_TRUE(f.Type(NameEntry, "carol"));
  EXPECT_TRUE(f.Press(AccountOkButton));
  f = ChangeForm(list, 1);
  EXPECT_EQ(f.Text(NameEntry), "bob");
  EXPECT_TRUE(f.Focus(NameEntry));
  EXPECT_TRUE(f.Key(FormHistoryKey));
  EXPECT_EQ(f.Text(NameEntry), "carol");
  // The frame's toolbar button "Copy field" does the same in the control that has the focus.
  EXPECT_TRUE(f.Type(DescriptionEntry, "Other"));
  EXPECT_TRUE(f.Focus(DescriptionEntry));
  EXPECT_TRUE(rt::Post(rt::EventAccepted, rt::ToolbarCopyField, listThread_));
  // The event is only posted, so the list's thread needs time to handle it before the entry is
  // read.
  ui_->Settle();
  // Neither the typed "Other" nor the form's own "Current": the text comes from the account stored
  // last.
  EXPECT_EQ(f.Text(DescriptionEntry), "Savings");
  EXPECT_TRUE(f.Press(AccountCancelButton));
  EXPECT_EQ(AnswerMessage(listThread_, rt::ButtonNo), "Save Record: Do you want to save the changes to this record?");
}

TEST_F(AccountForm, AMoveOffTheScreenIsKeptOnItAndRemembered) {
  AddAccounts({{"Bank", "Savings"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  // The left position of -20 is corrected to 1, while 30 is already on the screen and stays. Both
  // are written to the settings at the move, before the form closes.
  EXPECT_TRUE(f.Move(-20, 30));
  EXPECT_EQ(GlobalIniStore.Fetch("UpdateOVPAS", "XPos"), "1");
  EXPECT_EQ(GlobalIniStore.Fetch("UpdateOVPAS", "YPos"), "30");
  EXPECT_TRUE(f.Press(AccountCancelButton));
  f = ChangeForm(list);
  // Control 0 stands for the window itself.
  EXPECT_EQ(f.Get(0, rt::Prop::Xpos).ToInteger(), 1) << "opens where it was left";
  EXPECT_TRUE(f.Press(AccountCancelButton));
}

TEST_F(AccountForm, TheUrlButtonTakesTheChosenDocument) {
  AddAccounts({{"Bank", "Savings"}});
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  EXPECT_TRUE(f.Press(UrlLookupButton));
  // The file dialog waits in the backend as a pending request, which lets the test read its title
  // and filter before answering it.
  auto pending = ui_->Backend().Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].file.title, "Select document");
  ASSERT_EQ(pending[0].file.filters.size(), 1u);
  EXPECT_EQ(pending[0].file.filters[0].pattern, "*.*");
  EXPECT_TRUE(ui_->AnswerFile("C:\\Docs\\bank.pdf", listThread_));
  EXPECT_EQ(f.Text(UrlEntry), "C:\\Docs\\bank.pdf");
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_EQ(StoredAccount("Savings").URL.Clip(), "C:\\Docs\\bank.pdf");
}

// Calls the generator from a form that has unsaved typing, cancels it once and accepts it once,
// then follows the new password into the entry, the clipboard and the table.
TEST_F(AccountForm, TheGeneratorPutsANewPasswordIntoTheForm) {
  AddAccounts({{"Bank", "Savings", "ann", "old"}});
  // An interval is needed for the last check: without one, a new password would leave the expiry
  // where it was.
  ChangeStored("Savings", [](PasswordRecord& r) { r.ExpiryInterval = 30; });
  WindowProbe list = StartList();
  WindowProbe f = ChangeForm(list);
  EXPECT_TRUE(f.Enabled(GenerateButton));
  // Typed before the generator opens, to show that neither leaving it by Cancel nor by OK loses
  // other edits in the form.
  EXPECT_TRUE(f.Type(DescriptionEntry, "Savings 2"));
  // Cancelled: the password and what was typed stay.
  EXPECT_TRUE(f.Press(GenerateButton));
  WindowProbe generator = ui_->ActiveWindow(listThread_);
  ASSERT_EQ(generator.Title(), "Generate Password");
  EXPECT_TRUE(generator.Press(generate_password::CancelButton));
  EXPECT_EQ(f.Text(PasswordEntry), "old");
  // OK: the new password is in the form (and on the clipboard), and OK stores it as a change of
  // password.
  EXPECT_TRUE(f.Press(GenerateButton));
  generator = ui_->ActiveWindow(listThread_);
  EXPECT_TRUE(generator.Press(generate_password::AlphabetRadio));
  EXPECT_TRUE(generator.Type(generate_password::SizeSpin, "12"));
  EXPECT_TRUE(generator.Press(generate_password::OkButton));
  EXPECT_EQ(AnswerMessage(listThread_).substr(0, 21), "Generation Complete: ");
  const std::string generated = f.Text(PasswordEntry);
  EXPECT_EQ(generated.size(), 12u);
  // Finding no character outside the set means that all 12 come from it.
  EXPECT_EQ(generated.find_first_not_of(AlphabetOnlySet), std::string::npos) << generated;
  EXPECT_EQ(rt::Clipboard(), generated);
  EXPECT_EQ(f.Text(DescriptionEntry), "Savings 2");
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_FALSE(f.Exists());
  const PasswordRecord stored = StoredAccount("Savings 2");
  EXPECT_EQ(stored.Password.Clip(), generated);
  EXPECT_EQ(stored.Expires, Today() + 30) << "a new password moves the expiry";
}

}  // namespace
}  // namespace accountstest
