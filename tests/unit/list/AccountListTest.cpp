// The account list on the headless backend: one running copy, its buttons, masking, status
// icons, the clipboard, Send, the globals the frame reads, and what a change tells the frame.
#include <array>
#include <atomic>
#include <functional>

#include "platform/classlib/ToolbarRouter.h"
#include "platform/core/Picture.h"
#include "platform/ui/Keys.h"
#include "tests/unit/list/ListFixture.h"

namespace listtest {
namespace {

using rt::test::WindowProbe;

// What the account form saw when the list ran it (on the list's thread).
struct FormSeen {
  int request = 0;
  // View is the one request that arrives with a depth above 0: it comes as request 4 with depth 1,
  // while change, delete and insert come with depth 0.
  int viewOnlyDepth = 0;
  int id = 0;
  std::string description, password;
};
// Guards `seen`, which the list's thread appends to while the test's own thread clears and reads
// it.
std::mutex seenMutex;
std::vector<FormSeen> seen;
// What the form answers the next time it runs. The test sets it between two presses and the list's
// thread reads it, hence the atomic.
std::atomic<int> formAnswer{rt::RequestCancelled};

// Takes the place of the account form and opens no window. It notes the globals the list has
// prepared for the form (request, depth and the PAS record), then answers at once with
// `formAnswer`. The noted request comes from RequestedAction, not from the parameter, so a list
// that passed one but did not set the other would show up in the comparison.
int RecordingForm(int request) {
  FormSeen s;
  s.request = RequestedAction;
  s.viewOnlyDepth = ViewOnlyDepth;
  s.id = PAS->PAS_ID;
  s.description = PAS->Description.Clip();
  s.password = PAS->Password.Clip();
  {
    std::lock_guard lock(seenMutex);
    seen.push_back(s);
  }
  // Only a change answered as completed writes to the table; every other run leaves the accounts
  // as they were. The suffix is added to the clipped copy, so "Savings" becomes "Savings
  // (changed)" in the record that Update stores.
  if (formAnswer == rt::RequestCompleted && request == rt::RequestChange) {
    PAS->Description = s.description + " (changed)";
    OVPASAccess->Update();
  }
  // The answer goes out both ways, in the global and as the return value, and the two must agree.
  ActionResponse = formAnswer.load();
  return ActionResponse;
}

// Hands out a copy made under the lock, so a test can walk through it while the list's thread is
// free to add more.
std::vector<FormSeen> Seen() {
  std::lock_guard lock(seenMutex);
  return seen;
}

// Fixture for the tests that open the list. Each test begins with nothing seen, a form that
// cancels, and RecordingForm installed, so View, Change, Delete and New can be pressed without a
// second window to answer.
class AccountListWindow : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    {
      // `seen` outlives a single test. Entries left from an earlier one would shift the positions
      // that the form test compares.
      std::lock_guard lock(seenMutex);
      seen.clear();
    }
    formAnswer = rt::RequestCancelled;
    SetAccountFormProcedure(&RecordingForm);
  }
};

TEST_F(AccountListWindow, OpensWithItsAccountsInCategoryOrder) {
  // Added out of order on purpose: Savings comes before Current here but after it in the list, so
  // the rows are sorted by description within a category too.
  AddAccounts({{"Personal", "Mail"}, {"Banking", "Savings"}, {"Banking", "Current"}});
  WindowProbe w = StartList();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Passwords");
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Current", "Savings", "Mail"}));
  EXPECT_EQ(ColumnTexts(w, 2), (std::vector<std::string>{"Banking", "Banking", "Personal"}));
  EXPECT_EQ(w.FocusControl(), AccountList);
}

