// Files written by earlier builds of the store still open, read and take new commits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/core/Text.h"
#include "platform/os/File.h"
#include "platform/store/indexed/IndexedDriver.h"
#include "tests/unit/store/StoreFixture.h"
#include "tests/unit/store/UpgradeFixture.h"

using namespace storetest;

namespace {

struct Record {
  rt::Long Id;
  rt::String<30> Name;
  rt::Date When;
  rt::String<200> Notes;
};

const rt::RecordLayout& RecordsLayout() {
  static const rt::RecordLayout layout(
      "REC", {RT_FIELD(Record, Id), RT_FIELD(Record, Name), RT_FIELD(Record, When), RT_FIELD(Record, Notes)},
      sizeof(Record));
  return layout;
}

rt::TableDecl Decl(const std::string& path) {
  rt::TableDecl d;
  d.name = path + "\\!Data";
  d.layout = &RecordsLayout();
  d.version = 1;
  d.blobs = 1;
  d.keys = {{"K_Id", {1}, rt::KeyUnique | rt::KeyAutoNumber, "Id"}, {"K_Name", {2, 3}, rt::KeyExcludesBlank, "Name"}};
  return d;
}

class Formats : public StoreTest {
 protected:
  // A copy of a file of tests/unit/store/data in the test's folder; empty when the sources are
  // out of reach (the test command sets ORVALIS_SOURCE_DIR).
  std::string Fixture(const std::string& name) {
    const char* sources = std::getenv("ORVALIS_SOURCE_DIR");
    if (!sources) return "";
    std::filesystem::path from = std::filesystem::path(sources) / "tests/unit/store/data" / name;
    std::error_code ec;
    if (!std::filesystem::exists(from, ec)) return "";
    std::string to = Path(name);
    std::filesystem::copy_file(from, to, ec);
    return ec ? "" : to;
  }
};

// Five records (names "name 0" to "name 4", dates 80000 to 80004, BLOBs of 0 to 40 bytes), each
// added by its own commit, with the free list and the list of written pages on pages of their own.
TEST_F(Formats, FileWithSeparateRunListsOpensAndTakesCommits) {
  const std::string file = Fixture("TwoRunLists.TPS");
  if (file.empty()) GTEST_SKIP() << "tests/unit/store/data is out of reach";
  Record r;
  auto names = [&](rt::Table& t) {
    std::vector<std::string> out;
    t.SetKeyOrder(2);
    while (t.Next() == 0) out.push_back(r.Name.Clip() + "/" + std::to_string(t.BlobSize(1)));
    return out;
  };
  {
    rt::Table t(Decl(file));
    t.SetBuffer(&r);
    ASSERT_EQ(t.Open(), 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"name 0/0", "name 1/10", "name 2/20", "name 3/30", "name 4/40"}));
    RecordsLayout().Clear(&r);
    r.Name = "name 5";
    ASSERT_EQ(t.SetBlobSize(1, 50), 0);
    ASSERT_EQ(t.Add(), 0);
    EXPECT_EQ(r.Id, 6);
    r.Name = "name 0";
    r.When = 80000;  // the key's second component
    ASSERT_EQ(t.Get(2), 0);
    ASSERT_EQ(t.Delete(), 0);
  }
  rt::Table again(Decl(file));
  again.SetBuffer(&r);
  ASSERT_EQ(again.Open(rt::ReadOnlyDenyNone), 0);
  EXPECT_EQ(names(again), (std::vector<std::string>{"name 1/10", "name 2/20", "name 3/30", "name 4/40", "name 5/50"}));
}

