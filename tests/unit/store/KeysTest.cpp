// Keys: case-insensitive uniqueness, blank exclusion, auto-numbering, ranges and positions.
#include <gtest/gtest.h>

#include "platform/core/Text.h"
#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

class Keys : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    accounts_ = std::make_unique<rt::Table>(AccountDecl(Path("Orvalis") + "\\!Passwords"));
    accounts_->SetBuffer(&a_);
    ASSERT_EQ(accounts_->Open(), 0);
  }
  int AddAccount(const char* description, int watch = 0, int lastChange = 0, int id = 0) {
    AccountLayout().Clear(&a_);
    a_.PAS_ID = id;
    a_.Description = description;
    a_.Watch = static_cast<std::uint8_t>(watch);
    a_.LastChange = lastChange;
    return accounts_->Add();
  }
  std::vector<std::string> Read(int key) {
    std::vector<std::string> out;
    accounts_->SetKeyOrder(key);
    while (accounts_->Next() == 0) out.push_back(a_.Description.Clip());
    return out;
  }

  Account a_;
  std::unique_ptr<rt::Table> accounts_;
};

TEST_F(Keys, UniqueKeysIgnoreCaseAndTrailingBlanks) {
  Category c;
  rt::Table cats(CategoryDecl(Path("Orvalis") + "\\!Category"));
  cats.SetBuffer(&c);
  ASSERT_EQ(cats.Open(), 0);
  c.Name = "Banking";
  ASSERT_EQ(cats.Add(), 0);
  for (const char* twin : {"BANKING", "banking  ", "Banking"}) {
    c.Name = twin;
    EXPECT_EQ(cats.Add(), rt::DuplicateKey) << twin;
  }
  // Latin-1 letters fold too.
  c.Name = "\xC3\xA9t\xC3\xA9";  // été
  ASSERT_EQ(cats.Add(), 0);
  c.Name = "\xC3\x89T\xC3\x89";  // ÉTÉ
  EXPECT_EQ(cats.Add(), rt::DuplicateKey);
  EXPECT_EQ(cats.Records(), 2);

  // A put that collides with another record is refused; one that keeps its own value is not.
  c.Name = "Personal";
  ASSERT_EQ(cats.Add(), 0);
  c.Name = "banking";
  EXPECT_EQ(cats.Put(), rt::DuplicateKey);
  c.Name = "PERSONAL";
  EXPECT_EQ(cats.Put(), 0);
  c.Name = "personal";
  ASSERT_EQ(cats.Get(1), 0);
  EXPECT_EQ(c.Name.Clip(), "PERSONAL");
}

TEST_F(Keys, BlankRecordsStayOutOfExcludingKeys) {
  ASSERT_EQ(AddAccount("watched", 1, 100), 0);
  ASSERT_EQ(AddAccount("plain", 0, 0), 0);
  ASSERT_EQ(AddAccount("", 0, 50), 0);
  EXPECT_EQ(Read(K_Watch), (std::vector<std::string>{"watched"}));
  EXPECT_EQ(Read(K_LastChangeDate), (std::vector<std::string>{"", "watched"}));
  EXPECT_EQ(Read(K_Description).size(), 3u);  // this key keeps blanks

  // Setting the watch flag adds the account to the key; clearing it takes it out.
  a_.Description = "plain";
  ASSERT_EQ(accounts_->Get(K_Description), 0);
  a_.Watch = 1;
  ASSERT_EQ(accounts_->Put(), 0);
  EXPECT_EQ(Read(K_Watch), (std::vector<std::string>{"watched", "plain"}));
  a_.Description = "watched";
  ASSERT_EQ(accounts_->Get(K_Description), 0);
  a_.Watch = 0;
  ASSERT_EQ(accounts_->Put(), 0);
  EXPECT_EQ(Read(K_Watch), (std::vector<std::string>{"plain"}));

  // A blank theme description stores, twice, without clashing in a unique excluding key.
  Category c;
  rt::Table cats(CategoryDecl(Path("Orvalis") + "\\!Category"));
  cats.SetBuffer(&c);
  ASSERT_EQ(cats.Open(), 0);
  c.Name = "";
  EXPECT_EQ(cats.Add(), 0);
  EXPECT_EQ(cats.Add(), 0);
  std::vector<std::string> names;
  cats.SetKeyOrder(1);
  while (cats.Next() == 0) names.push_back(c.Name.Clip());
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(cats.Records(), 2);
}

