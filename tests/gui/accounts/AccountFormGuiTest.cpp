// The account form, the category list, the category form and the new-account wizard as real
// windows under Wine, opened from the real account list inside a frame: each tab of the form, the
// generator filling the form's password, type-ahead in the real category entry, the category
// picker with a new category added from it, the frame's category list, and an account added page
// by page with the wizard. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "accounts/BrowseOVCAT.h"
#include "accounts/BrowseOVPAS.h"
#include "accounts/UpdateOVCAT.h"
#include "accounts/UpdateOVPAS.h"
#include "accounts/Wizard_AddPassword.h"
#include "accounts/Wizard_GeneratePassword.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/AutoCompleteClass.h"
#include "desktop/ListInstance.h"
#include "platform/core/Date.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;
using namespace accountform;

// Fixture that opens the real account list inside a frame for each test. Setup fixes the shared
// state, stores the records and only then starts the two window threads. The tests drive those
// windows from the test's own thread through probes, so they wait or settle after an action before
// reading what it changed. Teardown ends the threads before it drops the folder they work in.
class FormGui : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("orvformgui");
    // The wizard's picture, as it lies beside the program.
    rt::test::CopyFromSources("app/pictures", "newpa.gif");
    // These become the captions of the custom fields; the tests look for "Credit Card" in the
    // prompt of the second one, on the form's notes tab and on the wizard's Other page.
    MasterRecord master{};
    master.Custom1 = "Custom";
    master.Custom2 = "Credit Card";
    master.Custom3 = "Other";
    GM_RECORD.Set(master);
    // This state is shared by the whole process, so it is set anew here; otherwise a test could
    // start with what the one before it left, such as the last completion text.
    LoggedOn = true;
    RequestedAction = 0;
    SetAccountFormProcedure(nullptr);
    AutoCompleteClass::SetLastCompletionText("");
    // The records must be stored before the list starts, because the tests count on the account
    // being in row 1 as soon as the list is up.
    AddAccounts();
    ASSERT_TRUE(rt::test::StartListInFrame(ui_, 600, 380, BrowseOVPAS, frameThread_, listThread_, list_));
  }

  void TearDown() override {
    // Messages still open after a failed test are answered first, so that the threads showing them
    // can go on and end.
    ui_.AnswerOpenMessages();
    // The lists end before the frame that holds them. Only one test starts the category list; in
    // the others its number is still 0, and EndThread has to report success for that too.
    for (int t : {listThread_, categoriesThread_}) EXPECT_TRUE(ui_.EndThread(t, rt::ButtonNo));
    EXPECT_TRUE(ui_.EndThread(frameThread_));
    folder_.reset();
  }

  // Stores three categories and one account. Banking and Business share their first letter so that
  // type-ahead has to choose between them, and Banking is also the category the wizard is expected
  // to offer first.
  void AddAccounts() {
    const int today = rt::DayNumber(2026, 3, 14);
    ASSERT_EQ(OVCATRelations->Open(), 0);
    for (const char* c : {"Banking", "Business", "Personal"}) {
      OVCATAccess->PrimeRecord();
      CAT->Category = c;
      ASSERT_EQ(OVCATAccess->Insert(), 0);
    }
    OVPASAccess->PrimeRecord();
    PAS->Category = "Banking";
    PAS->Description = "First National Savings";
    PAS->Name = "jsmith";
    PAS->Password = "correct horse";
    PAS->URL = "https://bank.example";
    PAS->Custom1 = "4111 1111 1111 1111";
    PAS->Notes = "Branch: Main Street\r\nAdvisor: Ms Jones";
    PAS->TargetWindow = "*National Bank*";
    // The dates agree with each other: a change 60 days ago plus an interval of 90 days expires 30
    // days from today.
    PAS->ExpiryInterval = 90;
    PAS->Expires = today + 30;
    PAS->LastChange = today - 60;
    ASSERT_EQ(OVPASAccess->Insert(), 0);
    OVCATRelations->Close();
  }

  // Opens the change form for the only account. The form runs on the list's thread, so it is
  // looked up by that thread's number. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  NativeProbe OpenForm() {
    EXPECT_TRUE(list_.Choose(AccountList, 1));
    EXPECT_TRUE(list_.Press(ChangeButton));
    NativeProbe f = ui_.Shown(listThread_);
    EXPECT_TRUE(f);
    return f;
  }

  static void Shot(const char* name) { EXPECT_TRUE(rt::test::Shot(name)); }

  // Optional, so that the folder can be made in SetUp and dropped in TearDown at a chosen moment,
  // after the threads have ended.
  std::optional<rt::test::ProgramFolder> folder_;
  // The same day as today in AddAccounts; change both together.
  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  int frameThread_ = 0, listThread_ = 0, categoriesThread_ = 0;
  NativeProbe list_;
};