TEST_F(AccountListWindow, ASecondStartBringsTheRunningCopyForwardAndEnds) {
  AddAccounts({{"Personal", "Mail"}});
  WindowProbe first = StartList();
  const int firstThread = listThread_;
  // The running copy publishes its thread and its button numbers in globals. Other windows post to
  // the list through them, so they have to match the copy that is open.
  EXPECT_EQ(AccountListThread, firstThread);
  EXPECT_EQ(AccountListSendControl, 11);
  EXPECT_EQ(AccountListUrlControl, 10);
  // Iconized first, so that being brought forward leaves a visible trace: the property turns from
  // true to false.
  EXPECT_TRUE(first.Iconize());
  EXPECT_TRUE(first.Get(0, rt::Prop::Iconize).IsTrue());

  // Started directly and not through StartList, because this copy ends by itself and leaves no
  // window to probe. `listThread_` therefore still names the first copy.
  const int second = ui_->Start(BrowseOVPAS, 50000);
  EXPECT_TRUE(ui_->WaitThreadEnded(second));
  EXPECT_EQ(ActionResponse, rt::RequestCancelled);
  // The second thread is gone, but the first copy may still have to handle the request to come
  // forward. Reading the property before things settle could see the old state.
  ui_->Settle();
  EXPECT_FALSE(first.Get(0, rt::Prop::Iconize).IsTrue()) << "the running copy is restored";
  EXPECT_TRUE(first.Exists());
  EXPECT_EQ(AccountListThread, firstThread) << "the globals stay those of the first copy";
  EXPECT_EQ(ListInstanceQueue.Records(), 1);

  // Closing it clears the globals: the frame's Send routes then reach nothing.
  EXPECT_TRUE(first.Close());
  // The globals are read only after the thread has ended, since the list may clear them late in
  // its closing.
  EXPECT_TRUE(ui_->WaitThreadEnded(firstThread));
  EXPECT_EQ(AccountListThread, 0);
  EXPECT_EQ(AccountListSendControl, 0);
  EXPECT_EQ(AccountListUrlControl, 0);
  EXPECT_EQ(AccountListQueryControl, 0);
  EXPECT_EQ(ListInstanceQueue.Records(), 0);
  EXPECT_EQ(ActionResponse, rt::RequestCancelled);
}

TEST_F(AccountListWindow, ACopyOpenedToSelectNeitherLooksNorRegisters) {
  AddAccounts({{"Personal", "Mail"}});
  ASSERT_TRUE(StartList());
  // Kept aside because the next StartList replaces `listThread_` with the picker's thread.
  const int registeredThread = listThread_;
  WindowProbe picker = StartList(rt::RequestSelect);
  ASSERT_TRUE(picker);
  // A different thread with a window of its own shows that the picker really opened, and that the
  // first copy was not just brought forward in its place.
  EXPECT_NE(listThread_, registeredThread);
  EXPECT_EQ(ListInstanceQueue.Records(), 1);
  EXPECT_EQ(AccountListThread, registeredThread);
  EXPECT_TRUE(picker.Close());
  EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  EXPECT_EQ(AccountListThread, registeredThread) << "the picker leaves the registered copy's globals alone";
  EXPECT_EQ(ListInstanceQueue.ThreadOf("BrowseOVPAS"), registeredThread);
}

TEST_F(AccountListWindow, ButtonsFollowWhetherTheListHasRows) {
  const rt::Control rowButtons[] = {ViewButton, ChangeButton, DeleteButton, StartUrlButton, SendButton,
                                    PlaceOnClipboardButton};
  {
    WindowProbe empty = StartList();
    for (rt::Control c : rowButtons) EXPECT_FALSE(empty.Enabled(c)) << "control " << c << " with no rows";
    EXPECT_TRUE(empty.Enabled(NewButton));
    EXPECT_TRUE(empty.Enabled(QueryButton));
    // Reset is disabled here and also below, where there is a row: it does not follow the rows as
    // the buttons above do.
    EXPECT_FALSE(empty.Enabled(ResetButton));
    EXPECT_TRUE(empty.Close());
    // The first copy must be gone before the next start. While it is still registered, a new start
    // would only bring it forward and end, and there would be no second window to look at.
    EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  }
  AddAccounts({{"Personal", "Mail"}});
  WindowProbe w = StartList();
  for (rt::Control c : rowButtons) EXPECT_TRUE(w.Enabled(c)) << "control " << c << " with a row";
  EXPECT_TRUE(w.Enabled(NewButton));
  EXPECT_TRUE(w.Enabled(QueryButton));
  EXPECT_FALSE(w.Enabled(ResetButton));
}