// A journal whose records hold every page whole, left beside its file by a writer that never let
// the file go: "name 0" is in the file, "name 1" to "name 3" only in the journal's three records.
// The first opener writes them into the file; the file then takes commits, and the journal goes
// with the last handle.
TEST_F(Formats, JournalOfWholePagesIsWrittenIntoItsFile) {
  const std::string file = Fixture("WholePages.TPS");
  const std::string journal = Fixture("WholePages.TPS-journal");
  if (file.empty() || journal.empty()) GTEST_SKIP() << "tests/unit/store/data is out of reach";
  ASSERT_EQ(journal, rt::os::FullPath(file) + "-journal");
  Record r;
  auto names = [&](rt::Table& t) {
    std::vector<std::string> out;
    t.SetKeyOrder(2);
    while (t.Next() == 0) out.push_back(r.Name.Clip() + " " + std::to_string(r.Id));
    return out;
  };
  {
    rt::Table t(Decl(file));
    t.SetBuffer(&r);
    ASSERT_EQ(t.Open(), 0);
    EXPECT_FALSE(t.LostLatestCommit());
    EXPECT_EQ(names(t), (std::vector<std::string>{"name 0 1", "name 1 2", "name 2 3", "name 3 4"}));
    RecordsLayout().Clear(&r);
    r.Name = "name 4";
    ASSERT_EQ(t.Add(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(journal));
  rt::store::FileUsage usage;
  ASSERT_EQ(rt::store::ExamineFile(file, "", usage), 0);
  EXPECT_EQ(usage.lost + usage.doubled, 0u);
  rt::Table again(Decl(file));
  again.SetBuffer(&r);
  ASSERT_EQ(again.Open(rt::ReadOnlyDenyNone), 0);
  EXPECT_EQ(names(again), (std::vector<std::string>{"name 0 1", "name 1 2", "name 2 3", "name 3 4", "name 4 5"}));
}

// A file written before keys were stored without their trailing blanks: read-only opens read it
// as it is, in every key order as before; the first open that may write upgrades it in place, in
// one commit, and it reads the same afterwards and takes new records.
TEST_F(Formats, PaddedKeysReadAsBeforeAndAreUpgradedInPlace) {
  const std::string file = Fixture("Padded.TPS");
  if (file.empty()) GTEST_SKIP() << "tests/unit/store/data is out of reach";
  const std::string image = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  std::map<int, Account> kept = PaddedKept();
  auto check = [&](rt::Table& t, const std::string& when) { CheckPaddedAccounts(t, kept, when); };
  {
    rt::Table t(AccountDecl(file + "\\!Passwords", PaddedOwner));
    ASSERT_EQ(t.Open(rt::ReadOnlyDenyNone), 0);
    check(t, "read only");
  }
  {
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), image) << "a read-only open changed the file";
    rt::store::FileUsage usage;
    ASSERT_EQ(rt::store::ExamineFile(file, PaddedOwner, usage), 0);
    EXPECT_EQ(usage.paddedTables, (std::vector<std::string>{"Category", "Passwords"}));
    EXPECT_EQ(usage.doubled, 0u);
  }
  {
    rt::Table t(AccountDecl(file + "\\!Passwords", PaddedOwner));
    ASSERT_EQ(t.Open(), 0);
    check(t, "upgraded");
  }
  // Both tables of the file were upgraded (the category table when it was opened: the accounts'
  // open upgrades only its own table), and no page was lost or used twice on the way.
  {
    rt::Table cats(CategoryDecl(file + "\\!Category", PaddedOwner));
    Category c;
    cats.SetBuffer(&c);
    ASSERT_EQ(cats.Open(), 0);
    EXPECT_EQ(cats.Records(), 3);
  }
  rt::store::FileUsage usage;
  ASSERT_EQ(rt::store::ExamineFile(file, PaddedOwner, usage), 0);
  EXPECT_TRUE(usage.paddedTables.empty());
  EXPECT_EQ(usage.doubled, 0u);
  EXPECT_EQ(usage.lost, 0u);
  {
    rt::Table t(AccountDecl(file + "\\!Passwords", PaddedOwner));
    Account a;
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    PaddedAccount(200, a);
    ASSERT_EQ(t.Add(), 0);
    EXPECT_EQ(a.PAS_ID, PaddedAccounts + 1);
    kept[a.PAS_ID] = a;
    a = kept[2];
    ASSERT_EQ(t.Get(K_PAS_ID), 0);
    ASSERT_EQ(t.Delete(), 0);
    kept.erase(2);
    check(t, "written after the upgrade");
  }
}

}  // namespace
