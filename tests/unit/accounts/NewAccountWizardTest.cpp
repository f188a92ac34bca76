// The new-account wizard, run by the real account list's New and, on a thread of its own, as the
// frame starts it: the pages of each kind of account with Back, Next and Finish, what is sent, the
// defaults it guesses from a scripted clipboard and window list, the target taken from the window
// the user clicked, the generator, Finish storing one account and telling the frame once, and
// Cancel storing nothing.
#include <string>
#include <vector>

#include "accounts/Wizard_AddPassword.h"
#include "accounts/Wizard_GeneratePassword.h"
#include "session/Globals.h"
#include "platform/ui/Dialogs.h"
#include "tests/unit/accounts/AccountsFixture.h"

namespace accountstest {
namespace {

using namespace add_password;

class NewAccountWizard : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    desktop_.SetUserName("ann");
    rt::SetClipboard("");
    LastForegroundWindow = 0;
    MasterRecord master{};
    master.Custom1 = "Custom";
    master.Custom2 = "Credit Card";
    master.Custom3 = "Other";
    GM_RECORD.Set(master);
  }
  void TearDown() override {
    LastForegroundWindow = 0;
    ViewOnlyDepth = 0;
    AccountsTest::TearDown();
  }

  // The wizard from the account list's New (the list primes the record).
  WindowProbe FromList() {
    list_ = StartList();
    EXPECT_TRUE(list_.Press(NewButton));
    return ui_->ActiveWindow(listThread_);
  }
  // The wizard as the frame starts it: on a thread of its own, over a blank record.
  WindowProbe FromFrame() {
    wizardThread_ = ui_->Start(Wizard_AddPassword, 25000);
    return ui_->ActiveWindow(wizardThread_);
  }

  // The pages shown from here to the last one, stepping with Next, with the buttons' states
  // checked on each: Back off only on the first page, Next the way forward until Finish takes its
  // place on the last, never both shown.
  static std::vector<int> Walk(WindowProbe& w) {
    std::vector<int> pages;
    for (int step = 0; step < 10; ++step) {
      const int page = w.Choice(Sheet);
      pages.push_back(page);
      EXPECT_EQ(w.Enabled(BackButton), page != Introduction) << "page " << page;
      EXPECT_NE(w.Visible(NextButton), w.Visible(FinishButton)) << "page " << page;
      if (w.Visible(FinishButton)) {
        EXPECT_TRUE(w.Enabled(FinishButton));
        EXPECT_TRUE(w.Get(FinishButton, rt::Prop::Default).IsTrue());
        EXPECT_FALSE(w.Get(NextButton, rt::Prop::Default).IsTrue());
        return pages;
      }
      EXPECT_TRUE(w.Get(NextButton, rt::Prop::Default).IsTrue());
      if (!w.Press(NextButton)) break;
    }
    ADD_FAILURE() << "Finish never came";
    return pages;
  }

  // Back to the first page.
  static void Rewind(WindowProbe& w) {
    while (w.Choice(Sheet) != Introduction && w.Press(BackButton)) {
    }
  }

  WindowProbe list_;
  int wizardThread_ = 0;
};