TEST_F(AccountListWindow, PasswordsAreMaskedUnlessRevealedAndTheClipboardGetsTheRealOne) {
  // The mask has one asterisk for each character, not for each byte: the three umlauts take six
  // bytes in UTF-8 and show as "***". An empty password shows as nothing, which tells it apart
  // from a hidden one.
  AddAccounts({{"Banking", "Savings", "jsmith", "s3cr3t"}, {"Banking", "Empty", "x", ""},
               {"Banking", "Umlauts", "y", "\xC3\xA4\xC3\xB6\xC3\xBC"}});
  struct Case {
    int reveal;
    std::vector<std::string> shown;   // rows in category order: Empty, Savings, Umlauts
  };
  const Case cases[] = {{0, {"", "******", "***"}}, {1, {"", "s3cr3t", "\xC3\xA4\xC3\xB6\xC3\xBC"}}};
  for (const Case& c : cases) {
    MasterRecord master{};
    master.RevealPasswords = static_cast<std::uint8_t>(c.reveal);
    // Set before the start, and the list is opened anew for each case, so each window runs under
    // its own setting from the beginning.
    GM_RECORD.Set(master);
    WindowProbe w = StartList();
    EXPECT_EQ(ColumnTexts(w, 6), c.shown) << "reveal " << c.reveal;
    // "Place on Clipboard" with "Password" copies what the table holds.
    EXPECT_TRUE(w.Choose(AccountList, 2));
    // Nothing has been picked in the drop list yet, so this press also checks that a new window
    // starts with "Password". That holds in the second round as well, although the first round
    // ended on "Name".
    EXPECT_TRUE(w.Press(PlaceOnClipboardButton));
    EXPECT_EQ(ui_->Backend().Clipboard(), "s3cr3t") << "reveal " << c.reveal;
    EXPECT_TRUE(w.ChooseText(ClipboardField, "Name"));
    EXPECT_TRUE(w.Press(PlaceOnClipboardButton));
    EXPECT_EQ(ui_->Backend().Clipboard(), "jsmith");
    EXPECT_TRUE(w.Close());
    EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  }
}

TEST_F(AccountListWindow, PlaceOnClipboardCopiesTheFieldTheDropListNames) {
  AddAccounts({{.category = "Banking", .description = "Savings", .name = "jsmith", .password = "s3cr3t",
                .url = "https://bank.example", .custom1 = "one", .custom2 = "two", .custom3 = "three"}});
  WindowProbe w = StartList();
  const std::pair<const char*, const char*> cases[] = {
      {"Password", "s3cr3t"}, {"Name", "jsmith"},     {"URL", "https://bank.example"}, {"Category", "Banking"},
      {"Description", "Savings"}, {"Custom 1", "one"}, {"Custom 2", "two"},            {"Custom 3", "three"},
  };
  for (const auto& [field, copied] : cases) {
    // Emptied before each press, so that a press that copies nothing shows as an empty text and
    // not as the field copied in the round before.
    ui_->Backend().SetClipboard("");
    EXPECT_TRUE(w.ChooseText(ClipboardField, field));
    EXPECT_TRUE(w.Press(PlaceOnClipboardButton));
    EXPECT_EQ(ui_->Backend().Clipboard(), copied) << field;
  }
}