TEST_F(FormGui, TheAccountFormShowsEachOfItsFourTabs) {
  NativeProbe f = OpenForm();
  ASSERT_EQ(f.Title(), "Change Password Account");
  // The style is read from the window itself, so this proves that Windows masks the text.
  EXPECT_NE(GetWindowLongPtrW(f.ControlWindow(PasswordEntry), GWL_STYLE) & ES_PASSWORD, 0) << "masked";
  EXPECT_EQ(f.NativeText(DescriptionEntry), "First National Savings");
  Shot("account-form-basic.png");
  EXPECT_TRUE(f.Choose(AccountSheet, 2));
  EXPECT_TRUE(f.NativeVisible(NotesText));
  EXPECT_FALSE(f.NativeVisible(DescriptionEntry));
  EXPECT_EQ(f.NativeText(Custom2Prompt), "Credit Card");
  Shot("account-form-notes.png");
  EXPECT_TRUE(f.Choose(AccountSheet, 3));
  EXPECT_TRUE(f.NativeVisible(AppendKeyButton));
  Shot("account-form-interaction.png");
  EXPECT_TRUE(f.Choose(AccountSheet, 4));
  EXPECT_TRUE(f.NativeVisible(ExpiresEntry));
  EXPECT_EQ(f.NativeText(IntervalSpin), " 90") << "@n_3b: three places";
  // The spin's arrows show above the sheet it lies on.
  HWND arrows = GetWindow(f.ControlWindow(IntervalSpin), GW_HWNDNEXT);
  // The next window in z-order is taken to be the arrows, so its class is checked before its
  // visibility counts. If there is no such window the buffer stays empty and the comparison fails.
  wchar_t cls[64] = {};
  GetClassNameW(arrows, cls, 64);
  EXPECT_STREQ(cls, UPDOWN_CLASSW);
  EXPECT_TRUE(IsWindowVisible(arrows));
  Shot("account-form-expiry.png");

  // A change typed into the form reaches the list.
  EXPECT_TRUE(f.Choose(AccountSheet, 1));
  // The description lies on the first tab, which is why that tab was chosen again before typing.
  EXPECT_TRUE(f.Type(DescriptionEntry, "National Savings"));
  EXPECT_TRUE(f.Press(AccountOkButton));
  // The form closes on its own thread, so the test waits for it to go and then lets the list
  // settle before reading column 3, the description.
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return !f.Exists(); }));
  ui_.Settle();
  EXPECT_EQ(list_.Cell(AccountList, 1, 3), "National Savings");
}

TEST_F(FormGui, TypeAheadCompletesInTheRealCategoryEntry) {
  NativeProbe f = OpenForm();
  // Focus goes to another entry first, so that the category entry really gains it.
  ASSERT_TRUE(f.Focus(DescriptionEntry));
  ASSERT_TRUE(f.Focus(CategoryEntry));
  HWND edit = f.ControlWindow(CategoryEntry);
  // The user selects what the entry holds and types over it, one character at a time.
  auto type = [&](wchar_t ch) {
    // The character goes straight to the edit control, with a repeat count of 1. SendMessage
    // returns once it is handled, and Settle covers whatever that sets off.
    SendMessageW(edit, WM_CHAR, ch, 1);
    ui_.Settle();
  };
  // The end is the position after the last selected character: "Banking" with only its B typed
  // gives 1 and 7.
  auto selection = [&] {
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return std::make_pair(static_cast<int>(from), static_cast<int>(to));
  };
  // From 0 to -1 selects the whole text, so the first character replaces it.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  type(L'b');
  EXPECT_EQ(f.NativeText(CategoryEntry), "Banking");
  EXPECT_EQ(selection(), std::make_pair(1, 7)) << "the completed part is selected";
  // The letter replaces the selected "anking", leaving "Bu", which only Business completes.
  type(L'u');
  EXPECT_EQ(f.NativeText(CategoryEntry), "Business");
  EXPECT_EQ(selection(), std::make_pair(2, 8));
  Shot("account-form-type-ahead.png");
  // Deleting just the selected "siness" would leave "Bu" and complete to Business again, so
  // Backspace has to take away the typed u as well.
  type(L'\b');
  EXPECT_EQ(f.NativeText(CategoryEntry), "Banking") << "Backspace backs up to what \"b\" completes";
  EXPECT_TRUE(f.Key(rt::TabKey));
  ui_.Settle();
  EXPECT_EQ(f.Text(CategoryEntry), "Banking");
  EXPECT_EQ(f.FocusControl(), CategoryLookupButton);
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return !f.Exists(); }));
}