TEST_F(NewAccountWizard, TheListsNewAddsOneAccountPageByPageAndTellsTheFrameOnce) {
  AddCategory("Web");
  const auto notepad = desktop_.AddWindow({"Untitled - Notepad"});
  WindowProbe w = FromList();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "New Password Account");
  EXPECT_TRUE(w.Get(Sheet, rt::Prop::Wizard).IsTrue()) << "pages without tab headers";
  EXPECT_EQ(w.Get(Picture, rt::Prop::Image).ToText(), "newpa.gif");
  EXPECT_EQ(w.Choice(Sheet), Introduction);
  EXPECT_EQ(w.Choice(TypeOption), 1) << "sent when the user asks";
  EXPECT_FALSE(w.Enabled(BackButton));
  EXPECT_FALSE(w.Visible(FinishButton));

  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), Description);
  EXPECT_EQ(w.FocusControl(), CategoryEntry) << "the keyboard is on the page in front";
  EXPECT_EQ(w.Text(CategoryEntry), "Web") << "the first category";
  EXPECT_EQ(w.Text(DescriptionEntry), "Enter your description here") << "as the list primed it";
  EXPECT_TRUE(w.Type(DescriptionEntry, "Mail"));
  // Back and forth keeps what was typed.
  EXPECT_TRUE(w.Press(BackButton));
  EXPECT_EQ(w.Choice(Sheet), Introduction);
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Text(DescriptionEntry), "Mail");

  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), Password);
  EXPECT_EQ(w.Text(NameEntry), "ann") << "the user's name";
  EXPECT_TRUE(w.Get(PasswordEntry, rt::Prop::Password).IsTrue()) << "masked";
  EXPECT_TRUE(w.Type(PasswordEntry, "s3cret"));
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), Url);
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), Target);
  EXPECT_EQ(w.FocusControl(), NextButton) << "a page of text only: on the way forward";
  // The user clicks notepad and comes back: the Interaction page targets it.
  LastForegroundWindow = notepad;
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), Interaction);
  EXPECT_EQ(w.FocusControl(), TargetCombo);
  EXPECT_EQ(w.Text(TargetCombo), "Untitled - Notepad");
  EXPECT_TRUE(w.Visible(RequiredTextCombo));
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), Send);
  EXPECT_EQ(w.Text(SendEntry), "[password][enter]");
  EXPECT_FALSE(w.Enabled(SendEntry));
  EXPECT_FALSE(w.Visible(AppendKeyButton));
  EXPECT_TRUE(w.Visible(FinishButton));
  EXPECT_FALSE(w.Visible(NextButton));
  EXPECT_TRUE(w.Press(FinishButton));
  EXPECT_FALSE(w.Exists());
  ui_->Settle();

  const std::vector<PasswordRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  const PasswordRecord& r = stored[0];
  EXPECT_EQ(r.Category.Clip(), "Web");
  EXPECT_EQ(r.Description.Clip(), "Mail");
  EXPECT_EQ(r.Name.Clip(), "ann");
  EXPECT_EQ(r.Password.Clip(), "s3cret");
  EXPECT_EQ(r.TargetWindow.Clip(), "Untitled - Notepad");
  EXPECT_EQ(r.Action.Clip(), "[password][enter]");
  EXPECT_EQ(r.Watch, 0);
  EXPECT_EQ(r.Wait, 1);
  EXPECT_EQ(r.LastChange, Today());
  EXPECT_EQ(ColumnTexts(list_, 3), std::vector<std::string>{"Mail"});
  EXPECT_EQ(listtest::Frame().Count(AccountsChangedEvent), 1) << "one event for one new account";
}

