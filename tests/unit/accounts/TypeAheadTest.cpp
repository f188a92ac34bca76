// Type-ahead completion in the account form's category entry, keystroke by keystroke: what the
// entry shows, what is selected, and what a key that is no typing leaves alone; and an entry that
// must hold a value of the table.
#include <mutex>

#include "tests/unit/accounts/AccountsFixture.h"

namespace accountstest {
namespace {

using namespace accountform;

class TypeAhead : public AccountsTest {
 protected:
  // An account form over an account of "Personal", with the category entry emptied and focused.
  WindowProbe Form(std::initializer_list<const char*> categories) {
    for (const char* c : categories) AddCategory(c);
    AddAccounts({{"Personal", "Mail"}});
    list_ = StartList();
    EXPECT_TRUE(list_.Choose(AccountList, 1));
    EXPECT_TRUE(list_.Press(ChangeButton));
    WindowProbe f = ui_->ActiveWindow(listThread_);
    EXPECT_TRUE(f.Focus(DescriptionEntry));
    EXPECT_TRUE(f.Focus(CategoryEntry));  // a Selected event arms the completion
    SelectAll(f);
    EXPECT_TRUE(f.Key(rt::BSKey));
    EXPECT_EQ(f.Text(CategoryEntry), "");
    return f;
  }
  static void SelectAll(WindowProbe& f) {
    rt::Window* w = const_cast<rt::Window*>(f.Raw());
    rt::test::RunOnWindowThread(f.Thread(), w, [] {}, [](rt::Window& x) {
      x.Set(CategoryEntry, rt::Prop::SelStart, 1);
      x.Set(CategoryEntry, rt::Prop::SelEnd, static_cast<std::int64_t>(x.Text(CategoryEntry).size()));
      return true;
    });
  }
  // What the entry shows, with the selected part in brackets: "B[ank]".
  static std::string Shown(const WindowProbe& f) {
    const std::string t = f.Text(CategoryEntry);
    const auto s = static_cast<std::size_t>(f.Get(CategoryEntry, rt::Prop::SelStart).ToInteger());
    const auto e = static_cast<std::size_t>(f.Get(CategoryEntry, rt::Prop::SelEnd).ToInteger());
    if (e < s || s == 0) return t;
    return t.substr(0, s - 1) + "[" + t.substr(s - 1, e - s + 1) + "]" + t.substr(e);
  }
  WindowProbe list_;
};

TEST_F(TypeAhead, EachCharacterCompletesToTheFirstCategoryThatBeginsWithTheText) {
  WindowProbe f = Form({"Bank", "Business"});
  const std::pair<const char*, const char*> steps[] = {
      {"b", "B[ank]"},       // the value's own letter case
      {"u", "Bu[siness]"},   // types over the selected tail
      {"x", "Bux"},          // nothing begins with Bux
  };
  for (const auto& [key, shown] : steps) {
    EXPECT_TRUE(f.TypeKeys(CategoryEntry, key));
    EXPECT_EQ(Shown(f), shown) << key;
  }
}

TEST_F(TypeAhead, TheSameCharacterCompletesAgainWhenTheEntryIsEnteredAgain) {
  WindowProbe f = Form({"Bank", "Business"});
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "b"));
  ASSERT_EQ(Shown(f), "B[ank]");
  EXPECT_TRUE(f.Key(rt::TabKey));
  EXPECT_TRUE(f.Focus(CategoryEntry));
  SelectAll(f);
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "b"));
  EXPECT_EQ(Shown(f), "B[ank]");
}

TEST_F(TypeAhead, TabKeepsTheCompletion) {
  WindowProbe f = Form({"Bank", "Business"});
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "bu"));
  EXPECT_TRUE(f.Key(rt::TabKey));
  EXPECT_EQ(f.Text(CategoryEntry), "Business");
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Change Password Account") << "found: no picker";
  EXPECT_TRUE(f.Press(AccountOkButton));
  EXPECT_EQ(StoredAccount("Mail").Category.Clip(), "Business");
}

TEST_F(TypeAhead, AWildcardCompletesOnlyWhenTheFirstValueAtItMatches) {
  AddCategory("Bank");
  AddCategory("Business");
  AddCategory("Personal");
  // The look-up itself, on the categories of the test's thread.
  AutoCompleteClass complete;
  complete.FROMFIELD = rt::UseField(CategoryLayout(), [] { return OVCAT.Buffer(); }, "Category");
  complete.FILEMGR = OVCATAccess;
  complete.FILEKEY = CAT_K_Category;
  ASSERT_EQ(OVCATRelations->Open(), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"B*k", "Bank"},
      {"Bu?i*", "Business"},
      {"*nal", nullptr},   // the first category at "*nal" is Bank
      {"b?s*", nullptr},   // a pattern respects letter case
      {"bus", "Business"},
      {"Q", nullptr}};
  for (const auto& [text, found] : cases) {
    EXPECT_EQ(complete.Find(text), found ? 1 : 0) << text;
    if (found) {
      EXPECT_EQ(CAT->Category.Clip(), found) << text;
    }
  }
  OVCATRelations->Close();

  // Typed: after "B" the "*" completes to Bank again, selected after the two characters typed.
  WindowProbe f = Form({});
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "B"));
  EXPECT_TRUE(f.Key(rt::ShiftKey | '8', '*'));
  EXPECT_EQ(Shown(f), "Ba[nk]");
}

