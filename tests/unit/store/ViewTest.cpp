// Views: orders, filters with the record's own fields and bound names, ranges, backward reading,
// places and positions that survive other writers, counting, and views on the drivers without keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Bindings.h"
#include "platform/Runtime.h"
#include "platform/store/View.h"
#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

using Names = std::vector<std::string>;

class Views : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    table_ = std::make_unique<rt::Table>(AccountDecl(Name()));
    table_->SetBuffer(&a_);
    ASSERT_EQ(table_->Open(), 0);
  }
  std::string Name() const { return Path("Orvalis") + "\\!Passwords"; }

  static int Add(rt::Table& t, Account& a, const char* category, const char* description, int watch = 0,
                 int lastChange = 0) {
    AccountLayout().Clear(&a);
    a.Category = category;
    a.Description = description;
    a.Watch = static_cast<std::uint8_t>(watch);
    a.LastChange = lastChange;
    return t.Add();
  }
  int Add(const char* category, const char* description, int watch = 0, int lastChange = 0) {
    return Add(*table_, a_, category, description, watch, lastChange);
  }
  // Ids 1 to 5.
  void AddSample() {
    ASSERT_EQ(Add("Personal", "zeta", 0, 300), 0);
    ASSERT_EQ(Add("banking", "Alpha", 1, 100), 0);
    ASSERT_EQ(Add("Personal", "mike", 1, 0), 0);
    ASSERT_EQ(Add("Banking", "alpha", 0, 200), 0);
    ASSERT_EQ(Add("Email", "bravo", 0, 50), 0);
  }

  // The whole view from its first record on (or from its last one back).
  Names All(rt::View& v, bool forward = true) {
    Names out;
    int rc = forward ? v.First() : v.Last();
    for (; rc == 0; rc = forward ? v.Next() : v.Previous()) out.push_back(a_.Description.Clip());
    EXPECT_EQ(rc, rt::NoRecord);
    return out;
  }
  std::string Read(int rc) { return rc == 0 ? a_.Description.Clip() : "error " + std::to_string(rc); }

  Account a_;
  std::unique_ptr<rt::Table> table_;
};

Names Reversed(Names n) {
  std::reverse(n.begin(), n.end());
  return n;
}

TEST_F(Views, ReadEachOrderForwardAndBackward) {
  AddSample();
  struct Case {
    int key;
    Names want;
  };
  const Case cases[] = {
      {0, {"zeta", "Alpha", "mike", "alpha", "bravo"}},                 // file order
      {K_PAS_ID, {"zeta", "Alpha", "mike", "alpha", "bravo"}},          // a number
      {K_Category, {"Alpha", "alpha", "bravo", "mike", "zeta"}},        // two texts, case ignored
      {K_Description, {"Alpha", "alpha", "bravo", "mike", "zeta"}},     // equal values by age
      {K_LastChangeDate, {"bravo", "Alpha", "alpha", "zeta"}},          // a date, blanks left out
      {K_Watch, {"Alpha", "mike"}},                                     // a byte, blanks left out
  };
  rt::View view(*table_);
  for (const Case& c : cases) {
    ASSERT_EQ(view.SetOrder(c.key), 0) << c.key;
    EXPECT_EQ(All(view), c.want) << "key " << c.key;
    EXPECT_EQ(All(view, false), Reversed(c.want)) << "key " << c.key;
    EXPECT_EQ(view.Count(), static_cast<std::int64_t>(c.want.size())) << "key " << c.key;
  }
  EXPECT_EQ(view.SetOrder(6), rt::BadName);
  EXPECT_EQ(view.SetOrder(-1), rt::BadName);
}

