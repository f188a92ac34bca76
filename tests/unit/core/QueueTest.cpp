/*
 * Exercises an in-memory table of rows reached through a single record buffer. Adding and putting
 * copy the buffer into a row, and getting copies a row into the buffer, so the tests fill or
 * overwrite the buffer between calls. Rows and fields count from 1, and position 0 means that
 * there is no current row. Sorting, key look-up and generic access find fields by name or number
 * through the record's layout. The last tests cover separate queues per thread and what freed
 * memory still holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Queue.h"
#include "platform/core/Threads.h"
#include "tests/support/HeapWatch.h"

namespace {

// The fields' order in Layout() gives them their numbers: Name 1, Id 2, Amount 3, Code 4. The
// tests use these numbers, so a field put in between breaks them.
struct Account {
  rt::String<12> Name;
  rt::Long Id;
  rt::Real Amount;
  rt::CString<8> Code;
  static const rt::RecordLayout& Layout() {
    // A function's static is built once, at the first call, even when several threads call it.
    static const rt::RecordLayout layout("ACC",
                                         {RT_FIELD(Account, Name), RT_FIELD(Account, Id), RT_FIELD(Account, Amount),
                                          RT_FIELD(Account, Code)},
                                         sizeof(Account));
    return layout;
  }
};

using Accounts = rt::Queue<Account>;

// Sets all four fields, since the buffer still holds the row before. A failed ASSERT leaves only
// this function, not the test that called it.
void AddRow(Accounts& q, const char* name, int id, double amount = 0, const char* code = "") {
  q->Name = name;
  q->Id = id;
  q->Amount = amount;
  q->Code = code;
  ASSERT_TRUE(q.Add());
}

// The Id of every row, in order.
std::vector<int> Ids(const rt::QueueBase& q) {
  std::vector<int> ids;
  for (int i = 1; i <= q.Records(); ++i) ids.push_back(static_cast<int>(q.FieldValue(i, 2).ToInteger()));
  return ids;
}

TEST(Queue, AddGetPutDeleteByPosition) {
  Accounts q;
  AddRow(q, "Bank", 1);
  AddRow(q, "Mail", 2);
  // Only the Id changes; the other fields of the new row are still those of "Mail" in the buffer.
  q->Id = 3;
  ASSERT_TRUE(q.Add(1));  // at the front
  EXPECT_EQ(q.Position(), 1);
  q->Id = 4;
  ASSERT_TRUE(q.Add(99));  // past the end: the last row
  EXPECT_EQ(Ids(q), (std::vector<int>{3, 1, 2, 4}));

  ASSERT_TRUE(q.Get(3));
  EXPECT_TRUE(q->Name == "Mail");
  q->Name = "Post";
  ASSERT_TRUE(q.Put());
  // Getting another row first overwrites the buffer, so the next Get proves that "Post" was stored
  // in the row.
  ASSERT_TRUE(q.Get(2));
  ASSERT_TRUE(q.Get(3));
  EXPECT_TRUE(q->Name == "Post");

  ASSERT_TRUE(q.Delete());
  EXPECT_EQ(q.Position(), 0);
  EXPECT_EQ(Ids(q), (std::vector<int>{3, 1, 4}));
  EXPECT_FALSE(q.Delete());  // the current row is gone: a second Delete removes nothing
  EXPECT_EQ(rt::ErrorCode(), rt::NoRecord);
  EXPECT_EQ(q.Records(), 3);

  for (int bad : {0, -1, 4}) {
    rt::ClearError();
    EXPECT_FALSE(q.Get(bad)) << bad;
    EXPECT_EQ(rt::ErrorCode(), rt::NoRecord);
    EXPECT_EQ(q.RowData(bad), nullptr);
  }
  // Row 0 is no place to add at, unlike 99 above, which is taken as the end.
  EXPECT_FALSE(q.Add(0));
  EXPECT_FALSE(q.Put());  // still no current row since the Delete
  ASSERT_TRUE(q.Get(1));
  // A successful call clears the error that the failed ones left.
  EXPECT_EQ(rt::ErrorCode(), rt::NoError);

  q.Free();
  EXPECT_EQ(q.Records(), 0);
  EXPECT_EQ(q->Id, 3);  // the buffer stays
  EXPECT_FALSE(q.Get(1));
}

TEST(Queue, SortsByFieldsUpperCasedNumbersByValueAndStably) {
  Accounts q;
  AddRow(q, "bank", 1, 10);
  AddRow(q, "Mail", 2, 9);
  AddRow(q, "Bank", 3, 10);
  AddRow(q, "alpha", 4, -1.5);
  AddRow(q, "BANK  ", 5, 2);
  struct Case { const char* order; std::vector<int> ids; };
  // Names compare in upper case and without trailing blanks, so rows 1, 3 and 5 are equal by name.
  // With "name,+amount" row 5 (amount 2) comes before rows 1 and 3 (both 10), which keep their
  // order.
  const Case cases[] = {
      {"+Name", {4, 1, 3, 5, 2}},        // case ignored; equal names keep their order
      {"-Name", {2, 1, 3, 5, 4}},
      {"Amount", {4, 5, 2, 1, 3}},       // 9 before 10: numbers by value
      {"-ACC:Amount", {1, 3, 2, 5, 4}},
      {"Name, -Amount", {4, 1, 3, 5, 2}},
      {"name,+amount", {4, 5, 1, 3, 2}},
      {"-Amount,-Id", {3, 1, 2, 5, 4}},
  };
  for (const auto& c : cases) {
    // Start each sort from the order of adding, so stability shows.
    ASSERT_TRUE(q.Sort("Id"));
    ASSERT_TRUE(q.Sort(c.order)) << c.order;
    EXPECT_EQ(Ids(q), c.ids) << c.order;
  }
  // One bad part refuses the whole order: an unknown name, an empty part after a comma, or a sign
  // without a name.
  for (const char* bad : {"Nmae", "+Name,", "-", "Name,Other"}) {
    rt::ClearError();
    EXPECT_FALSE(q.Sort(bad)) << bad;
    EXPECT_EQ(rt::ErrorCode(), rt::BadFieldName) << bad;
  }
}

TEST(Queue, AddSortedPlacesAfterEqualRows) {
  Accounts q;
  const struct { const char* name; int id; } adds[] = {{"Mail", 1}, {"bank", 2}, {"Zoo", 3}, {"BANK", 4}, {"Alpha", 5}};
  for (const auto& a : adds) {
    q->Name = a.name;
    q->Id = a.id;
    ASSERT_TRUE(q.AddSorted("+Name"));
    EXPECT_TRUE(q->Name == a.name);
    ASSERT_TRUE(q.Get(q.Position()));
    EXPECT_EQ(q->Id, a.id);  // the position is the new row's
  }
  // "BANK" (4) equals "bank" (2) in upper case and so goes in behind it, before "Mail" (1).
  EXPECT_EQ(Ids(q), (std::vector<int>{5, 2, 4, 1, 3}));
  EXPECT_FALSE(q.AddSorted("Unknown"));
  EXPECT_EQ(q.Records(), 5);
}

TEST(Queue, GetsTheFirstRowWhoseKeyFieldsEqualTheBuffer) {
  Accounts q;
  AddRow(q, "Bank", 1, 0, "A");
  AddRow(q, "bank", 2, 0, "B");
  AddRow(q, "Bank", 3, 0, "B");
  struct Case { const char* name; const char* code; const char* key; int id; };
  // A key look-up respects letter case, unlike a sort. "Bank" with code "B" must pass over row 1,
  // whose name alone matches, and find row 3.
  const Case cases[] = {
      {"Bank", "", "Name", 1},
      {"bank", "", "Name", 2},          // case counts in a key
      {"Bank   ", "", "ACC:Name", 1},   // trailing blanks do not
      {"Bank", "B", "Name,Code", 3},
      {"BANK", "", "Name", 0},
  };
  for (const auto& c : cases) {
    // Clears what an earlier Get left in the buffer, so each case searches with its own values
    // only.
    q.ClearBuffer();
    q->Name = c.name;
    q->Code = c.code;
    const bool found = q.GetByKey(c.key);
    EXPECT_EQ(found, c.id != 0) << c.name << " " << c.key;
    if (found) {
      EXPECT_EQ(q->Id, c.id);
      // The rows were added in the order of their Ids, so Id and position are the same number
      // here.
      EXPECT_EQ(q.Position(), c.id);
    } else {
      EXPECT_EQ(rt::ErrorCode(), rt::NoRecord);
    }
  }
  q->Id = 2;
  ASSERT_TRUE(q.GetByKey("Id"));
  EXPECT_TRUE(q->Code == "B");
  EXPECT_FALSE(q.GetByKey("Nope"));
  EXPECT_EQ(rt::ErrorCode(), rt::BadFieldName);
}

TEST(Queue, GenericCodeReadsAnyQueueThroughItsBase) {
  Accounts q;
  AddRow(q, "Bank", 7, 1.25, "X");
  // Taken while there is one row; the pointer must still be good after one row is added behind it
  // and one in front.
  const void* row = q.RowData(1);
  AddRow(q, "Mail", 8);
  q->Id = 6;
  ASSERT_TRUE(q.Add(1));
  EXPECT_EQ(q.RowData(2), row);  // rows keep their address while others come and go

  rt::QueueBase& base = q;
  EXPECT_EQ(base.Layout().Prefix(), "ACC");
  EXPECT_EQ(base.Records(), 3);
  // A String field gives its full width, blanks included; the CString field below ends with its
  // text.
  EXPECT_EQ(base.FieldValue(2, 1).ToText(), "Bank        ");
  EXPECT_EQ(base.FieldValue(2, 3).ToReal(), 1.25);
  EXPECT_EQ(base.FieldValue(2, 4).ToText(), "X");
  EXPECT_EQ(base.FieldValue(9, 1), rt::Value());
  ASSERT_TRUE(base.Get(3));
  EXPECT_EQ(q->Id, 8);
  // Changes field 2, the Id, in the buffer through the layout, without knowing the record's type;
  // Put then stores it in row 3.
  base.Layout().Set(base.BufferData(), 2, rt::Value(42));
  ASSERT_TRUE(base.Put());
  EXPECT_EQ(base.FieldValue(3, 2), rt::Value(42));
}

TEST(Queue, PerThreadQueuesAreSeparate) {
  rt::PerThread<Accounts> windows;
  AddRow(*windows, "Frame", 1);
  int otherCount = -1;
  std::thread([&] {
    AddRow(*windows, "Other", 2);
    AddRow(*windows, "Other", 3);
    // Written before join() returns, so the test's thread can read it without a lock.
    otherCount = windows->Records();
  }).join();
  EXPECT_EQ(otherCount, 2);
  EXPECT_EQ(windows->Records(), 1);
}

// A queue's rows may be accounts: a row deleted, the rows freed and the queue gone leave nothing of
// them in the memory the queue gives back.
TEST(Queue, RowsGoBackToTheHeapOverwritten) {
  ORVALIS_NEEDS_HEAP_WATCH();
  const std::vector<std::pair<const char*, std::function<void(Accounts&)>>> ways = {
      {"Delete", [](Accounts& q) { q.Get(1), q.Delete(); }},
      {"Free", [](Accounts& q) { q.Free(); }},
      {"the queue going", [](Accounts&) {}},
  };
  for (const auto& [name, drop] : ways) {
    SCOPED_TRACE(name);
    // The texts must be the same as those added below, or the watch would look for something that
    // was never there and the test would pass without proof. Both fit their fields uncut.
    rt::test::FreedMemoryWatch watch({"Zq7Xk9Lm", "kP4#Qd"});
    {
      // The inner scope ends the queue's life before the watch stops; for the third way, which
      // drops nothing itself, the destructor is what is tested.
      Accounts q;
      AddRow(q, "Zq7Xk9Lm", 1, 0, "kP4#Qd");
      drop(q);
    }
    watch.Stop();
    EXPECT_EQ(watch.Found(), "");
  }
}

}  // namespace