TEST_F(AccountListWindow, EveryUseOfTheListIsActivity) {
  AddAccounts({{"Banking", "Savings"}, {"Banking", "Current"}, {"Personal", "Mail"}});
  WindowProbe w = StartList();
  // The uses run in this order on one window, each from the state the last one left. Choosing tab
  // 2 comes before typing into DescriptionLocator, because that locator belongs to the tab.
  const std::pair<const char*, std::function<bool()>> uses[] = {
      {"a row chosen", [&] { return w.Choose(AccountList, 2); }},
      {"a key on the list", [&] { return w.Key(rt::DownKey); }},
      {"a scroll", [&] { return w.Scroll(AccountList, -1); }},
      {"a tab chosen", [&] { return w.Choose(SortSheet, 2); }},
      {"a locator typed into", [&] { return w.TypeKeys(DescriptionLocator, "M"); }},
  };
  for (const auto& [name, use] : uses) {
    // Put back to zero for each use; otherwise the stamp of the use before could pass for this
    // one's.
    LastActivity = 0.0;
    EXPECT_TRUE(use()) << name;
    EXPECT_EQ(LastActivity.load(), ActivityMoment()) << name;
  }
}

// The cases pin the borders. A date of today or earlier is expired and 1 to 6 days ahead is
// expiring, watched or not. At exactly 7 days the icon is normal even for a watched account, and
// from 8 days on the watch shows. An expiry of 0 means no date: it never counts as expired, so the
// watch alone decides.
TEST(AccountStatusIcon, ByExpiryDateAndWatch) {
  // A fixed day is enough here, because AccountStatus is given today's date as an argument and
  // does not ask the clock.
  const int t = rt::DayNumber(2026, 3, 14);
  struct Case {
    int expires;
    bool watched;
    int icon;
  } cases[] = {
      {t, false, IconExpired},      {t - 30, true, IconExpired},   {t + 1, false, IconExpiring},
      {t + 6, true, IconExpiring},  {t + 7, true, IconNormal},     {t + 7, false, IconNormal},
      {t + 8, true, IconWatched},   {0, true, IconWatched},        {0, false, IconNormal},
      {t + 30, false, IconNormal},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AccountStatus(c.expires, t, c.watched), c.icon) << "expires " << c.expires - t << " watched " << c.watched;
}

TEST_F(AccountListWindow, RowsShowTheirStatusIcons) {
  // Here the list works out the status by itself against the current day, so the dates are built
  // from Today() and not from a fixed one.
  const int t = Today();
  AddAccounts({{"A", "Expired", "", "", t}, {"B", "Soon", "", "", t + 3}, {"C", "Watched", "", "", 0, 1},
               {"D", "Normal", "", "", t + 40}});
  WindowProbe w = StartList();
  // An icon is not part of a cell's text, so it is read from the list's source. Rows and columns
  // count from 1, and the icon sits in column 1.
  const rt::ListSource* rows = w.Raw()->Source(AccountList);
  ASSERT_EQ(rows->Rows(), 4);
  std::vector<int> icons;
  for (int r = 1; r <= 4; ++r) icons.push_back(rows->CellIcon(r, 1));
  EXPECT_EQ(icons, (std::vector<int>{IconExpired, IconExpiring, IconWatched, IconNormal}));
}

TEST_F(AccountListWindow, TheFormReadsTheSelectedRecordFromTheTableNotFromTheRow) {
  AddAccounts({{"Banking", "Current", "me", "pw-current"}, {"Banking", "Savings", "me", "pw-savings"}});
  WindowProbe w = StartList();
  // The row holds ten asterisks for "pw-savings". When the form later sees the real password, it
  // can only have come from the table.
  EXPECT_EQ(w.Cell(AccountList, 2, 6), "**********");
  EXPECT_TRUE(w.Choose(AccountList, 2));
  EXPECT_TRUE(w.Press(ChangeButton));
  EXPECT_TRUE(w.Press(ViewButton));
  // Enter and the double click press the default button, Change.
  EXPECT_TRUE(w.Focus(AccountList));
  EXPECT_TRUE(w.Key(rt::MouseLeft2));
  EXPECT_TRUE(w.Press(DeleteButton));
  EXPECT_TRUE(w.Press(NewButton));
  const auto s = Seen();
  // An ASSERT, because the loop below runs over what was seen and indexes `expected` with it: a
  // sixth call would read past its five rows.
  ASSERT_EQ(s.size(), 5u);
  struct Expected {
    int request;
    int depth;
    const char* description;
    const char* password;
  } expected[] = {{rt::RequestChange, 0, "Savings", "pw-savings"},
                  {4, 1, "Savings", "pw-savings"},
                  {rt::RequestChange, 0, "Savings", "pw-savings"},
                  {rt::RequestDelete, 0, "Savings", "pw-savings"},
                  {rt::RequestInsert, 0, "Enter your description here", ""}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].request, expected[i].request) << i;
    EXPECT_EQ(s[i].viewOnlyDepth, expected[i].depth) << i;
    EXPECT_EQ(s[i].description, expected[i].description) << i;
    EXPECT_EQ(s[i].password, expected[i].password) << i;
  }
  // The two accounts added above have the numbers 1 and 2, so the primed record gets 3.
  EXPECT_EQ(s[4].id, 3) << "a new record is primed with the table's defaults and the next number";
  // View raised the depth for its form and has to lower it again; if it did not, the calls after
  // it would be seen as view only.
  EXPECT_EQ(ViewOnlyDepth, 0);
}