TEST_F(Views, TurningAtTheEndsAndInTheMiddle) {
  AddSample();
  rt::View view(*table_);
  view.SetOrder(K_Description);
  // A read past an end changes nothing: the place stays at the last record read.
  ASSERT_EQ(Read(view.Last()), "zeta");
  EXPECT_EQ(view.Next(), rt::NoRecord);
  EXPECT_EQ(a_.Description.Clip(), "zeta");
  EXPECT_EQ(Read(view.Previous()), "mike");
  EXPECT_EQ(Read(view.Previous()), "bravo");
  EXPECT_EQ(Read(view.Next()), "mike");
  ASSERT_EQ(Read(view.First()), "Alpha");
  EXPECT_EQ(view.Previous(), rt::NoRecord);
  EXPECT_EQ(Read(view.Next()), "alpha");
  // SetStart: Next reads the first record, Previous the last.
  ASSERT_EQ(view.SetStart(), 0);
  EXPECT_EQ(Read(view.Previous()), "zeta");
}

TEST_F(Views, FiltersReadEachRecordsOwnFieldsAndTheThreadsNames) {
  AddSample();
  rt::BindScope scope;
  std::string wanted = "mike";
  ASSERT_TRUE(rt::Bind("LOC:Wanted", [&] { return rt::Value(wanted); }));
  // A window binds the record buffer under the same names; the filter still reads each record.
  Account shown;
  shown.Description = "zeta";
  shown.Watch = 1;
  ASSERT_TRUE(rt::BindRecord(AccountLayout(), &shown));

  struct Case {
    const char* filter;
    Names want;
  };
  const Case cases[] = {
      {"", {"Alpha", "alpha", "bravo", "mike", "zeta"}},
      {"   ", {"Alpha", "alpha", "bravo", "mike", "zeta"}},
      {"PAS:Watch <> 0", {"Alpha", "mike"}},
      {"UPPER(PAS:Category) = 'BANKING'", {"Alpha", "alpha"}},
      {"PAS:LastChange > 100 AND PAS:Watch = 0", {"alpha", "zeta"}},
      {"NOT (PAS:Category = 'Personal') AND INSTRING('a', PAS:Description, 1, 1) > 0", {"Alpha", "alpha", "bravo"}},
      {"PAS:Description = LOC:Wanted", {"mike"}},
      {"PAS:Description = 'nobody'", {}},
  };
  rt::View view(*table_);
  view.SetOrder(K_Description);
  for (const Case& c : cases) {
    ASSERT_EQ(view.SetFilter(c.filter), 0) << c.filter;
    EXPECT_EQ(All(view), c.want) << c.filter;
    EXPECT_EQ(All(view, false), Reversed(c.want)) << c.filter;
    EXPECT_EQ(view.Count(), static_cast<std::int64_t>(c.want.size())) << c.filter;
  }

  // A bound variable is read at each evaluation.
  ASSERT_EQ(view.SetFilter("PAS:Description = LOC:Wanted"), 0);
  wanted = "bravo";
  EXPECT_EQ(All(view), Names{"bravo"});

  // Records that fail never reach the buffer: a read that finds nothing leaves it alone.
  ASSERT_EQ(view.SetFilter("PAS:Description = 'nobody'"), 0);
  AccountLayout().Clear(&a_);
  a_.Description = "typed";
  EXPECT_EQ(view.First(), rt::NoRecord);
  EXPECT_EQ(a_.Description.Clip(), "typed");
}

