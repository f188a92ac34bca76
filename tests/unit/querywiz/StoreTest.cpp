// The saved-query file through the library's exported operations: its names, reading, listing
// and deleting saved queries, the older layout of the conditions, its seal, and a damaged file.

#include <fstream>
#include <iterator>
#include <tuple>

#include "data/Settings.h"
#include "data/TableObjects.h"
#include "tests/unit/querywiz/QueryFixture.h"

namespace querytest {
namespace {

using StoreTest = QueryTest;

// Binary mode gives the bytes as they lie on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Queries 1 and 3 belong to PASSWORDS and 2 to another class, and query 1 has two of the four
// conditions. The row counts and number lists in the tests below rest on this.
void FillSome() {
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(1, "PASSWORDS", "Banking", "UPPER(PAS:Category) = 'BANK'"),
                                   SavedQuery(2, "OTHER", "Elsewhere", "X:A = 1"),
                                   SavedQuery(3, "PASSWORDS", "all accounts", "PAS:Wait > 0")});
  AddAll<ElementRow>(ElementsDecl(), {Condition(1, 2, 1, "Bank", "AND"), Condition(1, 3, 2, "x"),
                                      Condition(2, 1, 1, "1"), Condition(3, 5, 3, "0")});
}

TEST_F(StoreTest, TheFileLiesInTheCurrentFolderUnlessACallerNamesOne) {
  rt::test::UiDriver ui;
  KQQW_QueriesQueue queries;
  // Filling the list creates the file when there is none yet.
  KQ_FILLQWQUEUE(&queries, "PASSWORDS", nullptr);
  EXPECT_TRUE(std::filesystem::exists("QUERIES.TPS"));
  EXPECT_TRUE(KQQW_FilePath.IsBlank());

  // The caller's variables are remembered and read again whenever the names are built.
  rt::String<100> path("sub");
  rt::String<12> file("MINE.TPS");
  rt::TextRef pathRef(path), fileRef(file);
  KQ_SETQWFILEPATHS(nullptr, &pathRef, nullptr);
  // A path without a closing backslash is given one; "other\" below already has it and stays as it
  // is.
  EXPECT_EQ(KQQW_FilePath.Clip(), "sub\\");
  EXPECT_TRUE(KQQW_FileName.IsBlank());
  KQ_SETQWFILEPATHS(nullptr, nullptr, &fileRef);   // the path given before is kept
  EXPECT_EQ(KQQW_FilePath.Clip(), "sub\\");
  EXPECT_EQ(KQQW_FileName.Clip(), "MINE.TPS");
  // Only the caller's variable changes here. The call with 1 passes no names and picks up the new
  // value from the remembered variable.
  path = "other\\";
  const std::uint8_t later = 1;
  KQ_SETQWFILEPATHS(&later, nullptr, nullptr);
  EXPECT_EQ(KQQW_FilePath.Clip(), "other\\");
#ifdef _WIN32
  // The folder has to exist before the file can be created in it. The check is for Windows only,
  // since elsewhere a backslash is an ordinary character in a file name.
  std::filesystem::create_directory("other");
  KQ_FILLQWQUEUE(&queries, "PASSWORDS", nullptr);
  EXPECT_TRUE(std::filesystem::exists("other/MINE.TPS"));
#endif
  // Forgotten, they change nothing; the exported variables themselves still name the file.
  const std::uint8_t forget = 2;
  // The library holds on to the test's local variables, so it must forget them before this
  // function returns and they are gone.
  KQ_SETQWFILEPATHS(&forget, nullptr, nullptr);
  path = "ignored";
  KQ_SETQWFILEPATHS(&later, nullptr, nullptr);
  EXPECT_EQ(KQQW_FilePath.Clip(), "other\\");
  // The exported variables outlive the test, so they are blanked again. The last call shows that
  // "ignored" does not come back from the forgotten variable.
  KQQW_FilePath = "";
  KQQW_FileName = "";
  KQ_SETQWFILEPATHS(nullptr, nullptr, nullptr);
  EXPECT_TRUE(KQQW_FilePath.IsBlank());
}

