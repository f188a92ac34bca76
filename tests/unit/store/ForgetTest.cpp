// What the store keeps of the records it read: the decoded pages of the process's files and a
// handle's own copies (the record read last, pages it holds on to, the key of its place). The
// wipe at log-off drops the decoded pages, a handle forgets its copies, and everything goes back
// to the heap overwritten.
#include <gtest/gtest.h>

#include "platform/core/Secret.h"
#include "platform/store/indexed/Pager.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/HeapWatchOperators.h"
#include "tests/unit/store/StoreFixture.h"

namespace storetest {
namespace {

constexpr char Password[] = "Pw7xQz3kLm9Yd";
constexpr char Description[] = "Dq2Bank9Wx";  // a key's component: in the keys' pages too

class Forget : public StoreTest {
 protected:
  // A file with two accounts; the table handle stays open (as the frame keeps its tables open).
  void SetUp() override {
    StoreTest::SetUp();
    kept_ = std::make_unique<rt::Table>(AccountDecl(Path("forget.tps") + "\\!Passwords", "owner"));
    kept_->SetBuffer(&keptRecord_);
    ASSERT_EQ(kept_->Open(), 0);
    Account a{};
    AccountLayout().Clear(&a);
    a.Category = "Web";
    a.Description = Description;
    a.Password = Password;
    rt::Table writer(AccountDecl(Path("forget.tps") + "\\!Passwords", "owner"));
    writer.SetBuffer(&a);
    ASSERT_EQ(writer.Open(), 0);
    ASSERT_EQ(writer.Add(), 0);
    // A second account behind it, so that the first is read in place from its page.
    a.PAS_ID = 0;
    a.Description = "Zz";
    a.Password = "other";
    ASSERT_EQ(writer.Add(), 0);
    rt::WipeBytes(&a, sizeof a);
  }
  void TearDown() override {
    kept_.reset();
    StoreTest::TearDown();
  }

  Account keptRecord_{};
  std::unique_ptr<rt::Table> kept_;
};

TEST_F(Forget, AfterAReadTheWipeLeavesNoDecodedPageAndNothingFreedHoldsTheRecord) {
  ORVALIS_NEEDS_HEAP_WATCH();
  ASSERT_EQ(kept_->SetKeyOrder(K_Description), 0);
  ASSERT_EQ(kept_->Next(), 0);
  ASSERT_EQ(keptRecord_.Password.Clip(), Password);
  ASSERT_GT(rt::store::DecodedPagesKept(), 0u);

  rt::test::FreedMemoryWatch freed({Password, Description});
  rt::WipeBytes(&keptRecord_, sizeof keptRecord_);  // the caller's buffer is the caller's to wipe
  kept_->ForgetRecords();
  rt::WipeKeptSecrets();
  EXPECT_EQ(rt::store::DecodedPagesKept(), 0u);
  EXPECT_EQ(rt::test::LiveBlocksHolding({Password}), "") << "kept after the wipe";
  kept_.reset();
  freed.Stop();
  EXPECT_EQ(freed.Found(), "") << "freed without being overwritten";
}

TEST_F(Forget, AHandleThatForgotReadsAgainOnceItsOrderIsSet) {
  ASSERT_EQ(kept_->SetKeyOrder(K_Description), 0);
  ASSERT_EQ(kept_->Next(), 0);
  kept_->ForgetRecords();
  rt::WipeKeptSecrets();
  EXPECT_NE(kept_->Next(), 0) << "no place to go on from";
  ASSERT_EQ(kept_->SetKeyOrder(K_Description), 0);
  ASSERT_EQ(kept_->Next(), 0);
  EXPECT_EQ(keptRecord_.Password.Clip(), Password);
}

}  // namespace
}  // namespace storetest