TEST_F(AccountListWindow, ACompletedChangeTellsTheFrameAndTheListShowsIt) {
  AddAccounts({{"Banking", "Savings"}});
  WindowProbe w = StartList();
  EXPECT_TRUE(w.Press(ChangeButton));  // cancelled
  // The form was opened but answered cancelled, so the frame must hear nothing. The count of
  // exactly 1 further down then belongs to the completed change alone.
  EXPECT_EQ(Frame().Count(AccountsChangedEvent), 0);
  formAnswer = rt::RequestCompleted;
  EXPECT_TRUE(w.Press(ChangeButton));
  // The frame gets the event through its own queue, so it is counted only after the windows have
  // settled.
  ui_->Settle();
  EXPECT_EQ(Frame().Count(AccountsChangedEvent), 1);
  EXPECT_EQ(w.Cell(AccountList, 1, 3), "Savings (changed)");
}

TEST_F(AccountListWindow, SendSendsTheSelectedAccountAsTheTableHoldsIt) {
  // The send reports a target it cannot find with the account's own pattern: that tells which
  // account it was given.
  AddAccounts({{"Banking", "Current", "", "", 0, 0, "", "*Current*"}, {"Banking", "Savings", "", "", 0, 0, "", "*Savings*"}});
  WindowProbe w = StartList();
  // Returns the text of the message the list is showing, or "(nothing)" when there is none. It
  // also answers the message, so the list can take the next press.
  auto sent = [this]() -> std::string {
    auto m = ui_->PendingMessage(listThread_);
    if (!m) return "(nothing)";
    EXPECT_EQ(m->caption, "Cannot Send");
    std::string text = m->text;
    ui_->Answer(rt::ButtonOk);
    return text;
  };
  EXPECT_TRUE(w.Choose(AccountList, 2));
  EXPECT_TRUE(w.Press(SendButton));
  EXPECT_EQ(sent(), "Target window (*Savings*) does not exist.");
  // The frame's Send menu, tray item and hot key post "accepted" to the button number it reads.
  EXPECT_TRUE(w.Choose(AccountList, 1));
  // Posted to the published button number and thread, as the frame does it, so this also checks
  // that those globals lead to the right button. Row 1 is chosen first, to tell this send from the
  // one before.
  EXPECT_TRUE(rt::Post(rt::EventAccepted, AccountListSendControl, AccountListThread));
  ui_->Settle();
  EXPECT_EQ(sent(), "Target window (*Current*) does not exist.");
  // Logged off, nothing is sent.
  LoggedOn = false;
  // The press itself still succeeds while logged off: the button stays enabled, and it is the
  // sending that checks the log-on.
  EXPECT_TRUE(w.Press(SendButton));
  EXPECT_EQ(sent(), "(nothing)");
}