TEST_F(StoreTest, GetQueryGivesTheSavedTextOrBlank) {
  rt::test::UiDriver ui;
  FillSome();
  // The variable starts with text in it, and is filled again before the last call, so a blank
  // result shows that the call cleared it.
  rt::String<1024> query("something left");
  rt::TextRef ref(query);
  KQ_GETQUERY(1, &ref);
  EXPECT_EQ(query.Clip(), "UPPER(PAS:Category) = 'BANK'");
  KQ_GETQUERY(9, &ref);
  EXPECT_TRUE(query.IsBlank());
  query = "x";
  KQ_GETQUERY(0, &ref);
  EXPECT_TRUE(query.IsBlank());
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(StoreTest, TheListOfAClassComesAfterItsFixedRows) {
  rt::test::UiDriver ui;
  KQQW_QueriesQueue queries;
  const std::uint8_t custom = 1, none = 0;
  // The class is given in small letters and still finds the queries saved under PASSWORDS.
  KQ_FILLQWQUEUE(&queries, "passwords", nullptr);
  ASSERT_EQ(queries.Records(), 1);
  queries.Get(1);
  EXPECT_EQ(queries->QWQRYDESC.Clip(), "All Records");
  EXPECT_EQ(queries->QWQRYNO, 0);
  EXPECT_EQ(queries->QWQRYSORTKEY.Clip(), "1");

  FillSome();
  KQ_FILLQWQUEUE(&queries, "passwords", &custom);
  std::vector<std::tuple<std::string, int, std::string>> rows;
  for (int i = 1; i <= queries.Records(); ++i) {
    queries.Get(i);
    rows.emplace_back(queries->QWQRYDESC.Clip(), queries->QWQRYNO, queries->QWQRYSORTKEY.Clip());
  }
  // The first character of the sort key keeps the groups in order: 1 and 2 for the fixed rows, 3
  // for saved queries. The description follows in capitals, so "all accounts" comes before
  // "Banking", although a plain comparison would put the capital B first.
  EXPECT_EQ(rows, (std::vector<std::tuple<std::string, int, std::string>>{{"All Records", 0, "1"},
                                                                           {"Custom Query...", 0, "2"},
                                                                           {"all accounts", 3, "3ALL ACCOUNTS"},
                                                                           {"Banking", 1, "3BANKING"}}));
  KQ_FILLQWQUEUE(&queries, "PASSWORDS", &none);
  // All Records and the two saved queries: the list is filled afresh, not added to, and a flag of
  // 0 leaves out the custom row just as an omitted one does.
  EXPECT_EQ(queries.Records(), 3);
}

TEST_F(StoreTest, DeletingAQueryAsksAndRemovesExactlyItsConditions) {
  rt::test::UiDriver ui;
  FillSome();
  // The call returns 0 or 1 here, so 9 would show that no result ever arrived. The thread writes
  // to this variable, so it is read only after the thread has ended.
  std::uint8_t result = 9;
  int t = ui.Start([&] { result = KQ_DELETEQUERY(1, nullptr); });
  auto m = ui.PendingMessage(t);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Confirm Delete");
  ui.Answer(rt::ButtonCancel, t);
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadAll<QueryRow>(QueriesDecl()).size(), 3u);

  t = ui.Start([&] { result = KQ_DELETEQUERY(1, nullptr); });
  ui.Answer(rt::ButtonOk, t);
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(result, 1);
  std::vector<int> left;
  for (const QueryRow& q : ReadAll<QueryRow>(QueriesDecl())) left.push_back(q.QUERYNO);
  EXPECT_EQ(left, (std::vector<int>{2, 3}));
  std::vector<int> conditions;
  for (const ElementRow& e : ReadAll<ElementRow>(ElementsDecl())) conditions.push_back(e.QUERYNO);
  EXPECT_EQ(conditions, (std::vector<int>{2, 3}));

  // A number that names no query: nothing is asked.
  const std::size_t shown = ui.Messages().size();
  t = ui.Start([&] { result = KQ_DELETEQUERY(7, nullptr); });
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ui.Messages().size(), shown);
}

TEST_F(StoreTest, ConditionsInTheOlderLayoutAreConvertedWhenTheyAreFirstUsed) {
  rt::test::UiDriver ui;
  // A file written by an older version: its conditions name their operation in words.
  rt::TableDecl old = ElementsDecl();
  old.label = "OLDFILE";
  old.layout = &OldElementRow::Layout();
  old.version = 0;
  auto oldRow = [](int query, int field, const char* op, const char* value, const char* conj = "") {
    OldElementRow r;
    r.QUERYNO = query;
    r.FIELDPOINTER = field;
    r.CONJUNCTION = conj;
    r.VALUE = value;
    r.OPERATOR = op;
    r.MATCHTYPE = 1;
    return r;
  };
  AddAll<OldElementRow>(old, {oldRow(1, 1, "Is Equal To", "a", "AND"), oldRow(1, 4, "Is Less Than or Equal To", "5"),
                              oldRow(2, 3, "Does NOT Contain", "zz", "OR"), oldRow(2, 1, "is equal to", "b", "AND"),
                              oldRow(2, 2, "Is Not Checked", "0")});
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(1, "PASSWORDS", "one", "x"), SavedQuery(2, "PASSWORDS", "two", "y")});

  // Deleting query 1 reads the conditions: they are converted first, then query 1's go.
  std::uint8_t result = 0;
  int t = ui.Start([&] { result = KQ_DELETEQUERY(1, nullptr); });
  ui.Answer(rt::ButtonOk, t);
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(result, 1);
  const std::vector<ElementRow> converted = ReadAll<ElementRow>(ElementsDecl());
  // Five rows were written and the two of query 1 are deleted, which leaves three.
  ASSERT_EQ(converted.size(), 3u) << "the table holds the new layout";
  std::vector<std::tuple<int, int, int, std::string, std::string, int>> rows;
  for (const ElementRow& e : converted)
    rows.emplace_back(e.QUERYNO, e.FIELDPOINTER, e.OPCODE, e.VALUE.Clip(), e.CONJUNCTION.Clip(), e.MATCHTYPE);
  // The words become numbers: "Does NOT Contain" is 10 and "Is Not Checked" is 12. Capitals count,
  // so "is equal to" in small letters matches no operation and becomes 0. The other values pass
  // over unchanged.
  EXPECT_EQ(rows, (std::vector<std::tuple<int, int, int, std::string, std::string, int>>{
                      {2, 3, 10, "zz", "OR", 1}, {2, 1, 0, "b", "AND", 1}, {2, 2, 12, "0", "", 1}}));
  for (const auto& m : ui.Messages()) EXPECT_NE(m.caption, "Invalid File");
}