TEST_F(FormGui, TheCategoryPickerAddsAndPicksACategory) {
  NativeProbe f = OpenForm();
  EXPECT_TRUE(f.Press(CategoryLookupButton));
  // Form, picker and category form all run on the list's thread, one above the other, so the same
  // call finds whichever is active now.
  NativeProbe picker = ui_.ActiveWindow(listThread_);
  ASSERT_EQ(picker.Title(), "Categories");
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(picker.Handle()) != 0; }));
  EXPECT_TRUE(picker.NativeVisible(categorylist::SelectButton));
  Shot("category-picker.png");
  EXPECT_TRUE(picker.Press(categorylist::NewButton));
  NativeProbe category = ui_.ActiveWindow(listThread_);
  ASSERT_EQ(category.Title(), "Add Category");
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(category.Handle()) != 0; }));
  EXPECT_TRUE(category.Type(categoryform::CategoryEntry, "Travel"));
  Shot("category-form.png");
  EXPECT_TRUE(category.Press(categoryform::OkButton));
  ui_.Settle();
  // The row is the picker's current choice, not a fixed number, so this also checks that the new
  // category is left selected.
  EXPECT_EQ(picker.Cell(categorylist::List, picker.Choice(categorylist::List), 1), "Travel");
  EXPECT_TRUE(picker.Press(categorylist::SelectButton));
  ui_.Settle();
  EXPECT_EQ(f.NativeText(CategoryEntry), "Travel");
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return !f.Exists(); }));
  ui_.Settle();
  EXPECT_EQ(list_.Cell(AccountList, 1, 2), "Travel");
}

TEST_F(FormGui, TheFramesCategoryListIsAWindowOfTheFrame) {
  // Kept in the fixture so that TearDown ends this thread, as the test leaves the list open.
  categoriesThread_ = ui_.Start(BrowseOVCAT, 50000);
  NativeProbe w = ui_.ActiveWindow(categoriesThread_);
  ASSERT_EQ(w.Title(), "Categories");
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  // The same list serves as picker and as browse window; Select shows only when it was opened to
  // pick.
  EXPECT_FALSE(w.NativeVisible(categorylist::SelectButton));
  EXPECT_NE(GetWindowLongPtrW(w.Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD, 0);
  EXPECT_TRUE(w.Choose(categorylist::List, 2));
  Shot("category-list.png");
  EXPECT_TRUE(w.Press(categorylist::ViewButton));
  NativeProbe view = ui_.ActiveWindow(categoriesThread_);
  EXPECT_EQ(view.Title(), "View Category");
  EXPECT_FALSE(view.NativeEnabled(categoryform::CategoryEntry));
  Shot("category-form-view.png");
  EXPECT_TRUE(view.Press(categoryform::CancelButton));
}

TEST_F(FormGui, TheGeneratorPutsItsPasswordIntoTheRealForm) {
  NativeProbe f = OpenForm();
  // Typed but not saved: it shows that the generator leaves other entries alone, and later
  // identifies the stored record.
  EXPECT_TRUE(f.Type(DescriptionEntry, "Savings"));
  EXPECT_TRUE(f.Press(GenerateButton));
  NativeProbe generator = ui_.ActiveWindow(listThread_);
  ASSERT_EQ(generator.Title(), "Generate Password");
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(generator.Handle()) != 0; }));
  // Modal: the form takes no input while the generator is open.
  EXPECT_FALSE(IsWindowEnabled(f.Handle()));
  EXPECT_TRUE(generator.Press(generate_password::AlphanumericRadio));
  EXPECT_TRUE(generator.Type(generate_password::SizeSpin, "14"));
  Shot("account-form-generator.png");
  EXPECT_TRUE(generator.Press(generate_password::OkButton));
  // The generator reports completion in a message, which must be answered before its window can
  // close.
  auto shown = ui_.PendingMessage(listThread_);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->caption, "Generation Complete");
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk, listThread_));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return !generator.Exists(); }));
  ui_.Settle();
  EXPECT_TRUE(IsWindowEnabled(f.Handle()));
  const std::string generated = f.NativeText(PasswordEntry);
  // The password is not known beforehand, so its length, its characters and its difference from
  // the old one are checked instead.
  EXPECT_EQ(generated.size(), 14u) << generated;
  EXPECT_EQ(generated.find_first_not_of(AlphanumericSet), std::string::npos) << generated;
  EXPECT_NE(generated, "correct horse");
  EXPECT_EQ(f.NativeText(DescriptionEntry), "Savings") << "what was typed stays";
  Shot("account-form-generated.png");
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return !f.Exists(); }));
  // Stored with the account.
  ASSERT_EQ(OVPASRelations->Open(), 0);
  // Stays empty if the table cannot be read or no account matches, and then the comparison with
  // the 14 characters fails.
  std::string stored;
  if (OVPAS.Handle().SetKeyOrder(PAS_K_PAS_ID) == 0)
    while (OVPAS.Handle().Next() == 0)
      if (PAS->Description.Clip() == "Savings") stored = PAS->Password.Clip();
  OVPASRelations->Close();
  EXPECT_EQ(stored, generated);
}