TEST_F(AccountListWindow, ASendOrStartUrlWithoutAnAccountSaysSo) {
  ASSERT_TRUE(StartList());
  for (rt::Control button : {SendButton, StartUrlButton}) {
    // Posted and not pressed, because both buttons are disabled in a list without rows. An event
    // posted from another window arrives all the same, so the list has to check for a row itself.
    EXPECT_TRUE(rt::Post(rt::EventAccepted, button, listThread_));
    ui_->Settle();
    auto m = ui_->PendingMessage(listThread_);
    ASSERT_TRUE(m) << button;
    EXPECT_EQ(m->text, "No entry has been selected.");
    EXPECT_EQ(m->caption, "Error");
    EXPECT_EQ(m->icon, rt::MessageIcon::None);
    // Answered before the next round, so that the message found there belongs to the next button.
    EXPECT_TRUE(ui_->Answer(rt::ButtonOk));
  }
  EXPECT_FALSE(ui_->PendingMessage(listThread_)) << "nothing was sent";
}

TEST_F(AccountListWindow, StartUrlOpensTheAccountsAddress) {
  AddAccounts({{"Banking", "Bank", "", "", 0, 0, "https://bank.example/login?a=1&b=2"}});
  WindowProbe w = StartList();
  // Drops what was recorded while the list started; the comparison below expects the one call made
  // by the button, with the address unchanged, including its "?" and "&".
  desktop_.ClearCalls();
  EXPECT_TRUE(w.Press(StartUrlButton));
  EXPECT_EQ(desktop_.Calls(), (std::vector<std::string>{"ShellOpen https://bank.example/login?a=1&b=2"}));
}

TEST_F(AccountListWindow, TabsChooseTheOrderAndTheLocatorFindsAsTheUserTypes) {
  // Categories and names run against the descriptions (Z with Alpha, X with Charlie), so each tab
  // gives an order that cannot be mistaken for another.
  AddAccounts({{"Z", "Alpha", "zed"}, {"Y", "Bravo", "yak"}, {"X", "Charlie", "xray"}});
  WindowProbe w = StartList();
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Charlie", "Bravo", "Alpha"}));
  EXPECT_TRUE(w.Choose(SortSheet, 2));  // "Description"
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  EXPECT_EQ(w.FocusControl(), AccountList);
  EXPECT_TRUE(w.TypeKeys(DescriptionLocator, "ch"));
  // The search ignores case: "ch" finds "Charlie", the third row by description.
  EXPECT_EQ(w.Choice(AccountList), 3);
  EXPECT_TRUE(w.Choose(SortSheet, 3));  // "Name"
  EXPECT_EQ(ColumnTexts(w, 4), (std::vector<std::string>{"xray", "yak", "zed"}));
}

// Each key typed into a tab's locator searches by all the user has typed so far, not by the
// located account's value that the list copies back into the locator's field.
TEST_F(AccountListWindow, TheLocatorSearchesByWhatWasTypedAsItGrows) {
  AddAccounts({{"Work", "Wayne Books 007"}, {"Work", "Wayne Wiki 120"}, {"Work", "Wonka Books 007"},
               {"Work", "Wonka Wiki 967"}, {"Work", "Zorg Books 012"}});
  WindowProbe w = StartList();
  ASSERT_TRUE(w.Choose(SortSheet, 2));  // "Description"
  // Locate puts the keyboard on the locator with its text selected: the first key replaces it.
  ASSERT_TRUE(rt::Post(rt::EventAccepted, rt::ToolbarLocate, listThread_));
  ui_->Settle();
  // The searches are "W", "Wo", "Won", "Wonk" and "Wonka W". The second is the telling one: "W"
  // has located Wayne Books 007, and "o" must extend the typed "W", which leads to the first
  // Wonka, and not that account's name.
  const struct {
    const char* typed;
    const char* located;
  } steps[] = {{"W", "Wayne Books 007"}, {"o", "Wonka Books 007"}, {"n", "Wonka Books 007"},
               {"k", "Wonka Books 007"}, {"a W", "Wonka Wiki 967"}};
  std::string typed;
  for (const auto& step : steps) {
    typed += step.typed;
    ASSERT_TRUE(w.TypeKeys(DescriptionLocator, step.typed));
    // The choice is used as a row number in the next line, so a list with nothing chosen stops the
    // test here.
    ASSERT_GE(w.Choice(AccountList), 1) << typed;
    EXPECT_EQ(w.Cell(AccountList, static_cast<int>(w.Choice(AccountList)), 3), step.located) << "after typing " << typed;
    EXPECT_EQ(w.Text(DescriptionLocator), typed);
  }
}