// A filter reads a text's bytes before its blanks (the store hands their count over) but sees
// every blank where they count; a number field whose byte is a blank's, next to padding, reads as
// the number; and a record taken reaches the buffer whole, its blanks included.
TEST_F(Views, FiltersSeeTextsAndNumbersAsStoredWithoutReadingThePadding) {
  struct Row {
    const char* description;
    const char* action;
    int watch;
  };
  const Row rows[] = {{"alpha", "", 32}, {"bravo  x", "[tab]", 1}, {"charlie", "", 0}, {"", "abc", 32}};
  std::vector<std::string> stored;
  for (const Row& r : rows) {
    AccountLayout().Clear(&a_);
    a_.Description = r.description;
    a_.Action = r.action;
    a_.Watch = static_cast<std::uint8_t>(r.watch);
    a_.Wait = 32;
    ASSERT_EQ(table_->Add(), 0);
    stored.emplace_back(reinterpret_cast<const char*>(&a_), sizeof a_);
  }
  struct Case {
    const char* filter;
    std::vector<int> want;  // ids
  };
  const Case cases[] = {
      {"PAS:Watch = 32", {1, 4}},
      {"PAS:Wait = 32 AND PAS:Watch = 1", {2}},
      {"SUB(PAS:Action, 1, 3) = ''", {1, 3}},
      {"SUB(PAS:Description, 6, 3) = '  x'", {2}},
      {"INSTRING('a ', PAS:Description, 1, 1) = 5", {1}},
      {"INSTRING(' ', PAS:Description, 1, 1) = 1", {4}},
      {"INSTRING('O  X', UPPER(PAS:Description), 1, 1) = 5", {2}},
      {"UPPER(PAS:Description) > 'B' AND PAS:Description < 'c'", {2}},
      {"PAS:Description", {1, 2, 3}},
  };
  rt::View view(*table_);
  for (const Case& c : cases) {
    ASSERT_EQ(view.SetFilter(c.filter), 0) << c.filter;
    std::vector<int> ids;
    for (int rc = view.First(); rc == 0; rc = view.Next()) {
      ids.push_back(a_.PAS_ID);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a_), sizeof a_), stored[static_cast<std::size_t>(a_.PAS_ID - 1)])
          << c.filter;
    }
    EXPECT_EQ(ids, c.want) << c.filter;
    EXPECT_EQ(view.Count(), static_cast<std::int64_t>(c.want.size())) << c.filter;
  }
}

TEST_F(Views, InvalidFilterHoldsNoRecords) {
  AddSample();
  rt::View view(*table_);
  for (const char* bad : {"PAS:Watch =", "PAS:Nothing = 1", "SYSTEM('x')", "(PAS:Watch = 1"}) {
    EXPECT_EQ(view.SetFilter(bad), rt::BadFilter) << bad;
    EXPECT_FALSE(view.FilterValid());
    a_.Description = "kept";
    EXPECT_EQ(view.First(), rt::BadFilter) << bad;
    EXPECT_EQ(view.Last(), rt::BadFilter) << bad;
    EXPECT_EQ(view.Count(), 0) << bad;
    EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
    EXPECT_EQ(a_.Description.Clip(), "kept");
  }
  ASSERT_EQ(view.SetFilter("PAS:Watch = 1"), 0);
  EXPECT_EQ(All(view), (Names{"Alpha", "mike"}));

  // A filter whose names' scope has closed stops reading instead of skipping every record.
  {
    rt::BindScope window;
    rt::Bind("LOC:Watch", [] { return rt::Value(1); });
    ASSERT_EQ(view.SetFilter("PAS:Watch = LOC:Watch"), 0);
    EXPECT_EQ(Read(view.First()), "Alpha");
  }
  EXPECT_EQ(view.Next(), rt::BadFilter);
  EXPECT_EQ(view.Count(), 0);
  EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
}