TEST_F(NewAccountWizard, EachKindOfAccountShowsItsPagesAndSetsItsWatch) {
  AddCategory("Web");
  struct Case {
    int radio;
    std::vector<int> pages;
    int watch, wait;
    const char* title;
  };
  const Case cases[] = {
      {1, {Introduction, Description, Password, Url, Target, Interaction, Send}, 0, 1,
       "New Password Account - Store/Manual Send"},
      {2, {Introduction, Description, Password, Url, Target, Interaction, Send}, 1, 3,
       "New Password Account - Store/Automatic Send"},
      {3, {Introduction, Description, Password, Url, Other}, 0, 1, "New Password Account - Store Password"},
      {4, {Introduction, Description, Other}, 0, 1, "New Password Account - Store General"},
  };
  // Each kind chosen after another one (first after "sent automatically", whose watch it undoes),
  // in a wizard of its own, walked forward, back, forward again and finished.
  std::size_t finished = 0;
  for (int first : {2, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.title) + " after " + std::to_string(first));
      WindowProbe w = FromFrame();
      EXPECT_TRUE(w.Choose(TypeOption, first));
      EXPECT_TRUE(w.Choose(TypeOption, c.radio));
      EXPECT_EQ(w.Title(), c.title);
      EXPECT_EQ(Walk(w), c.pages);
      std::vector<int> back{w.Choice(Sheet)};
      while (w.Press(BackButton)) back.insert(back.begin(), w.Choice(Sheet));
      EXPECT_EQ(back, c.pages) << "Back retraces the same pages";
      EXPECT_EQ(Walk(w), c.pages);
      EXPECT_TRUE(w.Press(FinishButton));
      EXPECT_TRUE(ui_->WaitThreadEnded(wizardThread_));
      EXPECT_EQ(ActionResponse, rt::RequestCompleted);
      const std::vector<PasswordRecord> stored = Stored();
      ASSERT_EQ(stored.size(), ++finished);
      EXPECT_EQ(stored.back().Watch, c.watch);
      EXPECT_EQ(stored.back().Wait, c.wait);
      EXPECT_EQ(stored.back().Name.Clip(), "ann");
      EXPECT_EQ(stored.back().Category.Clip(), "Web");
    }
  }
  ui_->Settle();
  EXPECT_EQ(listtest::Frame().Count(AccountsChangedEvent), static_cast<int>(finished));
}

TEST_F(NewAccountWizard, WhatIsSentFollowsTheSendTypeAndOtherLetsTheUserBuildIt) {
  AddCategory("Web");
  WindowProbe w = FromFrame();
  for (int page = Introduction; page < Send; ++page) EXPECT_TRUE(w.Press(NextButton));
  ASSERT_EQ(w.Choice(Sheet), Send);
  EXPECT_EQ(w.FocusControl(), PasswordSendRadio);
  struct Case {
    int radio;
    const char* action;
  };
  const Case cases[] = {{2, "[name][tab][password][enter]"}, {1, "[password][enter]"}, {3, "[name][tab]"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(w.Choose(SendOption, c.radio));
    EXPECT_EQ(w.Text(SendEntry), c.action);
    EXPECT_FALSE(w.Enabled(SendEntry));
    EXPECT_TRUE(w.Visible(SendEntry));
    for (rt::Control hidden : {KeyGroup, ModifierList, KeyList, AppendKeyButton, ValueGroup, ValueList, AppendValueButton})
      EXPECT_FALSE(w.Visible(hidden)) << hidden;
  }
  // "Other" keeps what "Name" set and lets the user add to it.
  EXPECT_TRUE(w.Choose(SendOption, 4));
  EXPECT_EQ(w.Text(SendEntry), "[name][tab]");
  EXPECT_TRUE(w.Enabled(SendEntry));
  for (rt::Control shown : {KeyGroup, ModifierList, KeyList, AppendKeyButton, ValueGroup, ValueList, AppendValueButton})
    EXPECT_TRUE(w.Visible(shown)) << shown;
  EXPECT_TRUE(w.ChooseText(ValueList, "PASSWORD"));
  EXPECT_TRUE(w.Press(AppendValueButton));
  EXPECT_TRUE(w.ChooseText(ModifierList, ""));
  EXPECT_TRUE(w.ChooseText(KeyList, "ENTER"));
  EXPECT_TRUE(w.Press(AppendKeyButton));
  EXPECT_EQ(w.Text(SendEntry), "[name][tab][PASSWORD][ENTER]");
  EXPECT_EQ(w.FocusControl(), SendEntry);
  EXPECT_TRUE(w.ChooseText(ModifierList, "CtrlAlt"));
  EXPECT_TRUE(w.ChooseText(KeyList, "DELETE"));
  EXPECT_TRUE(w.Press(AppendKeyButton));
  EXPECT_EQ(w.Text(SendEntry), "[name][tab][PASSWORD][ENTER][CtrlAlt-DELETE]");
  // A kind that is never sent still keeps the text set while the Send page was shown.
  Rewind(w);
  EXPECT_TRUE(w.Choose(TypeOption, 3));
  EXPECT_EQ(Walk(w).back(), Other);
  EXPECT_TRUE(w.Press(FinishButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(wizardThread_));
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].Action.Clip(), "[name][tab][PASSWORD][ENTER][CtrlAlt-DELETE]");
}