TEST_F(StoreTest, TheFileIsSealedWithTheOwnerKeyItWasGiven) {
  rt::test::UiDriver ui;
  const char* secret = "UPPER(PAS:Password) = 'HUNTER2-SECRET'";
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(1, "PASSWORDS", "pw", secret)});
  rt::String<1024> query;
  rt::TextRef ref(query);
  KQ_GETQUERY(1, &ref);
  EXPECT_EQ(query.Clip(), secret);
  // The query can be read through the library, yet its text does not appear in the bytes of the
  // file.
  EXPECT_EQ(ReadFile("QUERIES.TPS").find("HUNTER2"), std::string::npos);
  // Apart from the owner this is the library's own declaration, so BadOwner can only come from the
  // key, and it comes at opening, before a record is read.
  rt::TableDecl unsealed = QueriesDecl();
  unsealed.owner = "";
  QueryRow buffer;
  rt::Table t(unsealed);
  t.SetBuffer(&buffer);
  EXPECT_EQ(t.Open(rt::ReadOnlyDenyNone), rt::BadOwner);
}

TEST_F(StoreTest, TheProgramSealsTheFileWithItsDataFileKey) {
  rt::test::UiDriver ui;
  UseSettingsFile("Orvalis.INI");
  // The key must be built before the list is filled, because that call creates the file and seals
  // it with the key in force.
  BuildFileOwnerKey();
  const std::string key(DataFileOwnerKey.Get().Raw());
  // With a blank key the openings below would prove nothing about the seal.
  ASSERT_FALSE(rt::IsBlank(key));
  KQQW_QueriesQueue queries;
  KQ_FILLQWQUEUE(&queries, "PASSWORDS", nullptr);
  rt::TableDecl decl = QueriesDecl();
  QueryRow buffer;
  // The program's key opens the file, and OwnerKey is refused. Each pass has its own table object,
  // so the first opening is over before the second.
  for (auto [owner, result] : {std::pair<std::string, int>{key, 0}, {OwnerKey, rt::BadOwner}}) {
    decl.owner = owner;
    rt::Table t(decl);
    t.SetBuffer(&buffer);
    EXPECT_EQ(t.Open(rt::ReadOnlyDenyNone), result) << owner;
  }
}

TEST_F(StoreTest, ADamagedFileIsReportedAndTheCallerGoesOn) {
  rt::test::UiDriver ui;
  {
    std::ofstream out("QUERIES.TPS", std::ios::binary);
    // Nothing in these bytes is a table, so opening the file has to fail.
    out << std::string(9000, 'x');
  }
  rt::String<1024> query("before");
  rt::TextRef ref(query);
  int t = ui.Start([&] { KQ_GETQUERY(1, &ref); });
  auto m = ui.PendingMessage(t);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "File Access Error");
  // The message names the file and the table inside it, joined by "\!".
  EXPECT_NE(m->text.find("QUERIES.TPS\\!KQQW_Queries"), std::string::npos) << m->text;
  // The library gives up what it was doing, and says so as the report wizard library does.
  EXPECT_TRUE(m->text.ends_with(".  Press OK to cancel this operation.")) << m->text;
  ui.Answer(rt::ButtonOk, t);
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_TRUE(query.IsBlank());
  // The fixed rows are still listed.
  KQQW_QueriesQueue queries;
  t = ui.Start([&] { KQ_FILLQWQUEUE(&queries, "PASSWORDS", nullptr); });
  // The damaged file is reported again on this call, and the thread waits until the message is
  // answered.
  ui.Answer(rt::ButtonOk, t);
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  // The one row is All Records, since the custom row was not asked for.
  EXPECT_EQ(queries.Records(), 1);
}

}  // namespace
}  // namespace querytest