// The new-account wizard from the list's New: each page in turn, with a screenshot of each, and
// the account it adds shown in the list.
TEST_F(FormGui, TheWizardAddsAnAccountPageByPage) {
  namespace ap = add_password;
  EXPECT_TRUE(list_.Press(NewButton));
  NativeProbe w = ui_.ActiveWindow(listThread_);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
  ui_.Settle();
  ASSERT_EQ(w.Title(), "New Password Account");
  EXPECT_FALSE(w.NativeEnabled(ap::BackButton));
  EXPECT_TRUE(w.NativeVisible(ap::NextButton));
  EXPECT_FALSE(w.NativeVisible(ap::FinishButton));
  EXPECT_TRUE(w.NativeVisible(ap::ManualSendRadio));
  Shot("wizard-1-introduction.png");

  // Presses Next and checks which page it led to, so the calls below also spell out the page order
  // for the chosen type.
  auto next = [&](int page) {
    EXPECT_TRUE(w.Press(ap::NextButton));
    ui_.Settle();
    EXPECT_EQ(w.Choice(ap::Sheet), page);
  };
  next(ap::Description);
  EXPECT_TRUE(w.NativeVisible(ap::CategoryEntry));
  EXPECT_FALSE(w.NativeVisible(ap::ManualSendRadio)) << "one page at a time";
  EXPECT_TRUE(w.NativeEnabled(ap::BackButton));
  EXPECT_EQ(w.NativeText(ap::CategoryEntry), "Banking") << "the first category";
  EXPECT_TRUE(w.Type(ap::DescriptionEntry, "Mail"));
  Shot("wizard-2-description.png");
  next(ap::Password);
  EXPECT_NE(GetWindowLongPtrW(w.ControlWindow(ap::PasswordEntry), GWL_STYLE) & ES_PASSWORD, 0) << "masked";
  EXPECT_TRUE(w.Type(ap::NameEntry, "ann"));
  EXPECT_TRUE(w.Type(ap::PasswordEntry, "s3cret"));
  Shot("wizard-3-password.png");
  next(ap::Url);
  Shot("wizard-4-url.png");
  next(ap::Target);
  Shot("wizard-5-target.png");
  next(ap::Interaction);
  EXPECT_TRUE(w.Type(ap::TargetCombo, "*Mail*"));
  ui_.Settle();
  EXPECT_TRUE(w.NativeVisible(ap::RequiredTextCombo));
  Shot("wizard-6-interaction.png");
  next(ap::Send);
  EXPECT_TRUE(w.NativeVisible(ap::FinishButton));
  EXPECT_FALSE(w.NativeVisible(ap::NextButton)) << "Finish in Next's place";
  EXPECT_EQ(w.NativeText(ap::SendEntry), "[password][enter]");
  EXPECT_FALSE(w.NativeVisible(ap::AppendKeyButton));
  // The fourth option is the one that lets the keys be edited: the append button, hidden until
  // now, appears.
  EXPECT_TRUE(w.Choose(ap::SendOption, 4));
  ui_.Settle();
  EXPECT_TRUE(w.NativeVisible(ap::AppendKeyButton));
  EXPECT_TRUE(w.NativeEnabled(ap::SendEntry));
  Shot("wizard-7-send.png");
  // "Just store information": Other becomes the last page.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(w.Press(ap::BackButton));
  ui_.Settle();
  // Six steps back from Send, the seventh page, lead to the first.
  EXPECT_EQ(w.Choice(ap::Sheet), ap::Introduction);
  EXPECT_TRUE(w.Choose(ap::TypeOption, 3));
  ui_.Settle();
  EXPECT_EQ(w.Title(), "New Password Account - Store Password");
  // The earlier entries are not typed again; finding "Mail" in the list at the end shows that they
  // survived the change of type. After Url the path now goes straight to Other.
  next(ap::Description);
  next(ap::Password);
  next(ap::Url);
  next(ap::Other);
  EXPECT_TRUE(w.NativeVisible(ap::FinishButton));
  EXPECT_EQ(w.NativeText(ap::Custom2Prompt), "Credit Card");
  EXPECT_TRUE(w.Type(ap::Custom1Entry, "PIN 1234"));
  Shot("wizard-8-other.png");

  EXPECT_TRUE(w.Press(ap::FinishButton));
  EXPECT_TRUE(NativeDriver::WaitFor([&] { return !w.Exists(); }));
  ui_.Settle();
  bool shown = false;
  // The list holds two accounts now, and either row may be the new one.
  for (int row = 1; row <= 2; ++row) shown = shown || list_.Cell(AccountList, row, 3) == "Mail";
  EXPECT_TRUE(shown) << "the new account is in the list";
  Shot("wizard-added.png");
}

}  // namespace