TEST_F(TypeAhead, KeysThatTypeNothingLeaveTheEntryAlone) {
  WindowProbe f = Form({"Bank", "Business"});
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "b"));
  ASSERT_EQ(Shown(f), "B[ank]");
  for (int key : {rt::LeftKey, rt::RightKey, rt::CtrlKey | rt::KeyOf('C'), rt::ShiftKey | rt::LeftKey}) {
    EXPECT_TRUE(f.Key(key));
    EXPECT_EQ(f.Text(CategoryEntry), "Bank") << key;
  }
}

TEST_F(TypeAhead, AfterAFailedLookUpOneCharacterPassesUncompleted) {
  WindowProbe f = Form({"Bank", "Business"});
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "q"));  // nothing: the completion rests
  EXPECT_EQ(Shown(f), "q");
  EXPECT_TRUE(f.Key(rt::BSKey));                // passes without a completion
  EXPECT_EQ(Shown(f), "");
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "b"));  // completes again
  EXPECT_EQ(Shown(f), "B[ank]");
}

TEST_F(TypeAhead, BackspaceCompletesTheTextBeforeTheLastCharacterTyped) {
  WindowProbe f = Form({"Bank", "Business"});
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "bu"));
  ASSERT_EQ(Shown(f), "Bu[siness]");
  EXPECT_TRUE(f.Key(rt::BSKey));
  EXPECT_EQ(Shown(f), "B[ank]");
  EXPECT_TRUE(f.Key(rt::BSKey));
  EXPECT_EQ(Shown(f), "B");
}

// A window whose entry must hold a category (the type-ahead's must-match mode): what the entry's
// variable holds after each event.
enum : rt::Control { MustMatchEntry = 1, OtherEntry };
struct MustMatchState {
  std::mutex mutex;
  std::string value;
} mustMatch;

void MustMatchWindow() {
  OVCATRelations->Open();
  rt::String<30> value;
  auto w = rt::Window::Open(
      rt::window("Category", {0, 0, 160, 60})
          .add(rt::entry(MustMatchEntry, "@s30", {8, 8, 100, 10}).use(rt::Use(value, "LOC:Value")))
          .add(rt::entry(OtherEntry, "@s30", {8, 24, 100, 10})));
  AutoCompleteClass complete;
  complete.Init(*w, rt::Use(value, "LOC:Value"), MustMatchEntry,
                rt::UseField(CategoryLayout(), [] { return OVCAT.Buffer(); }, "Category"), 1, *OVCATAccess,
                CAT_K_Category);
  while (w->Accept()) {
    complete.OnEvent();
    {
      std::lock_guard lock(mustMatch.mutex);
      mustMatch.value = value.Clip();
    }
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
  complete.Kill();
  w.reset();
  OVCATRelations->Close();
}

TEST_F(TypeAhead, AnEntryThatMustMatchKeepsOnlyAValueOfTheTable) {
  AddCategory("Bank");
  AddCategory("Business");
  const int t = ui_->Start(MustMatchWindow);
  WindowProbe w = ui_->ActiveWindow(t);
  ASSERT_TRUE(w);
  auto value = [] {
    std::lock_guard lock(mustMatch.mutex);
    return mustMatch.value;
  };
  const std::pair<const char*, const char*> cases[] = {
      {"bus", "bus"},   // a category begins with it
      {"Nope", ""},     // none does: emptied
      {"Bank", "Bank"},
  };
  for (const auto& [typed, kept] : cases) {
    EXPECT_TRUE(w.Type(MustMatchEntry, typed));
    EXPECT_EQ(value(), kept) << typed;
  }
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(ui_->WaitThreadEnded(t));
}

TEST_F(TypeAhead, AnEmptyCategoryTableCompletesNothing) {
  // A new account in the account form itself, over a data file without categories.
  const int t = ui_->Start([] {
    OVCATRelations->Open();
    OVPASAccess->PrimeRecord();
    OVCATRelations->Close();
    RequestedAction = rt::RequestInsert;
    UpdateOVPAS();
  });
  WindowProbe f = ui_->ActiveWindow(t);
  ASSERT_EQ(f.Title(), "New Password Account");
  EXPECT_TRUE(f.Focus(DescriptionEntry));
  EXPECT_TRUE(f.Focus(CategoryEntry));
  SelectAll(f);
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "p"));
  EXPECT_EQ(Shown(f), "p");
  EXPECT_TRUE(f.TypeKeys(CategoryEntry, "e"));
  EXPECT_EQ(Shown(f), "pe");
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(AnswerMessage(t, rt::ButtonNo), "Save Record: Do you want to save the changes to this record?");
  EXPECT_TRUE(ui_->WaitThreadEnded(t));
}

}  // namespace
}  // namespace accountstest