TEST_F(NewAccountWizard, AWebAddressOnTheClipboardOrInAWindowTitleIsOfferedAsTheUrlAndNothingIsOpened) {
  AddCategory("Web");
  AddCategory("Bank");  // later in the file's order, earlier by name
  struct Case {
    const char* what;
    const char* clipboard;
    const char* window;   // a title among the open windows ("" none)
    const char* url;      // what the URL entry offers
  };
  const Case cases[] = {
      {"nothing", "just a note", "", ""},
      {"the clipboard's, without its leading blanks", "   http://bank.example/login", "", "http://bank.example/login"},
      {"any letter case", "My.Bank.COM", "", "My.Bank.COM"},
      {"a window's whole title over the clipboard's", "http://bank.example", "Welcome - wWw.Bank.Example - Browser",
       "Welcome - wWw.Bank.Example - Browser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::SetClipboard(c.clipboard);
    rt::os::WindowHandle window = 0;
    if (*c.window) window = desktop_.AddWindow({c.window});
    desktop_.ClearCalls();
    WindowProbe w = FromFrame();
    EXPECT_TRUE(w.Press(NextButton));
    EXPECT_EQ(w.Text(CategoryEntry), "Web") << "the first category in the file's order";
    EXPECT_TRUE(w.Press(NextButton));
    EXPECT_EQ(w.Text(NameEntry), "ann");
    EXPECT_TRUE(w.Press(NextButton));
    EXPECT_EQ(w.Text(UrlEntry), c.url);
    for (const std::string& call : desktop_.Calls()) EXPECT_EQ(call.find("ShellOpen"), std::string::npos) << call;
    if (*c.url) {
      // Opened when the user asks for it.
      EXPECT_TRUE(w.Press(add_password::StartUrlButton));
      EXPECT_EQ(desktop_.Calls(), std::vector<std::string>{std::string("ShellOpen ") + c.url});
    }
    EXPECT_TRUE(w.Press(CancelButton));
    AnswerMessage(wizardThread_, rt::ButtonNo);
    EXPECT_TRUE(ui_->WaitThreadEnded(wizardThread_));
    if (window) desktop_.RemoveWindow(window);
  }
  // From the list, a URL offered by nothing stays as the list primed it; the user's own is opened.
  rt::SetClipboard("");
  WindowProbe w = FromList();
  for (int page = Introduction; page < Url; ++page) EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Text(UrlEntry), PlaceholderURL);
  EXPECT_TRUE(w.Type(UrlEntry, "C:\\Docs\\statement.doc"));
  desktop_.ClearCalls();
  EXPECT_TRUE(w.Press(add_password::StartUrlButton));
  EXPECT_EQ(desktop_.Calls(), std::vector<std::string>{"ShellOpen C:\\Docs\\statement.doc"});
  EXPECT_TRUE(w.Press(UrlLookupButton));
  auto pending = ui_->Backend().Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].file.title, "Select document");
  ASSERT_EQ(pending[0].file.filters.size(), 2u);
  EXPECT_EQ(pending[0].file.filters[0].pattern, "*.doc");
  EXPECT_EQ(pending[0].file.filters[1].pattern, "*.*");
  EXPECT_TRUE(ui_->AnswerFile("C:\\Docs\\bank.pdf", listThread_));
  EXPECT_EQ(w.Text(UrlEntry), "C:\\Docs\\bank.pdf");
  EXPECT_TRUE(w.Press(CancelButton));
  AnswerMessage(listThread_, rt::ButtonNo);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(NewAccountWizard, WithoutCategoriesFinishAsksForOneAndStaysUntilOneIsPicked) {
  WindowProbe w = FromFrame();
  EXPECT_TRUE(w.Choose(TypeOption, 4));
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Text(CategoryEntry), "");
  EXPECT_TRUE(w.Type(DescriptionEntry, "Locker"));
  EXPECT_TRUE(w.Press(NextButton));
  ASSERT_EQ(w.Choice(Sheet), Other);
  EXPECT_TRUE(w.Type(Custom1Entry, "code 1234"));
  EXPECT_TRUE(w.Press(FinishButton));
  WindowProbe picker = ui_->ActiveWindow(wizardThread_);
  ASSERT_EQ(picker.Title(), "Categories");
  EXPECT_TRUE(picker.Press(categorylist::CloseButton));
  // Nothing picked: back on the category, its page in front, Back and Next fitting that page.
  EXPECT_TRUE(w.Exists());
  EXPECT_EQ(w.FocusControl(), CategoryEntry);
  EXPECT_EQ(w.Choice(Sheet), Description);
  EXPECT_TRUE(w.Enabled(BackButton));
  EXPECT_TRUE(w.Visible(NextButton));
  EXPECT_FALSE(w.Visible(FinishButton));
  EXPECT_TRUE(Stored().empty());
  // A category made in the picker and picked goes in, and Finish stores the account.
  EXPECT_TRUE(w.Press(CategoryLookupButton));
  picker = ui_->ActiveWindow(wizardThread_);
  EXPECT_TRUE(picker.Press(categorylist::NewButton));
  WindowProbe category = ui_->ActiveWindow(wizardThread_);
  EXPECT_TRUE(category.Type(categoryform::CategoryEntry, "Home"));
  EXPECT_TRUE(category.Press(categoryform::OkButton));
  EXPECT_TRUE(picker.Press(categorylist::SelectButton));
  EXPECT_EQ(w.Text(CategoryEntry), "Home");
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Press(FinishButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(wizardThread_));
  const std::vector<PasswordRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Category.Clip(), "Home");
  EXPECT_EQ(stored[0].Custom1.Clip(), "code 1234");
}

