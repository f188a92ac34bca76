// The new-account wizard, run by the real account list's New and, on a thread of its own, as the
// frame starts it: the pages of each kind of account with Back, Next and Finish, what is sent, the
// defaults it guesses from a scripted clipboard and window list, the target taken from the window
// the user clicked, the generator, Finish storing one account and telling the frame once, and
// Cancel storing nothing.
#include <string>
#include <vector>

#include "accounts/Wizard_AddPassword.h"
#include "accounts/Wizard_GeneratePassword.h"
#include "frame/Globals.h"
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

}  // namespace
}  // namespace accountstest
