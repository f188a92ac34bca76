/*
 * Takes one accounts table through adds, reads in key order both ways, a lookup, an update, a
 * delete and a reopen, all through a single record buffer. Each block relies on the records and
 * the current record that the one before left, so their order matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

class Tables : public StoreTest {};

TEST_F(Tables, AddReadUpdateDeleteInKeyAndFileOrder) {
  Account a;
  rt::Table t(AccountDecl(Path("Orvalis") + "\\!Passwords"));
  t.SetBuffer(&a);
  ASSERT_EQ(t.Open(rt::ReadWriteDenyNone), 0);
  EXPECT_EQ(sizeof(Account), 5542u);
  EXPECT_EQ(t.Records(), 0);
  const char* names[] = {"zeta", "Alpha", "mike", "alpha"};
  for (const char* n : names) {
    AccountLayout().Clear(&a);
    a.Category = "Personal";
    a.Description = n;
    a.Notes = std::string(4096, 'n');
    ASSERT_EQ(t.Add(), 0) << n;
  }
  EXPECT_EQ(t.Records(), 4);

  // Auto-numbered 1..4; key order ignores case and keeps equal values in the order added.
  std::vector<std::pair<int, std::string>> seen;
  ASSERT_EQ(t.SetKeyOrder(K_Description), 0);
  while (t.Next() == 0) seen.emplace_back(a.PAS_ID.Get(), a.Description.Clip());
  // The loop stops at any nonzero result; this tells the end of the records from a failed read.
  EXPECT_EQ(rt::ErrorCode(), rt::NoRecord);
  std::vector<std::pair<int, std::string>> want = {{2, "Alpha"}, {4, "alpha"}, {3, "mike"}, {1, "zeta"}};
  EXPECT_EQ(seen, want);

  seen.clear();
  ASSERT_EQ(t.SetKeyOrder(K_Description), 0);
  while (t.Previous() == 0) seen.emplace_back(a.PAS_ID.Get(), a.Description.Clip());
  // Equal values turn round as well: alpha (4) now comes before Alpha (2).
  std::reverse(want.begin(), want.end());
  EXPECT_EQ(seen, want);

  // Get by key, update, delete.
  AccountLayout().Clear(&a);
  a.Description = "MIKE";
  ASSERT_EQ(t.Get(K_Description), 0);
  EXPECT_EQ(a.PAS_ID, 3);
  EXPECT_EQ(a.Notes.Clip(), std::string(4096, 'n'));
  a.Description = "november";
  // Acts on the record that Get made current, number 3. Its key entry has to move too, so the
  // lookup by the old value must fail.
  ASSERT_EQ(t.Put(), 0);
  a.Description = "mike";
  EXPECT_EQ(t.Get(K_Description), rt::RecordNotFound);
  a.Description = "November";
  ASSERT_EQ(t.Get(K_Description), 0);
  ASSERT_EQ(t.Delete(), 0);
  EXPECT_EQ(t.Records(), 3);

  std::vector<int> ids;
  ASSERT_EQ(t.SetFileOrder(), 0);
  while (t.Next() == 0) ids.push_back(a.PAS_ID);
  // The remaining records keep their numbers and order; the deleted 3 just leaves a gap.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 4}));
  ASSERT_EQ(t.Close(), 0);

  // Everything is there after reopening.
  rt::Table again(AccountDecl(Path("Orvalis") + "\\!Passwords"));
  again.SetBuffer(&a);
  ASSERT_EQ(again.Open(rt::ReadOnlyDenyNone), 0);
  EXPECT_EQ(again.Records(), 3);
  a.PAS_ID = 4;
  ASSERT_EQ(again.Get(K_PAS_ID), 0);
  EXPECT_EQ(a.Description.Clip(), "alpha");
}

}  // namespace
