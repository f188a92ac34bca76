#pragma once
// The account side's windows on the headless backend, over the program's tables in a scratch
// folder: the account list as the frame starts it, with the real account form, the category
// list and the category form behind it.

#include <string>
#include <vector>

#include "accounts/BrowseOVCAT.h"
#include "accounts/UpdateOVCAT.h"
#include "accounts/UpdateOVPAS.h"
#include "desktop/AutoCompleteClass.h"
#include "desktop/FormWindow.h"
#include "platform/ui/Keys.h"
#include "tests/unit/list/ListFixture.h"

namespace accountstest {

using rt::test::WindowProbe;

class AccountsTest : public listtest::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    AutoCompleteClass::SetLastCompletionText("");
    ViewOnlyDepth = 0;
  }

  // Every account as stored, in the order of their identifiers.
  static std::vector<PasswordRecord> Stored() {
    std::vector<PasswordRecord> out;
    EXPECT_EQ(OVCATRelations->Open(), 0);
    rt::Table& t = OVPAS.Handle();
    if (t.SetKeyOrder(PAS_K_PAS_ID) == 0)
      while (t.Next() == 0) out.push_back(*PAS);
    OVCATRelations->Close();
    return out;
  }
  static PasswordRecord StoredAccount(const std::string& description) {
    for (const PasswordRecord& r : Stored())
      if (r.Description.Clip() == description) return r;
    ADD_FAILURE() << "no account " << description;
    return PasswordRecord{};
  }
  static std::vector<std::string> StoredCategories() {
    std::vector<std::string> out;
    EXPECT_EQ(OVCATRelations->Open(), 0);
    rt::Table& t = OVCAT.Handle();
    if (t.SetKeyOrder(CAT_K_Category) == 0)
      while (t.Next() == 0) out.push_back(CAT->Category.Clip());
    OVCATRelations->Close();
    return out;
  }
  static void AddCategory(const char* name) {
    ASSERT_EQ(OVCATRelations->Open(), 0);
    OVCATAccess->PrimeRecord();
    CAT->Category = name;
    ASSERT_EQ(OVCATAccess->Insert(), 0);
    OVCATRelations->Close();
  }

  // The account list's form for the row (from 1) and the button pressed.
  WindowProbe OpenFromList(WindowProbe& list, int row, rt::Control button) {
    EXPECT_TRUE(list.Choose(AccountList, row));
    EXPECT_TRUE(list.Press(button));
    return ui_->ActiveWindow(listThread_);
  }

  // The message box waiting on the thread: "caption: text", answered with `button`.
  std::string AnswerMessage(int thread, int button = rt::ButtonOk) {
    auto m = ui_->PendingMessage(thread);
    if (!m) return "";
    ui_->Answer(button, thread);
    return m->caption + ": " + m->text;
  }
};

}  // namespace accountstest