TEST_F(Keys, AutoNumberingGivesHighestPlusOne) {
  ASSERT_EQ(AddAccount("first"), 0);
  EXPECT_EQ(a_.PAS_ID, 1);
  ASSERT_EQ(AddAccount("second"), 0);
  ASSERT_EQ(AddAccount("seventh", 0, 0, 7), 0);  // a given number is kept
  EXPECT_EQ(a_.PAS_ID, 7);
  ASSERT_EQ(AddAccount("next"), 0);
  EXPECT_EQ(a_.PAS_ID, 8);
  EXPECT_EQ(AddAccount("clash", 0, 0, 2), rt::DuplicateKey);
  // Deleting the highest lets its number come back, as the highest stored value decides.
  a_.PAS_ID = 8;
  ASSERT_EQ(accounts_->Get(K_PAS_ID), 0);
  ASSERT_EQ(accounts_->Delete(), 0);
  ASSERT_EQ(AddAccount("again"), 0);
  EXPECT_EQ(a_.PAS_ID, 8);
}

// Auto-numbering a key's last component after other components: the highest value among the
// records with the same other components, whatever the number's type and sign.
TEST_F(Keys, AutoNumberingWithinTheOtherComponents) {
  struct Line {
    rt::String<10> Group;
    rt::Short Seq;
    rt::Real Amount;
  };
  static const rt::RecordLayout layout(
      "LIN", {RT_FIELD(Line, Group), RT_FIELD(Line, Seq), RT_FIELD(Line, Amount)}, sizeof(Line));
  rt::TableDecl d;
  d.name = Path("lines");
  d.layout = &layout;
  d.keys = {{"K_Seq", {1, 2}, rt::KeyUnique | rt::KeyAutoNumber, "Seq"},
            {"K_Amount", {1, 3}, rt::KeyAutoNumber, "Amount"}};
  Line l;
  rt::Table t(d);
  t.SetBuffer(&l);
  ASSERT_EQ(t.Open(), 0);
  auto add = [&](const char* group, int seq, double amount) {
    layout.Clear(&l);
    l.Group = group;
    l.Seq = static_cast<std::int16_t>(seq);
    l.Amount = amount;
    EXPECT_EQ(t.Add(), 0);
    return std::pair<int, double>(l.Seq, l.Amount);
  };
  EXPECT_EQ(add("a", -7, -2.5), (std::pair<int, double>(-7, -2.5)));
  EXPECT_EQ(add("a", 0, 0), (std::pair<int, double>(-6, -1)));   // after -7 and -2.5
  EXPECT_EQ(add("b", 0, 0), (std::pair<int, double>(1, 1)));     // "b" has none yet
  EXPECT_EQ(add("a", 300, 41.9), (std::pair<int, double>(300, 41.9)));
  EXPECT_EQ(add("A", 0, 0), (std::pair<int, double>(301, 42)));  // keys ignore case
  EXPECT_EQ(add("b", 0, 0), (std::pair<int, double>(2, 2)));
}

