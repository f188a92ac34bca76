// Several openers of one table: open modes, seeing each other's commits, watch, holds, locks
// and transactions. Each handle stands for another thread or another copy of the program.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/WaitLimit.h"
#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

class Sharing : public StoreTest {
 protected:
  std::unique_ptr<rt::Table> Handle(Category& buffer, const std::string& table = "Category") {
    auto t = std::make_unique<rt::Table>(CategoryDecl(Path("Orvalis") + "\\!" + table));
    t->SetBuffer(&buffer);
    return t;
  }
};

TEST_F(Sharing, OpenModesExcludeEachOther) {
  Category c;
  // Make the table exist first.
  Handle(c)->Open();
  using rt::ReadOnly, rt::ReadOnlyDenyNone, rt::ReadWriteDenyAll, rt::ReadWriteDenyNone, rt::ReadWriteDenyWrite;
  struct Case {
    int first, second;
    bool allowed;
  };
  const Case cases[] = {
      {ReadWriteDenyNone, ReadWriteDenyNone, true},   {ReadWriteDenyNone, ReadOnlyDenyNone, true},
      {ReadWriteDenyNone, ReadWriteDenyWrite, false}, {ReadWriteDenyNone, ReadWriteDenyAll, false},
      {ReadWriteDenyWrite, ReadOnlyDenyNone, true},   {ReadWriteDenyWrite, ReadOnly, true},
      {ReadWriteDenyWrite, ReadWriteDenyNone, false}, {ReadWriteDenyWrite, ReadWriteDenyWrite, false},
      {ReadWriteDenyAll, ReadOnlyDenyNone, false},    {ReadOnlyDenyNone, ReadWriteDenyAll, false},
      {ReadOnlyDenyNone, ReadWriteDenyWrite, true},   {ReadOnly, ReadOnlyDenyNone, true},
  };
  for (const auto& k : cases) {
    auto a = Handle(c), b = Handle(c);
    ASSERT_EQ(a->Open(k.first), 0);
    EXPECT_EQ(b->Open(k.second), k.allowed ? 0 : rt::AccessDenied) << std::hex << k.first << " then " << k.second;
  }
  // Other tables of the same file are not affected, and the mode ends with the close.
  auto exclusive = Handle(c);
  ASSERT_EQ(exclusive->Open(ReadWriteDenyAll), 0);
  auto other = Handle(c, "Other");
  EXPECT_EQ(other->Open(ReadWriteDenyAll), 0);
  auto again = Handle(c);
  EXPECT_EQ(again->Open(ReadOnlyDenyNone), rt::AccessDenied);
  // "Recover=" makes the next open wait for the exclusive opener to go: the opener goes a moment
  // after the open has started (or before it, on a slow machine: the open then goes on at once).
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    exclusive->Close();
  });
  again->Send("Recover=" + std::to_string(rt::test::WaitLimitMs / 1000));
  EXPECT_EQ(again->Open(ReadWriteDenyNone), 0);
  closer.join();
  // A read-only opener cannot write.
  auto reader = Handle(c);
  ASSERT_EQ(reader->Open(ReadOnlyDenyNone), 0);
  c.Name = "x";
  EXPECT_EQ(reader->Add(), rt::AccessDenied);
}

TEST_F(Sharing, CommitsOfOneOpenerReachTheOthers) {
  Category mine, theirs;
  auto a = Handle(mine), b = Handle(theirs);
  ASSERT_EQ(a->Open(), 0);
  ASSERT_EQ(b->Open(), 0);
  for (const char* n : {"a", "b", "c"}) {
    mine.Name = n;
    ASSERT_EQ(a->Add(), 0);
  }
  EXPECT_EQ(b->Records(), 3);
  // A scan in progress sees a record added behind it by someone else.
  ASSERT_EQ(b->SetKeyOrder(1), 0);
  ASSERT_EQ(b->Next(), 0);
  EXPECT_EQ(theirs.Name.Clip(), "a");
  mine.Name = "bb";
  ASSERT_EQ(a->Add(), 0);
  std::vector<std::string> rest;
  while (b->Next() == 0) rest.push_back(theirs.Name.Clip());
  EXPECT_EQ(rest, (std::vector<std::string>{"b", "bb", "c"}));
  // The same from another thread.
  std::thread writer([&] {
    Category own;
    auto t = Handle(own);
    ASSERT_EQ(t->Open(), 0);
    own.Name = "from a thread";
    ASSERT_EQ(t->Add(), 0);
  });
  writer.join();
  EXPECT_EQ(b->Records(), 5);
}