TEST_F(Views, RangesOnLeadingKeyComponents) {
  AddSample();
  ASSERT_EQ(Add("Personal", "november", 0, 0), 0);
  struct Case {
    std::vector<rt::Value> from, to;
    Names want;
  };
  const Case cases[] = {
      {{"BANKING"}, {"banking"}, {"Alpha", "alpha"}},                   // one value, case ignored
      {{"c"}, {"P"}, {"bravo"}},                                        // "Personal" lies above "P"
      {{"Email"}, {}, {"bravo", "mike", "november", "zeta"}},           // no upper limit
      {{}, {"Email"}, {"Alpha", "alpha", "bravo"}},                     // no lower limit
      {{"Personal", "n"}, {"Personal"}, {"november", "zeta"}},          // two components
      {{"Personal", "mike"}, {"Personal", "november"}, {"mike", "november"}},
      {{"Zulu"}, {}, {}},                                               // above everything
      {{"Personal"}, {"Banking"}, {}},                                  // crossed limits
  };
  rt::View view(*table_);
  ASSERT_EQ(view.SetOrder(K_Category), 0);
  for (const Case& c : cases) {
    ASSERT_EQ(view.SetRange(c.from, c.to), 0);
    EXPECT_EQ(All(view), c.want) << c.want.size();
    EXPECT_EQ(All(view, false), Reversed(c.want)) << c.want.size();
    EXPECT_EQ(view.Count(), static_cast<std::int64_t>(c.want.size()));
  }
  // With a filter as well.
  ASSERT_EQ(view.SetRange({"Personal"}), 0);
  ASSERT_EQ(view.SetFilter("PAS:Watch = 0"), 0);
  EXPECT_EQ(All(view), (Names{"november", "zeta"}));
  // A new order drops the range.
  ASSERT_EQ(view.SetOrder(K_Category), 0);
  EXPECT_EQ(view.Count(), 4);

  EXPECT_EQ(view.SetRange({"a", "b", "c"}, {}), rt::BadName);  // the key has two components
  ASSERT_EQ(view.SetOrder(0), 0);
  EXPECT_EQ(view.SetRange({"a"}), rt::BadName);                 // file order has no key
  EXPECT_EQ(view.SetRange({}, {}), 0);                          // no limits at all is fine
}

TEST_F(Views, RangesOnNumbersBelowAndAboveZero) {
  rt::TableDecl decl = AccountDecl(Path("Orvalis") + "\\!Intervals");
  decl.keys.push_back({"K_Interval", {12}, 0, "Interval"});
  decl.keys.push_back({"K_Wait", {17}, 0, "Wait"});
  const int interval = static_cast<int>(decl.keys.size()) - 1, wait = interval + 1;
  Account a;
  rt::Table t(decl);
  t.SetBuffer(&a);
  ASSERT_EQ(t.Open(), 0);
  for (int v : {7, -10, 0, 3, -1, -2147483647 - 1, 2147483647}) {
    AccountLayout().Clear(&a);
    a.ExpiryInterval = v;
    a.Wait = static_cast<std::uint8_t>(v & 0xFF);
    a.Description = std::to_string(v);
    ASSERT_EQ(t.Add(), 0);
  }
  auto all = [&](rt::View& v) {
    Names out;
    for (int rc = v.First(); rc == 0; rc = v.Next()) out.push_back(a.Description.Clip());
    return out;
  };
  rt::View view(t);
  ASSERT_EQ(view.SetOrder(interval), 0);
  ASSERT_EQ(view.SetRange({-5}, {5}), 0);
  EXPECT_EQ(all(view), (Names{"-1", "0", "3"}));
  ASSERT_EQ(view.SetRange({-2147483647 - 1}, {-10}), 0);
  EXPECT_EQ(all(view), (Names{"-2147483648", "-10"}));
  ASSERT_EQ(view.SetRange({"3"}, {"2147483647"}), 0);  // texts that spell numbers
  EXPECT_EQ(all(view), (Names{"3", "7", "2147483647"}));
  // An unsigned byte: 0..255.
  ASSERT_EQ(view.SetOrder(wait), 0);
  ASSERT_EQ(view.SetRange({200}, {255}), 0);
  EXPECT_EQ(all(view), (Names{"-10", "-1", "2147483647"}));  // 246, 255, 255
}