TEST_F(NewAccountWizard, CancelStoresNothingAndSaveRecordStoresOnce) {
  AddCategory("Web");
  // Untouched: closes without a question.
  WindowProbe w = FromList();
  EXPECT_TRUE(w.Press(CancelButton));
  EXPECT_FALSE(w.Exists());
  EXPECT_FALSE(ui_->PendingMessage(listThread_));
  // Typed into: "Save Record"; No stores nothing, Cancel goes back to the wizard, Yes stores.
  for (int answer : {rt::ButtonNo, rt::ButtonCancel, rt::ButtonYes}) {
    if (!w.Exists()) {
      EXPECT_TRUE(list_.Press(NewButton));
      w = ui_->ActiveWindow(listThread_);
      EXPECT_TRUE(w.Press(NextButton));
      EXPECT_TRUE(w.Type(DescriptionEntry, "Mail"));
    }
    EXPECT_TRUE(w.Press(CancelButton));
    EXPECT_EQ(AnswerMessage(listThread_, answer), "Save Record: Do you want to save the changes to this record?");
    EXPECT_EQ(w.Exists(), answer == rt::ButtonCancel);
    EXPECT_EQ(Stored().size(), answer == rt::ButtonYes ? 1u : 0u);
  }
  ui_->Settle();
  EXPECT_EQ(ColumnTexts(list_, 3), std::vector<std::string>{"Mail"});
  EXPECT_EQ(listtest::Frame().Count(AccountsChangedEvent), 1);
}