TEST_F(Keys, StartValuesPositionsAndReget) {
  for (const char* d : {"delta", "alpha", "charlie", "bravo", "echo"}) ASSERT_EQ(AddAccount(d), 0);
  // From a key value: Next gives the first >= it, Previous the last <= it.
  struct Case {
    const char* from;
    bool forward;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"c", true, {"charlie", "delta", "echo"}},
      {"CHARLIE", true, {"charlie", "delta", "echo"}},
      {"charlie", false, {"charlie", "bravo", "alpha"}},
      {"c", false, {"bravo", "alpha"}},
      {"zulu", true, {}},
  };
  for (const auto& c : cases) {
    AccountLayout().Clear(&a_);
    a_.Description = c.from;
    ASSERT_EQ(accounts_->SetKeyOrderFrom(K_Description), 0);
    std::vector<std::string> got;
    while ((c.forward ? accounts_->Next() : accounts_->Previous()) == 0) got.push_back(a_.Description.Clip());
    EXPECT_EQ(got, c.want) << c.from << (c.forward ? " forward" : " backward");
  }

  // Positions: remember one, read elsewhere, come back; and start a scan there.
  a_.Description = "charlie";
  ASSERT_EQ(accounts_->Get(K_Description), 0);
  rt::Position p = accounts_->CurrentPosition();
  ASSERT_FALSE(p.empty());
  a_.Description = "echo";
  ASSERT_EQ(accounts_->Get(K_Description), 0);
  ASSERT_EQ(accounts_->Reget(p), 0);
  EXPECT_EQ(a_.Description.Clip(), "charlie");
  ASSERT_EQ(accounts_->SetPosition(K_Description, p), 0);
  ASSERT_EQ(accounts_->Next(), 0);
  EXPECT_EQ(a_.Description.Clip(), "charlie");
  ASSERT_EQ(accounts_->Next(), 0);
  EXPECT_EQ(a_.Description.Clip(), "delta");
  ASSERT_EQ(accounts_->SetPosition(0, p), 0);  // file order
  ASSERT_EQ(accounts_->Next(), 0);
  EXPECT_EQ(a_.Description.Clip(), "charlie");
  ASSERT_EQ(accounts_->Next(), 0);
  EXPECT_EQ(a_.Description.Clip(), "bravo");

  // Deleting while scanning goes on with the next record; a deleted record's position is gone.
  ASSERT_EQ(accounts_->SetKeyOrder(K_Description), 0);
  ASSERT_EQ(accounts_->Next(), 0);   // alpha
  ASSERT_EQ(accounts_->Next(), 0);   // bravo
  ASSERT_EQ(accounts_->Delete(), 0);
  ASSERT_EQ(accounts_->Next(), 0);
  EXPECT_EQ(a_.Description.Clip(), "charlie");
  ASSERT_EQ(accounts_->Delete(), 0);
  EXPECT_EQ(accounts_->Reget(p), rt::RecordNotFound);
  EXPECT_EQ(accounts_->Reget("garbage"), rt::BadName);
  EXPECT_EQ(accounts_->Put(), rt::NoRecord);
}

TEST_F(Keys, ManyRecordsKeepEveryKeyInOrder) {
  // Enough records for several levels of pages, added in an order unlike the key order.
  const int n = 3000;
  ASSERT_EQ(rt::BeginTransaction({accounts_.get()}, 1), 0);
  for (int i = 0; i < n; ++i) {
    AccountLayout().Clear(&a_);
    a_.Description = "d" + std::to_string((i * 7919) % n + 100000);
    a_.Category = (i % 3 == 0) ? "Work" : "home";
    a_.Notes = std::string(static_cast<std::size_t>(i % 4000), 'x');
    ASSERT_EQ(accounts_->Add(), 0);
  }
  ASSERT_EQ(rt::CommitTransaction(), 0);
  // Remove every third, then check both keys.
  ASSERT_EQ(rt::BeginTransaction({accounts_.get()}, 1), 0);
  accounts_->SetFileOrder();
  int k = 0;
  while (accounts_->Next() == 0)
    if (k++ % 3 == 0) {
      ASSERT_EQ(accounts_->Delete(), 0);
    }
  ASSERT_EQ(rt::CommitTransaction(), 0);
  auto byDescription = Read(K_Description);
  EXPECT_EQ(byDescription.size(), static_cast<std::size_t>(n - (n + 2) / 3));
  EXPECT_TRUE(std::is_sorted(byDescription.begin(), byDescription.end()));
  std::string last;
  int count = 0;
  accounts_->SetKeyOrder(K_Category);
  while (accounts_->Next() == 0) {
    std::string key = rt::Upper(a_.Category.Clip()) + "|" + a_.Description.Clip();
    EXPECT_LE(last, key);
    last = key;
    EXPECT_EQ(a_.Notes.Clip().size(), static_cast<std::size_t>((a_.PAS_ID - 1) % 4000));
    ++count;
  }
  EXPECT_EQ(count, static_cast<int>(byDescription.size()));
}

}  // namespace