TEST_F(Views, LocatorsStartAtAKeyValue) {
  AddSample();
  rt::View view(*table_);
  EXPECT_EQ(view.SetPositionFromKey({"b"}), rt::BadName);  // file order
  view.SetOrder(K_Description);
  ASSERT_EQ(view.SetPositionFromKey({"B"}), 0);
  EXPECT_EQ(Read(view.Next()), "bravo");
  EXPECT_EQ(Read(view.Next()), "mike");
  ASSERT_EQ(view.SetPositionFromKey({"b"}), 0);
  EXPECT_EQ(Read(view.Previous()), "alpha");
  ASSERT_EQ(view.SetPositionFromKey({"MIKE"}), 0);
  EXPECT_EQ(Read(view.Previous()), "mike");  // at or before
  ASSERT_EQ(view.SetPositionFromKey({"zz"}), 0);
  EXPECT_EQ(view.Next(), rt::NoRecord);

  view.SetOrder(K_Category);
  ASSERT_EQ(view.SetPositionFromKey({"personal", "n"}), 0);
  EXPECT_EQ(Read(view.Next()), "zeta");
  ASSERT_EQ(view.SetPositionFromKey({"personal", "n"}), 0);
  EXPECT_EQ(Read(view.Previous()), "mike");
  // Within a range, a locator before it starts at its first record.
  ASSERT_EQ(view.SetRange({"Personal"}), 0);
  ASSERT_EQ(view.SetPositionFromKey({"A"}), 0);
  EXPECT_EQ(Read(view.Next()), "mike");
  ASSERT_EQ(view.SetPositionFromKey({"Z"}), 0);
  EXPECT_EQ(Read(view.Previous()), "zeta");
  EXPECT_EQ(view.SetPositionFromKey({"a", "b", "c"}), rt::BadName);
}

TEST_F(Views, PlacesAndPositionsSurviveOtherWriters) {
  AddSample();
  Account other;
  rt::Table writer(AccountDecl(Name()));
  writer.SetBuffer(&other);
  ASSERT_EQ(writer.Open(), 0);

  rt::View view(*table_);
  view.SetOrder(K_Description);
  ASSERT_EQ(Read(view.First()), "Alpha");
  ASSERT_EQ(Read(view.Next()), "alpha");
  ASSERT_EQ(Read(view.Next()), "bravo");
  const rt::Position bravo = view.CurrentPosition();
  ASSERT_FALSE(bravo.empty());
  EXPECT_EQ(bravo, table_->CurrentPosition());  // the table's own positions

  // Another opener adds around the place and deletes what lies ahead.
  ASSERT_EQ(Add(writer, other, "x", "beta"), 0);
  ASSERT_EQ(Add(writer, other, "x", "charlie"), 0);
  other.Description = "mike";
  ASSERT_EQ(writer.Get(K_Description), 0);
  ASSERT_EQ(writer.Delete(), 0);

  EXPECT_EQ(Read(view.Next()), "charlie");
  EXPECT_EQ(Read(view.Next()), "zeta");
  EXPECT_EQ(Read(view.Previous()), "charlie");
  EXPECT_EQ(Read(view.Previous()), "bravo");
  EXPECT_EQ(Read(view.Previous()), "beta");

  // The position leads back to the record wherever it now stands.
  rt::View second(*table_);
  second.SetOrder(K_Description);
  ASSERT_EQ(second.SetPosition(bravo), 0);
  EXPECT_EQ(Read(second.Next()), "bravo");
  ASSERT_EQ(second.SetPosition(bravo), 0);
  EXPECT_EQ(Read(second.Previous()), "bravo");
  ASSERT_EQ(second.SetPosition(bravo, false), 0);
  EXPECT_EQ(Read(second.Next()), "charlie");
  ASSERT_EQ(second.SetPosition(bravo, false), 0);
  EXPECT_EQ(Read(second.Previous()), "beta");
  a_.Description = "something else";
  ASSERT_EQ(second.Reget(bravo), 0);
  EXPECT_EQ(a_.Description.Clip(), "bravo");
  EXPECT_EQ(Read(second.Next()), "charlie");  // placed at the record reread
  EXPECT_EQ(second.SetPosition("no position"), rt::BadName);

  // The record changes its key value: the position follows it.
  other.Description = "bravo";
  ASSERT_EQ(writer.Get(K_Description), 0);
  other.Description = "yankee";
  ASSERT_EQ(writer.Put(), 0);
  ASSERT_EQ(second.SetPosition(bravo), 0);
  EXPECT_EQ(Read(second.Next()), "yankee");
  EXPECT_EQ(Read(second.Next()), "zeta");
}