TEST_F(NewAccountWizard, TheRequiredTextLineIsOfferedForATargetButNotForAFileManager) {
  AddCategory("Web");
  const auto bank = desktop_.AddWindow({"My Bank - Browser"});
  desktop_.AddWindow({"Log in", "Static", bank});
  WindowProbe w = FromFrame();
  for (int page = Introduction; page < Interaction; ++page) EXPECT_TRUE(w.Press(NextButton));
  ASSERT_EQ(w.Choice(Sheet), Interaction);
  EXPECT_EQ(w.Text(TargetCombo), "") << "no window was clicked";
  EXPECT_FALSE(w.Visible(RequiredTextCombo));
  EXPECT_FALSE(w.Visible(TipText));
  EXPECT_TRUE(w.Type(TargetCombo, "*bank*"));
  EXPECT_TRUE(w.Visible(RequiredTextPrompt));
  EXPECT_TRUE(w.Visible(RequiredTextCombo));
  EXPECT_EQ(w.Raw()->Source(RequiredTextCombo)->Rows(), 1) << "the matching window's text";
  EXPECT_TRUE(w.Type(TargetCombo, "Exploring - c:\\ - explorer"));
  EXPECT_FALSE(w.Visible(RequiredTextCombo));
  EXPECT_FALSE(w.Visible(RequiredTextPrompt));
  // The next step forward offers it again: the target is not blank.
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Press(BackButton));
  EXPECT_TRUE(w.Visible(RequiredTextCombo));
  EXPECT_TRUE(w.Press(CancelButton));
  AnswerMessage(wizardThread_, rt::ButtonNo);
}

// The Tab that leaves a new target shows the required-text line and goes on into it, not past it
// to the buttons; when the line stays hidden, Tab goes on to the buttons.
TEST_F(NewAccountWizard, TabFromANewTargetGoesIntoTheRequiredTextLineItShows) {
  AddCategory("Web");
  const auto bank = desktop_.AddWindow({"My Bank - Browser"});
  desktop_.AddWindow({"Log in", "Static", bank});
  WindowProbe w = FromFrame();
  for (int page = Introduction; page < Interaction; ++page) EXPECT_TRUE(w.Press(NextButton));
  ASSERT_EQ(w.Choice(Sheet), Interaction);
  ASSERT_FALSE(w.Visible(RequiredTextCombo));
  ASSERT_TRUE(w.TypeKeys(TargetCombo, "*bank*"));
  ASSERT_TRUE(w.Key(rt::TabKey));
  EXPECT_TRUE(w.Visible(RequiredTextCombo));
  EXPECT_EQ(w.FocusControl(), RequiredTextCombo);
  ASSERT_TRUE(w.Key(rt::ShiftKey | rt::TabKey));
  EXPECT_EQ(w.FocusControl(), TargetCombo);
  // A file manager's title keeps the line hidden: Tab goes on to the buttons.
  ASSERT_TRUE(w.Type(TargetCombo, "Exploring - explorer"));
  ASSERT_FALSE(w.Visible(RequiredTextCombo));
  ASSERT_TRUE(w.Key(rt::TabKey));
  EXPECT_EQ(w.FocusControl(), BackButton);
  EXPECT_TRUE(w.Press(CancelButton));
  AnswerMessage(wizardThread_, rt::ButtonNo);
}