// The frame's toolbar moves through the list and its Locate button puts the keyboard on the
// locator of the tab in front.
TEST_F(AccountListWindow, TheToolbarMovesThroughTheListAndLocateGoesToTheTabsLocator) {
  AddAccounts({{"A", "One"}, {"B", "Two"}, {"C", "Three"}, {"D", "Four"}});
  WindowProbe w = StartList();
  EXPECT_TRUE(w.Choose(AccountList, 2));
  // Each move starts from the row the one before reached, so the order matters: from 2 to 4, 3, 1,
  // 2, 4 and 1. Page Down from row 2 stops at the last row, and Page Up from there at the first.
  const std::pair<int, int> moves[] = {{rt::ToolbarBottom, 4}, {rt::ToolbarUp, 3},   {rt::ToolbarTop, 1},
                                       {rt::ToolbarDown, 2},   {rt::ToolbarPageDown, 4}, {rt::ToolbarPageUp, 1}};
  for (const auto& [button, row] : moves) {
    EXPECT_TRUE(rt::Post(rt::EventAccepted, button, listThread_));
    ui_->Settle();
    EXPECT_EQ(w.Choice(AccountList), row) << button;
  }
  EXPECT_TRUE(rt::Post(rt::EventAccepted, rt::ToolbarLocate, listThread_));
  ui_->Settle();
  EXPECT_EQ(w.FocusControl(), CategoryLocator);
  EXPECT_TRUE(w.Choose(SortSheet, 2));  // "Description"
  EXPECT_TRUE(w.Choose(AccountList, 4));
  EXPECT_TRUE(rt::Post(rt::EventAccepted, rt::ToolbarLocate, listThread_));
  ui_->Settle();
  EXPECT_EQ(w.FocusControl(), DescriptionLocator);
  // What the user types then replaces the locator's text: it finds from the start.
  EXPECT_EQ(w.Get(DescriptionLocator, rt::Prop::SelStart).ToInteger(), 1);
  // Positions count from 1 and the end is included: a text of three characters is fully selected
  // from 1 to 3.
  EXPECT_EQ(w.Get(DescriptionLocator, rt::Prop::SelEnd).ToInteger(),
            static_cast<std::int64_t>(w.Text(DescriptionLocator).size()));
}

TEST_F(AccountListWindow, TheDateLocatorFindsWhenItsEntryIsCompleted) {
  const int t = Today();
  AddAccounts({{"A", "Soon", "", "", t + 1}, {"B", "Later", "", "", t + 10}, {"C", "Latest", "", "", t + 20}});
  WindowProbe w = StartList();
  EXPECT_TRUE(w.Choose(SortSheet, 6));  // "Expiry"
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Soon", "Later", "Latest"}));
  // No account expires on the typed day, 5 days ahead. The locator goes to the first one on or
  // after it: past the one at 1 day, to "Later" at 10.
  EXPECT_TRUE(w.Type(ExpiryLocator, rt::Format(rt::Value(t + 5), "@d17")));
  EXPECT_EQ(w.Cell(AccountList, w.Choice(AccountList), 3), "Later");
}

