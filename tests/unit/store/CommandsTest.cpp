// The commands that the repair relies on: held records are read through and released, and a
// key rebuild restores a key whose pages were damaged.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/WaitLimit.h"
#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

class Commands : public StoreTest {
 protected:
  std::unique_ptr<rt::Table> Handle(Category& buffer) {
    auto t = std::make_unique<rt::Table>(CategoryDecl(Path("Orvalis") + "\\!Category"));
    t->SetBuffer(&buffer);
    return t;
  }
  // Adds the categories in order; their positions.
  std::vector<rt::Position> Fill(rt::Table& t, Category& c, std::initializer_list<const char*> names) {
    std::vector<rt::Position> at;
    for (const char* n : names) {
      c.Name = n;
      EXPECT_EQ(t.Add(), 0) << n;
      at.push_back(t.CurrentPosition());
    }
    return at;
  }
  // Whether another handle could hold the record at `position` at once.
  bool FreeToHold(const rt::Position& position) {
    Category c;
    auto t = Handle(c);
    EXPECT_EQ(t->Open(), 0);
    t->Hold(0);
    return t->Reget(position) == 0;
  }
};

TEST_F(Commands, RecoverReleasesAHoldThatAnotherHandleOfTheProcessKeeps) {
  Category mine, theirs;
  auto holder = Handle(mine), repair = Handle(theirs);
  ASSERT_EQ(holder->Open(), 0);
  auto at = Fill(*holder, mine, {"one", "two", "three"});
  holder->Hold(0);
  ASSERT_EQ(holder->Reget(at[1]), 0);
  ASSERT_FALSE(FreeToHold(at[1]));

  ASSERT_EQ(repair->Open(), 0);
  ASSERT_EQ(repair->Reget(at[1]), 0);
  EXPECT_EQ(repair->Send("HELD"), "ON");
  // Without RECOVER reading it again changes nothing.
  ASSERT_EQ(repair->Reget(at[1]), 0);
  EXPECT_EQ(repair->Send("HELD"), "ON");

  EXPECT_EQ(repair->Send("RECOVER=1"), "");
  ASSERT_EQ(repair->Reget(at[1]), 0);
  EXPECT_TRUE(theirs.Name == "two");
  EXPECT_EQ(repair->Send("HELD"), "OFF");
  EXPECT_TRUE(FreeToHold(at[1]));

  // The holder's own release later leaves a hold that somebody took since alone.
  Category c;
  auto later = Handle(c);
  ASSERT_EQ(later->Open(), 0);
  later->Hold(0);
  ASSERT_EQ(later->Reget(at[1]), 0);
  holder->Release();
  holder->Close();
  EXPECT_FALSE(FreeToHold(at[1]));
  // ... and a reader that recovers can still release that one.
  ASSERT_EQ(repair->Reget(at[1]), 0);
  EXPECT_TRUE(FreeToHold(at[1]));

  // RECOVER=0 switches it off again.
  later->Hold(0);
  ASSERT_EQ(later->Reget(at[2]), 0);
  repair->Send("RECOVER=0");
  ASSERT_EQ(repair->Reget(at[2]), 0);
  EXPECT_EQ(repair->Send("HELD"), "ON");
}

TEST_F(Commands, IgnoreStatusReadsAHeldRecordWithoutWaitingOrHoldingIt) {
  Category mine, theirs;
  auto holder = Handle(mine), reader = Handle(theirs);
  ASSERT_EQ(holder->Open(), 0);
  auto at = Fill(*holder, mine, {"one", "two"});
  holder->Hold(0);
  ASSERT_EQ(holder->Reget(at[0]), 0);
  ASSERT_EQ(reader->Open(), 0);

  reader->Send("IGNORESTATUS=ON");
  reader->Hold(rt::test::NotWaitingSeconds);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(reader->Reget(at[0]), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(rt::test::WaitLimitMs));
  EXPECT_TRUE(theirs.Name == "one");
  EXPECT_EQ(reader->Send("HELD"), "ON");
  holder->Release();
  EXPECT_TRUE(FreeToHold(at[0])) << "the reader did not take the hold";

  holder->Hold(0);
  ASSERT_EQ(holder->Reget(at[1]), 0);
  reader->Send("IGNORESTATUS=OFF");
  reader->Hold(0);
  theirs.Name = "";
  EXPECT_EQ(reader->Reget(at[1]), rt::RecordHeld);
  EXPECT_TRUE(theirs.Name == "");
}

// Every page of the file in turn is damaged; where that breaks only a key (the records still read
// in file order), a full key rebuild makes the key read every record in order again.
TEST_F(Commands, AFullBuildRestoresAKeyWhosePagesAreDamaged) {
  const std::string file = Path("Orvalis.TPS");
  std::set<std::string> names;
  {
    Category c;
    auto t = Handle(c);
    ASSERT_EQ(t->Open(), 0);
    ASSERT_EQ(rt::BeginTransaction({t.get()}, 1), 0);
    for (int i = 0; i < 400; ++i) {
      c.Name = "category " + std::to_string(1000 + (i * 7919) % 400);
      names.insert(c.Name.Clip());
      ASSERT_EQ(t->Add(), 0);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
    // A later commit elsewhere: damage to the pages of the one before is damage, not a commit
    // that a power loss cut short.
    Category o;
    rt::Table other(CategoryDecl(Path("Orvalis") + "\\!Other"));
    other.SetBuffer(&o);
    ASSERT_EQ(other.Open(), 0);
    o.Name = "other";
    ASSERT_EQ(other.Add(), 0);
  }
  std::ifstream in(file, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::size_t pages = good.size() / 4096;
  ASSERT_GT(pages, 4u);

  int keyPagesDamaged = 0;
  for (std::size_t page = 1; page < pages; ++page) {
    std::string bad = good;
    bad[page * 4096 + 100] = static_cast<char>(bad[page * 4096 + 100] ^ 0x20);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << bad;
    }
    Category c;
    auto t = Handle(c);
    if (t->Open(rt::ReadWriteDenyAll) != 0) continue;  // the catalog itself
    int read = 0, rc = 0;
    t->SetFileOrder();
    while ((rc = t->Next()) == 0) ++read;
    if (rc != rt::NoRecord || read != 400) continue;  // a record page: not for a key rebuild
    t->SetKeyOrder(1);
    while ((rc = t->Next()) == 0) {
    }
    if (rc != rt::InvalidFile) continue;  // a page no longer in use
    ++keyPagesDamaged;

    EXPECT_EQ(t->Send("FULLBUILD=on"), "");
    ASSERT_EQ(t->BuildKeys(), 0) << "page " << page;
    std::string last;
    int inOrder = 0;
    t->SetKeyOrder(1);
    while ((rc = t->Next()) == 0) {
      std::string name = c.Name.Clip();
      EXPECT_LE(last, name);
      last = name;
      ++inOrder;
    }
    EXPECT_EQ(rc, rt::NoRecord) << "page " << page;
    EXPECT_EQ(inOrder, 400) << "page " << page;
  }
  EXPECT_GT(keyPagesDamaged, 0);
}

}  // namespace