TEST_F(NewAccountWizard, TheGeneratorFillsThePasswordAndLeavesTheKeyboardOnNext) {
  AddCategory("Web");
  WindowProbe w = FromFrame();
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Press(NextButton));
  ASSERT_EQ(w.Choice(Sheet), Password);
  EXPECT_TRUE(w.Type(PasswordEntry, "typed"));
  // Cancelled: the password stays.
  EXPECT_TRUE(w.Press(GenerateButton));
  WindowProbe generator = ui_->ActiveWindow(wizardThread_);
  ASSERT_EQ(generator.Title(), "Generate Password");
  EXPECT_TRUE(generator.Press(generate_password::CancelButton));
  EXPECT_EQ(w.Text(PasswordEntry), "typed");
  // OK: the generated one (six letters and digits by default), also on the clipboard.
  EXPECT_TRUE(w.Press(GenerateButton));
  generator = ui_->ActiveWindow(wizardThread_);
  EXPECT_TRUE(generator.Press(generate_password::OkButton));
  const std::string shown = AnswerMessage(wizardThread_);
  EXPECT_EQ(shown.rfind("Generation Complete: The generated password is ", 0), 0u) << shown;
  const std::string generated = w.Text(PasswordEntry);
  EXPECT_EQ(generated.size(), 6u);
  EXPECT_NE(generated, "typed");
  EXPECT_EQ(rt::Clipboard(), generated);
  EXPECT_EQ(w.FocusControl(), NextButton);
  EXPECT_EQ(w.Choice(Sheet), Password);
  for (int page = Password; page < Send; ++page) EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Press(FinishButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(wizardThread_));
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].Password.Clip(), generated);
}

TEST_F(NewAccountWizard, ARaisedViewOnlyDepthShowsItReadOnlyAndStoresNothing) {
  AddCategory("Web");
  ViewOnlyDepth = 1;
  WindowProbe w = FromFrame();
  EXPECT_EQ(w.Title(), "View Password Account");
  EXPECT_EQ(w.Text(CancelButton), "Cl&ose");
  for (rt::Control c : {ManualSendRadio, OtherInfoRadio, CategoryEntry, CategoryLookupButton, DescriptionEntry,
                        NameEntry, PasswordEntry, UrlEntry, UrlLookupButton, TargetCombo, RequiredTextCombo,
                        PasswordSendRadio, SendEntry, ModifierList, ValueList, Custom1Entry, NotesText})
    EXPECT_FALSE(w.Enabled(c)) << c;
  for (rt::Control c : {GenerateButton, add_password::StartUrlButton, AppendKeyButton, AppendValueButton, NextButton})
    EXPECT_FALSE(w.Raw()->Get(c, rt::Prop::Disable).IsTrue()) << c;
  // The pages can be looked through; on the last one nothing leads on, and nothing stores.
  while (w.Enabled(NextButton)) {
    EXPECT_FALSE(w.Visible(FinishButton));
    ASSERT_TRUE(w.Press(NextButton));
    EXPECT_TRUE(w.Enabled(BackButton));
  }
  EXPECT_EQ(w.Choice(Sheet), Send);
  EXPECT_FALSE(w.Visible(FinishButton));
  EXPECT_FALSE(w.Enabled(FinishButton));
  EXPECT_TRUE(w.Press(CancelButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(wizardThread_));
  EXPECT_FALSE(ui_->PendingMessage(wizardThread_));
  EXPECT_TRUE(Stored().empty());
}

TEST_F(NewAccountWizard, TheHistoryKeyBringsBackAFieldOfTheLastAccountAdded) {
  AddCategory("Web");
  WindowProbe w = FromFrame();
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Type(DescriptionEntry, "First"));
  for (int page = Description; page < Send; ++page) EXPECT_TRUE(w.Press(NextButton));
  EXPECT_TRUE(w.Press(FinishButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(wizardThread_));
  w = FromFrame();
  EXPECT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Text(DescriptionEntry), "");
  EXPECT_TRUE(w.Key(FormHistoryKey));
  EXPECT_EQ(w.Text(DescriptionEntry), "") << "the key acts in the focused entry only";
  EXPECT_TRUE(w.Focus(DescriptionEntry));
  EXPECT_TRUE(w.Key(FormHistoryKey));
  EXPECT_EQ(w.Text(DescriptionEntry), "First");
  EXPECT_TRUE(w.Press(CancelButton));
  AnswerMessage(wizardThread_, rt::ButtonNo);
}

}  // namespace
}  // namespace accountstest