TEST_F(Views, DeletedCurrentRecord) {
  AddSample();
  Account other;
  rt::Table writer(AccountDecl(Name()));
  writer.SetBuffer(&other);
  ASSERT_EQ(writer.Open(), 0);
  struct Case {
    int key;
    const char *next, *previous;
  };
  const Case cases[] = {{0, "alpha", "Alpha"}, {K_Description, "zeta", "bravo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    rt::View ahead(*table_), back(*table_);
    for (rt::View* v : {&ahead, &back}) {
      v->SetOrder(c.key);
      ASSERT_EQ(v->First(), 0);
      while (a_.Description.Clip() != "mike") ASSERT_EQ(v->Next(), 0);
    }
    const rt::Position gone = ahead.CurrentPosition();
    // Deleted by another opener: the views go on from where the record stood.
    other.Description = "mike";
    ASSERT_EQ(writer.Get(K_Description), 0);
    ASSERT_EQ(writer.Delete(), 0);
    EXPECT_EQ(Read(ahead.Next()), c.next);
    EXPECT_EQ(Read(back.Previous()), c.previous);
    EXPECT_EQ(ahead.Reget(gone), rt::RecordNotFound);
    EXPECT_EQ(ahead.SetPosition(gone), rt::RecordNotFound);
    ASSERT_EQ(Add(writer, other, "Personal", "mike", 1, 0), 0);  // back for the next round
  }

  // Deleted through the table: a view's record is the table's current record.
  rt::View view(*table_);
  view.SetOrder(K_Description);
  ASSERT_EQ(Read(view.First()), "Alpha");
  ASSERT_EQ(table_->Delete(), 0);
  EXPECT_EQ(Read(view.Next()), "alpha");
  a_.Description = "Alpha again";
  ASSERT_EQ(table_->Put(), 0);  // acts on the record the view read
  EXPECT_EQ(All(view), (Names{"Alpha again", "bravo", "mike", "zeta"}));
}

TEST_F(Views, OwnPlaceBesideTheTablesReadingAndOtherViews) {
  AddSample();
  ASSERT_EQ(table_->SetKeyOrder(K_PAS_ID), 0);
  ASSERT_EQ(Read(table_->Next()), "zeta");
  rt::View byName(*table_), byCategory(*table_);
  byName.SetOrder(K_Description);
  byCategory.SetOrder(K_Category);
  ASSERT_EQ(Read(byName.First()), "Alpha");
  ASSERT_EQ(Read(byCategory.Last()), "zeta");
  EXPECT_EQ(Read(table_->Next()), "Alpha");  // id 2
  EXPECT_EQ(Read(byName.Next()), "alpha");
  EXPECT_EQ(Read(byCategory.Previous()), "mike");
  EXPECT_EQ(Read(table_->Next()), "mike");  // id 3
  // Counting keeps the buffer, the current record and the place.
  EXPECT_EQ(byName.Count(), 5);
  EXPECT_EQ(a_.Description.Clip(), "mike");
  EXPECT_EQ(table_->CurrentPosition(), byCategory.CurrentPosition());
  EXPECT_EQ(Read(byName.Next()), "bravo");
}

TEST_F(Views, EmptyTableAndClosedTable) {
  rt::View view(*table_);
  for (int key : {0, static_cast<int>(K_Description), static_cast<int>(K_Watch)}) {
    view.SetOrder(key);
    EXPECT_EQ(view.First(), rt::NoRecord);
    EXPECT_EQ(view.Last(), rt::NoRecord);
    EXPECT_EQ(view.Next(), rt::NoRecord);
    EXPECT_EQ(view.Previous(), rt::NoRecord);
    EXPECT_EQ(view.Count(), 0);
    EXPECT_EQ(rt::ErrorCode(), 0);
    EXPECT_EQ(view.CurrentPosition(), "");
  }
  view.SetOrder(K_Description);
  ASSERT_EQ(view.SetFilter("PAS:Watch = 1"), 0);
  ASSERT_EQ(view.SetRange({"a"}, {"z"}), 0);
  EXPECT_EQ(view.First(), rt::NoRecord);
  EXPECT_EQ(view.Count(), 0);

  AddSample();
  ASSERT_EQ(Read(view.First()), "Alpha");
  ASSERT_EQ(table_->Close(), 0);
  EXPECT_EQ(view.Next(), rt::FileNotOpen);
  EXPECT_EQ(view.Count(), 0);
  EXPECT_EQ(rt::ErrorCode(), rt::FileNotOpen);
  EXPECT_EQ(view.CurrentPosition(), "");
  // Opened again: the view keeps its order, range and filter and starts from its first record.
  ASSERT_EQ(table_->Open(rt::ReadOnlyDenyNone), 0);
  EXPECT_EQ(Read(view.Next()), "Alpha");
  EXPECT_EQ(Read(view.Next()), "mike");
}

// ---- The drivers without keys (comma-separated text, raw bytes): their views use the cursor of
// the driver-neutral interface, in file order.

TEST_F(Views, DriversWithoutKeysFilterInFileOrder) {
  ASSERT_TRUE(rt::StartRuntime());
  for (const char* driver : {"BASIC", "DOS"}) {
    SCOPED_TRACE(driver);
    rt::TableDecl decl = AccountDecl(Path(std::string("plain.") + driver));
    decl.driver = driver;
    decl.keys.clear();
    Account a;
    rt::Table t(decl);
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    for (const char* d : {"one", "two", "three", "four", "five"}) {
      AccountLayout().Clear(&a);
      a.Description = d;
      a.Watch = static_cast<std::uint8_t>(std::string(d).size() == 4);
      ASSERT_EQ(t.Add(), 0);
    }
    auto read = [&](int rc) { return rc == 0 ? a.Description.Clip() : "error " + std::to_string(rc); };
    rt::View view(t);
    ASSERT_EQ(view.SetFilter("PAS:Watch = 1"), 0);
    EXPECT_EQ(view.Count(), 2);
    EXPECT_EQ(read(view.First()), "four");
    EXPECT_EQ(read(view.Next()), "five");
    a.Description = "kept";
    EXPECT_EQ(view.Next(), rt::NoRecord);
    EXPECT_EQ(a.Description.Clip(), "kept");
    EXPECT_EQ(t.CurrentPosition(), view.CurrentPosition());  // the table's current record stays
    EXPECT_EQ(read(view.Previous()), "four");
    EXPECT_EQ(read(view.Last()), "five");
    const rt::Position five = view.CurrentPosition();

    // The handle's own reading moves the driver's only place; the view finds its own again.
    ASSERT_EQ(t.SetFileOrder(), 0);
    ASSERT_EQ(read(t.Next()), "one");
    const rt::Position one = t.CurrentPosition();
    EXPECT_EQ(read(view.Previous()), "four");
    ASSERT_EQ(view.SetPosition(five, false), 0);
    EXPECT_EQ(read(view.Previous()), "four");
    ASSERT_EQ(view.Reget(five), 0);
    EXPECT_EQ(view.Reget(one), rt::RecordNotFound);  // not in the view
    EXPECT_EQ(read(view.Previous()), "four");

    ASSERT_EQ(view.SetFilter(""), 0);
    EXPECT_EQ(view.Count(), 5);
    EXPECT_EQ(view.SetOrder(1), rt::BadName);
    EXPECT_EQ(view.SetRange({"a"}), rt::BadName);
    EXPECT_EQ(view.SetPositionFromKey({"a"}), rt::BadName);
  }
}

}  // namespace