TEST_F(Sharing, WatchRefusesToOverwriteAnotherOpenersChange) {
  Category mine, theirs;
  auto a = Handle(mine), b = Handle(theirs);
  ASSERT_EQ(a->Open(), 0);
  ASSERT_EQ(b->Open(), 0);
  mine.Name = "Bank";
  ASSERT_EQ(a->Add(), 0);

  theirs.Name = "bank";
  b->Watch();
  ASSERT_EQ(b->Get(1), 0);
  mine.Name = "Bank";
  a->Watch();
  ASSERT_EQ(a->Get(1), 0);
  mine.Name = "Banking";
  ASSERT_EQ(a->Put(), 0);
  theirs.Name = "Banks";
  EXPECT_EQ(b->Put(), rt::RecordChanged);
  EXPECT_EQ(b->Delete(), rt::RecordChanged);
  // Read again: now it can be written.
  theirs.Name = "banking";
  b->Watch();
  ASSERT_EQ(b->Get(1), 0);
  theirs.Name = "Banks";
  EXPECT_EQ(b->Put(), 0);
  // Without watch the last writer wins.
  mine.Name = "Other";
  EXPECT_EQ(a->Put(), 0);
}

TEST_F(Sharing, HoldsAndLocks) {
  Category mine, theirs;
  auto a = Handle(mine), b = Handle(theirs);
  ASSERT_EQ(a->Open(), 0);
  ASSERT_EQ(b->Open(), 0);
  mine.Name = "one";
  ASSERT_EQ(a->Add(), 0);

  mine.Name = "one";
  a->Hold(0);
  ASSERT_EQ(a->Get(1), 0);
  theirs.Name = "one";
  ASSERT_EQ(b->Get(1), 0);  // reading is free
  EXPECT_EQ(b->Send("HELD"), "ON");
  EXPECT_EQ(a->Send("HELD"), "OFF");
  b->Hold(0);
  EXPECT_EQ(b->Get(1), rt::RecordHeld);
  a->Release();
  theirs.Name = "one";
  b->Hold(1);
  EXPECT_EQ(b->Get(1), 0);

  // A table lock keeps the others from writing and locking until it ends.
  ASSERT_EQ(a->Lock(0), 0);
  EXPECT_EQ(b->Lock(0), rt::FileLocked);
  theirs.Name = "two";
  EXPECT_EQ(b->Add(), rt::FileLocked);
  mine.Name = "three";
  EXPECT_EQ(a->Add(), 0);
  ASSERT_EQ(a->Unlock(), 0);
  EXPECT_EQ(b->Add(), 0);
}

TEST_F(Sharing, TransactionsCommitOrRollBackTogether) {
  Category c1, c2, seen;
  auto cats = Handle(c1), others = Handle(c2, "Other"), watcher = Handle(seen);
  ASSERT_EQ(cats->Open(), 0);
  ASSERT_EQ(others->Open(), 0);
  ASSERT_EQ(watcher->Open(), 0);
  c1.Name = "kept";
  ASSERT_EQ(cats->Add(), 0);

  ASSERT_EQ(rt::BeginTransaction({cats.get(), others.get()}, 1), 0);
  EXPECT_TRUE(rt::InTransaction());
  EXPECT_EQ(rt::BeginTransaction({cats.get()}, 1), rt::TransactionActive);
  c1.Name = "gone";
  ASSERT_EQ(cats->Add(), 0);
  c2.Name = "gone too";
  ASSERT_EQ(others->Add(), 0);
  c1.Name = "kept";
  ASSERT_EQ(cats->Get(1), 0);
  ASSERT_EQ(cats->Delete(), 0);
  c1.Name = "gone";
  EXPECT_EQ(cats->Get(1), 0);  // the transaction's thread sees it
  // Other threads see none of it until the commit.
  std::thread outside([&] {
    Category own;
    auto t = Handle(own);
    ASSERT_EQ(t->Open(), 0);
    own.Name = "kept";
    EXPECT_EQ(t->Get(1), 0);
    own.Name = "gone";
    EXPECT_EQ(t->Get(1), rt::RecordNotFound);
  });
  outside.join();
  // Another thread's write waits for the transaction and gives up.
  std::thread blocked([&] {
    rt::SetWriteWaitMilliseconds(100);
    Category own;
    auto t = Handle(own);
    ASSERT_EQ(t->Open(), 0);
    own.Name = "late";
    EXPECT_EQ(t->Add(), rt::FileLocked);
  });
  blocked.join();
  ASSERT_EQ(rt::RollbackTransaction(), 0);
  EXPECT_FALSE(rt::InTransaction());
  EXPECT_EQ(cats->Records(), 1);
  EXPECT_EQ(others->Records(), 0);
  c1.Name = "kept";
  EXPECT_EQ(cats->Get(1), 0);

  ASSERT_EQ(rt::BeginTransaction({cats.get(), others.get()}, 1), 0);
  c1.Name = "new";
  ASSERT_EQ(cats->Add(), 0);
  c2.Name = "new too";
  ASSERT_EQ(others->Add(), 0);
  ASSERT_EQ(rt::CommitTransaction(), 0);
  EXPECT_EQ(watcher->Records(), 2);
  EXPECT_EQ(others->Records(), 1);
  rt::SetWriteWaitMilliseconds(5000);
  EXPECT_EQ(rt::CommitTransaction(), rt::TransactionFailed);
}

}  // namespace