TEST_F(AccountListWindow, AMoveToANegativePlaceIsKeptAsOneAndTheNextStartRestoresIt) {
  WindowProbe w = StartList();
  EXPECT_TRUE(w.Move(-20, 30));
  // Only the negative coordinate is changed: -20 becomes 1, while 30 stays. The settings already
  // hold the corrected place here, before the list is closed.
  EXPECT_EQ(w.Get(0, rt::Prop::Xpos).ToInteger(), 1);
  EXPECT_EQ(GlobalIniStore.Fetch("BrowseOVPAS", "XPos"), "1");
  EXPECT_EQ(GlobalIniStore.Fetch("BrowseOVPAS", "YPos"), "30");
  EXPECT_TRUE(w.Move(40, 50));
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  WindowProbe again = StartList();
  EXPECT_EQ(again.Get(0, rt::Prop::Xpos).ToInteger(), 40);
  EXPECT_EQ(again.Get(0, rt::Prop::Ypos).ToInteger(), 50);
}

// Made smaller than it was designed (the frame's Tile does that), the list keeps its controls
// where they were designed, so that none runs into another; the next start, at the smaller size
// it saved, lays them out the same.
TEST_F(AccountListWindow, MadeSmallerThanDesignedItsControlsKeepTheirPlaces) {
  const rt::Control controls[] = {AccountList,  SortSheet,  ClipboardGroup, ClipboardField, PlaceOnClipboardButton,
                                  ChangeButton, QueryButton, ResetButton,   CloseButton,    HelpButton};
  // Reads left, top, width and height of each control, in the order of `controls`, so two calls
  // can be compared as a whole.
  auto places = [&](const WindowProbe& w) {
    std::vector<std::array<std::int64_t, 4>> out;
    for (rt::Control c : controls)
      out.push_back({w.Get(c, rt::Prop::Xpos).ToInteger(), w.Get(c, rt::Prop::Ypos).ToInteger(),
                     w.Get(c, rt::Prop::Width).ToInteger(), w.Get(c, rt::Prop::Height).ToInteger()});
    return out;
  };
  WindowProbe w = StartList();
  const auto designed = places(w);
  EXPECT_TRUE(w.Size(300, 150));
  EXPECT_EQ(places(w), designed);
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  WindowProbe again = StartList();
  EXPECT_EQ(places(again), designed);
}

TEST_F(AccountListWindow, GainingTheFocusReadsTheAccountsAgain) {
  AddAccounts({{"Banking", "Savings"}});
  WindowProbe w = StartList();
  AddAccounts({{"Banking", "Current"}});
  // An account added while the list is open does not appear by itself. This line makes sure that
  // the later change comes from the focus event.
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Savings"}));
  EXPECT_TRUE(rt::Post(rt::EventGainFocus, 0, listThread_));
  ui_->Settle();
  EXPECT_EQ(ColumnTexts(w, 3), (std::vector<std::string>{"Current", "Savings"}));
}

TEST_F(AccountListWindow, TheTabsBehindTheFrontTabAreGrey) {
  AddAccounts({{"Banking", "Savings"}});
  WindowProbe w = StartList();
  // In the order of the tab numbers, so tab n is at n - 1.
  const rt::Control tabs[] = {CategoryTab, DescriptionTab, NameTab, UrlTab, LastChangedTab, ExpiryTab};
  // The front tab keeps its standard colours; a new selection recolours every tab.
  for (int front : {1, 3, 6, 1}) {
    if (w.Choice(SortSheet) != front) {
      EXPECT_TRUE(w.Choose(SortSheet, front));
    }
    for (int n = 1; n <= 6; ++n) {
      const rt::Control tab = tabs[n - 1];
      EXPECT_EQ(w.Get(tab, rt::Prop::Color, rt::ColorFill).ToInteger(), n == front ? rt::ColorNone : 0xA3A3A3)
          << "tab " << n << " with tab " << front << " in front";
      EXPECT_EQ(w.Get(tab, rt::Prop::FontColor).ToInteger(), rt::ColorNone);
      EXPECT_EQ(w.Get(tab, rt::Prop::FontStyle).ToInteger(), 0) << "no tab turns bold";
    }
  }
  // The controls on the tabs keep their own colours.
  EXPECT_EQ(w.Get(NameLocator, rt::Prop::Color, rt::ColorFill).ToInteger(), rt::ColorNone);
}

}  // namespace
}  // namespace listtest
