// The table objects: defaults of new records, field checks with their messages, referential
// rules, auto-numbers, duplicates, and how a damaged data file is reported.

#include <algorithm>
#include <chrono>
#include <set>

#include "logon/NewThemeCellMap.h"
#include "tests/support/WaitLimit.h"
#include "tests/unit/data/DataFixture.h"

namespace {

using datatest::CloseAll;
using datatest::DataTest;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class TableObjects : public DataTest {};

TEST_F(TableObjects, ANewAccountStartsWithItsDefaults) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  // Priming only fills the buffer and stores nothing. The table is still empty, so the number
  // offered is 1.
  OVPASAccess->PrimeRecord();
  EXPECT_TRUE(PAS->Category == "Personal");
  EXPECT_TRUE(PAS->Description == "Enter your description here");
  EXPECT_TRUE(PAS->Name == "jsmith");
  EXPECT_TRUE(PAS->URL == PlaceholderURL);
  EXPECT_EQ(PAS->LastChange, rt::DayNumber(2026, 3, 14));
  EXPECT_TRUE(PAS->Action == "[name][tab][password][tab]");
  EXPECT_EQ(PAS->Wait, 2);
  EXPECT_EQ(PAS->PAS_ID, 1);
  EXPECT_TRUE(PAS->Password.IsBlank());
  EXPECT_EQ(PAS->Watch, 0);
}

TEST_F(TableObjects, AFailedUserNameQueryKeepsTheLastNameFound) {
  // The order matters: the empty answer can fall back on "alice" only because an earlier query
  // found that name.
  desktop_.SetUserName("alice");
  EXPECT_EQ(GetNetworkUserName(), "alice");
  desktop_.SetUserName("");
  EXPECT_EQ(GetNetworkUserName(), "alice");
  desktop_.SetUserName(std::string(50, 'n'));  // longer than the 40 bytes kept
  EXPECT_EQ(GetNetworkUserName(), std::string(40, 'n'));
}

TEST_F(TableObjects, MasterAndThemeRecordsStartWithTheirDefaults) {
  ASSERT_EQ(OVMASRelations->Open(), 0);
  OVMASAccess->PrimeRecord();
  EXPECT_EQ(MAS->MAS_ID, 1);
  EXPECT_EQ(MAS->GSD_ID, 1);
  EXPECT_EQ(MAS->MonitorInactivity, 1);
  EXPECT_EQ(MAS->InactivityTimeout, 10);
  EXPECT_TRUE(MAS->Custom1 == "Custom");
  EXPECT_TRUE(MAS->Custom2 == "Credit Card");
  EXPECT_TRUE(MAS->Custom3 == "Other");
  EXPECT_EQ(MAS->InstallDate, rt::DayNumber(2026, 3, 14));
  EXPECT_TRUE(MAS->Password.IsBlank());

  OVGSDAccess->PrimeRecord();
  EXPECT_EQ(GSD->Columns, 3);
  EXPECT_EQ(GSD->Rows, 3);
  EXPECT_TRUE(GSD->Basis == "Grid");
  EXPECT_TRUE(GSD->Style == "Actual Size");
  EXPECT_EQ(GSD->GSD_ID, 1);
  std::string map(GSD->Password.Raw());
  // Text fields are padded with blanks, so finding none means that the cell map fills its field to
  // the end and has no blank inside.
  EXPECT_EQ(map.find(' '), std::string::npos);
  EXPECT_EQ(NewThemeCellMap().size(), 128u);
}

TEST_F(TableObjects, AnAccountsCategoryMustExist) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  AddCategories({"Personal", "Banking"});
  struct Case {
    const char* category;
    bool stored;
  };
  // The look-up ignores case and trailing blanks, so "BANKING  " finds Banking. An empty category
  // gets no exemption: it is refused like an unknown one.
  const Case cases[] = {{"Personal", true}, {"personal", true}, {"BANKING  ", true}, {"Missing", false}, {"", false}};
  // Counts the accepted records only, so a refused insert that still left a record behind would
  // show at once; the loop ends with 3.
  std::int64_t stored = 0;
  for (const Case& c : cases) {
    ForgetMessages();
    OVPASAccess->PrimeRecord();
    PAS->Category = c.category;
    int rc = OVPASAccess->Insert();
    if (c.stored) {
      EXPECT_EQ(rc, 0) << c.category;
      EXPECT_TRUE(Messages().empty()) << c.category;
      ++stored;
    } else {
      EXPECT_EQ(rc, rt::FieldCheckFailed) << c.category;
      ASSERT_EQ(Messages().size(), 1u) << c.category;
      EXPECT_EQ(LastMessage(), "Field contents error: The value of Category of account must be found in the OVCAT file.");
      EXPECT_TRUE(PAS->Category == c.category) << "the refused record stays in the buffer";
    }
    EXPECT_EQ(OVPAS.Handle().Records(), stored) << c.category;
  }
  // The look-up puts back the category record that was in the buffer.
  CAT->Category = "Untouched";
  OVPASAccess->PrimeRecord();
  PAS->Category = "Banking";
  // Runs the check of the Category field by itself, without storing. The check reads the category
  // table, whose buffer CAT is shared with everyone else, hence the need to put its contents back.
  EXPECT_EQ(OVPASAccess->ValidateField(2), 0);
  EXPECT_TRUE(CAT->Category == "Untouched");
}

TEST_F(TableObjects, ACategoryCheckThatCannotOpenTheCategoriesRefusesQuietly) {
  ASSERT_EQ(OVCATRelations->Open(), 0);  // both tables exist
  AddCategories({"Personal"});
  OVCATRelations->Close();
  // Unlike the relations object, the access object opens just its own table, so the category check
  // has to open OVCAT itself.
  ASSERT_EQ(OVPASAccess->Open(), 0);     // the accounts alone, as an import opens them
  // Another opener keeps the categories to itself.
  rt::Table holder(OVCAT.CurrentDecl());
  // The holder reads into a buffer of its own, so it never disturbs CAT.
  CategoryRecord r;
  holder.SetBuffer(&r);
  ASSERT_EQ(holder.Open(rt::ReadWriteDenyAll), 0);
  ForgetMessages();
  // An open for work would wait for the holder as long as its lock recovery says.
  OVCATAccess->SetLockRecover(rt::test::NotWaitingSeconds);
  // The clock starts before the insert. If the check used the lock recovery time set above, the
  // insert would outlast the limit tested below.
  const auto started = std::chrono::steady_clock::now();
  OVPASAccess->PrimeRecord();
  PAS->Category = "Personal";
  PAS->Description = "Mail";
  EXPECT_EQ(OVPASAccess->Insert(), rt::FieldCheckFailed);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Field contents error: The value of Category of account must be found in the OVCAT file."});
  EXPECT_TRUE(fatal_.empty()) << "the program goes on";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(rt::test::WaitLimitMs))
      << "a look-up waits for nobody";
  OVCATAccess->SetLockRecover(10);
  EXPECT_FALSE(OVCATAccess->IsOpen());
  // A failed look-up must leave no use counted, or a later Close would not bring the table down to
  // zero and close it.
  EXPECT_EQ(OVCATAccess->UseCount(), 0);
  EXPECT_EQ(OVPAS.Handle().Records(), 0);
  // A category table kept from writers is still read.
  holder.Close();
  ASSERT_EQ(holder.Open(rt::ReadWriteDenyWrite), 0);
  ForgetMessages();
  // Inserts the record refused above, which is still in the buffer; only the holder's mode has
  // changed since.
  EXPECT_EQ(OVPASAccess->Insert(), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(OVPASAccess->UseCount(), 1);
  // The check opened the categories for its look-up and closed them again, while the accounts keep
  // the single use opened by the test.
  EXPECT_EQ(OVCATAccess->UseCount(), 0);
}

TEST_F(TableObjects, PreparingANewRecordKeepsTheRecordLastRead) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  AddCategories({"Personal"});
  for (const char* d : {"first", "second", "third"}) AddAccount("Personal", d);
  PAS->PAS_ID = 1;
  ASSERT_EQ(OVPASAccess->TryFetch(PAS_K_PAS_ID), 0);
  // Keeps the contents of record 1 while the buffer is used for a new record, as a list must when
  // it opens a form.
  const rt::SecretString first = OVPASAccess->SaveBuffer();
  OVPASAccess->PrimeRecord();  // as a list does before it opens a form to add
  // Records 1 to 3 exist, so 4 is next. Finding that number means looking at the highest record,
  // and this must not move the table's position away from record 1.
  EXPECT_EQ(PAS->PAS_ID, 4);
  // A change of the record read before goes to that record, not to the last one.
  OVPASAccess->RestoreBuffer(first);
  PAS->Description = "first, changed";
  // Update writes to the record last read, not to the one with the number in the buffer. Had
  // priming left the position on record 3, "third" would be overwritten here.
  ASSERT_EQ(OVPASRelations->Update(), 0);
  OVPASAccess->PrimeRecord();
  // The buffer now holds a new, unstored record, so only the kept position tells Delete which
  // record to remove.
  ASSERT_EQ(OVPASRelations->Delete(), 0);  // and so does a delete
  std::vector<std::string> left;
  ASSERT_EQ(OVPAS.Handle().SetKeyOrder(PAS_K_PAS_ID), 0);
  while (OVPAS.Handle().Next() == 0) left.push_back(PAS->Description.Clip());
  EXPECT_EQ(left, (std::vector<std::string>{"second", "third"}));
}

TEST_F(TableObjects, AThemeHasOneToNineColumnsAndRows) {
  ASSERT_EQ(OVGSDRelations->Open(), 0);
  ASSERT_EQ(ExGSDRelations->Open(), 0);
  struct Case {
    rt::TableAccess* access;
    int field;
    int value;
    bool passes;
  };
  // Indexed by field number: 3 is the columns and 4 the rows, so the first three places are only
  // fillers.
  const char* names[] = {"", "", "", "Number of columns to divide the image into", "Number of rows to divide the image into"};
  const Case cases[] = {{OVGSDAccess, 3, 0, false}, {OVGSDAccess, 3, 1, true},  {OVGSDAccess, 3, 9, true},
                        {OVGSDAccess, 3, 10, false}, {OVGSDAccess, 4, 0, false}, {OVGSDAccess, 4, 9, true},
                        {OVGSDAccess, 4, 10, false}, {ExGSDAccess, 3, 0, false}, {ExGSDAccess, 4, 1, true},
                        {ExGSDAccess, 4, 10, false}};
  int description = 0;
  for (const Case& c : cases) {
    ForgetMessages();
    c.access->PrimeRecord();
    // The record is filled by field number through its layout, so one loop serves both tables
    // although their record types differ.
    void* record = c.access->File().Buffer();
    const rt::RecordLayout& layout = c.access->File().Layout();
    // A different description for each record, so that a refusal cannot come from a repeated one.
    layout.Set(record, 2, rt::Value("Theme " + std::to_string(++description)));
    // Both fields first get a valid 3, then the one under test gets its value. For field 3 with 10
    // that gives 10 columns and 3 rows, so only the columns can be at fault.
    layout.Set(record, 3, rt::Value(3));  // the export file's records have no defaults
    layout.Set(record, 4, rt::Value(3));
    layout.Set(record, c.field, rt::Value(c.value));
    std::int64_t before = c.access->File().Handle().Records();
    int rc = c.access->Insert();
    std::string what = c.access->File().Label() + " field " + std::to_string(c.field) + " = " + std::to_string(c.value);
    if (c.passes) {
      EXPECT_EQ(rc, 0) << what;
      EXPECT_EQ(c.access->File().Handle().Records(), before + 1) << what;
    } else {
      EXPECT_NE(rc, 0) << what;
      EXPECT_EQ(c.access->File().Handle().Records(), before) << what;
      EXPECT_EQ(LastMessage(), std::string("Range Error: The value of ") + names[c.field] + " must be between 1 and 9.")
          << what;
    }
  }
}

TEST_F(TableObjects, ACategoryWithAccountsIsNotDeletedAndARenameFollowsIntoItsAccounts) {
  ASSERT_EQ(OVCATRelations->Open(), 0);
  AddCategories({"Personal", "Work", "Empty"});
  // Two accounts spell the category differently; both must count as its accounts when it is
  // deleted or renamed.
  AddAccount("Personal", "Mail");
  AddAccount("personal", "Bank");
  AddAccount("Work", "Intranet");

  // A category that still has accounts stays, and says where it is used.
  CAT->Category = "PERSONAL";
  // Delete and Update act on the record last read, so the category is fetched before each of them.
  ASSERT_EQ(OVCATAccess->TryFetch(CAT_K_Category), 0);
  ForgetMessages();
  EXPECT_EQ(OVCATRelations->Delete(), rt::DeleteRestricted);
  EXPECT_EQ(LastMessage(),
            "Referential Integrity Delete Error: This record is referenced from the file Passwords [OVPAS]. This "
            "record cannot be deleted while these references exist.");
  EXPECT_EQ(OVCAT.Handle().Records(), 3);
  EXPECT_EQ(OVPAS.Handle().Records(), 3);

  // One without accounts goes.
  CAT->Category = "Empty";
  ASSERT_EQ(OVCATAccess->TryFetch(CAT_K_Category), 0);
  EXPECT_EQ(OVCATRelations->Delete(), 0);
  EXPECT_EQ(OVCAT.Handle().Records(), 2);

  // Renaming takes the accounts along, both spellings of the old name, and no others.
  CAT->Category = "Personal";
  ASSERT_EQ(OVCATAccess->TryFetch(CAT_K_Category), 0);
  // Only the buffer gets the new name. Update still needs the old one, known from the fetch, to
  // find the accounts that have to follow.
  CAT->Category = "Home";
  ASSERT_EQ(OVCATRelations->Update(), 0);
  // A multiset compares the accounts whatever their order in the file, and still notices one that
  // is missing or read twice.
  std::multiset<std::string> categories;
  ASSERT_EQ(OVPAS.Handle().SetFileOrder(), 0);
  rt::SecretString saved = OVPASAccess->SaveBuffer();
  while (OVPAS.Handle().Next() == 0) categories.insert(PAS->Category.Clip() + "/" + PAS->Description.Clip());
  EXPECT_EQ(categories, (std::multiset<std::string>{"Home/Mail", "Home/Bank", "Work/Intranet"}));
  // The renamed category can now be deleted only once its accounts are gone.
  CAT->Category = "Home";
  ASSERT_EQ(OVCATAccess->TryFetch(CAT_K_Category), 0);
  // The rule follows the new name: Mail and Bank now belong to Home and hold it in place.
  EXPECT_EQ(OVCATRelations->Delete(), rt::DeleteRestricted);
}

TEST_F(TableObjects, TheMastersThemeIsNotDeleted) {
  ASSERT_EQ(OVGSDRelations->Open(), 0);  // opens OVMAS with it
  // Numbers are given in the order of insertion, so Beach becomes 1 and Forest 2.
  for (const char* name : {"Beach", "Forest"}) {
    OVGSDAccess->PrimeRecord();
    GSD->Description = name;
    ASSERT_EQ(OVGSDAccess->Insert(), 0);
  }
  OVMASAccess->PrimeRecord();
  // The master record refers to Forest, so theme 2 must stay while theme 1, which nothing refers
  // to, may go.
  MAS->GSD_ID = 2;
  ASSERT_EQ(OVMASAccess->Insert(), 0);

  GSD->GSD_ID = 2;
  ASSERT_EQ(OVGSDAccess->TryFetch(GSD_K_GSD_ID), 0);
  ForgetMessages();
  EXPECT_EQ(OVGSDRelations->Delete(), rt::DeleteRestricted);
  EXPECT_TRUE(Contains(LastMessage(), "referenced from the file Master information [OVMAS]."));
  EXPECT_EQ(OVGSD.Handle().Records(), 2);

  GSD->GSD_ID = 1;
  ASSERT_EQ(OVGSDAccess->TryFetch(GSD_K_GSD_ID), 0);
  EXPECT_EQ(OVGSDRelations->Delete(), 0);
  EXPECT_EQ(OVGSD.Handle().Records(), 1);
}

TEST_F(TableObjects, ANewRecordTakesTheHighestNumberPlusOne) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  AddCategories({"Personal"});
  EXPECT_EQ(AddAccount("Personal", "first"), 1);
  EXPECT_EQ(AddAccount("Personal", "second"), 2);
  OVPASAccess->PrimeRecord();
  PAS->PAS_ID = 7;
  // Adds through the table handle, past the numbering done by Insert, so the 7 is stored as it
  // stands.
  ASSERT_EQ(OVPAS.Handle().Add(), 0);  // as an older program might have left it
  // The next number is the highest plus one, 7 + 1 = 8. The gap from 3 to 6 is not filled, and the
  // count of records, three so far, plays no part.
  EXPECT_EQ(AddAccount("Personal", "after seven"), 8);
  // A record that comes with a number of its own (an import) still takes the next one.
  OVPASAccess->PrimeRecord();
  PAS->PAS_ID = 2;
  PAS->Description = "imported";
  ASSERT_EQ(OVPASAccess->Insert(), 0);
  // The 2 that was set is replaced by 8 + 1 = 9, so a number that comes with a record can never
  // clash with one already in the file.
  EXPECT_EQ(PAS->PAS_ID, 9);
  // Priming shows the number the next record will get.
  OVPASAccess->PrimeRecord();
  EXPECT_EQ(PAS->PAS_ID, 10);
}

TEST_F(TableObjects, ADuplicateNamesItsKey) {
  ASSERT_EQ(OVMASRelations->Open(), 0);
  ASSERT_EQ(OVCATRelations->Open(), 0);
  struct Case {
    rt::TableAccess* access;
    const char* value;
    const char* key;
  };
  OVMASAccess->PrimeRecord();
  ASSERT_EQ(OVMASAccess->Insert(), 0);
  OVMASAccess->PrimeRecord();
  ForgetMessages();
  // A newly primed master record does not take a next number as an account does: it starts with
  // the same one again, so a second master record is refused.
  EXPECT_EQ(OVMASAccess->Insert(), rt::DuplicateKey);
  EXPECT_EQ(LastMessage(), "Duplicate Key Error: Primary ID");
  EXPECT_EQ(OVMAS.Handle().Records(), 1);

  AddCategories({"Personal"});
  OVCATAccess->PrimeRecord();
  // The category key ignores case, so the capitals make this the same key as "Personal".
  CAT->Category = "PERSONAL";
  ForgetMessages();
  EXPECT_EQ(OVCATAccess->Insert(), rt::DuplicateKey);
  EXPECT_EQ(LastMessage(), "Duplicate Key Error: Category");
  EXPECT_TRUE(CAT->Category == "PERSONAL") << "the refused record stays in the buffer";
  ForgetMessages();
  // TryInsert returns the same code but shows no message; reporting is then up to the caller.
  EXPECT_EQ(OVCATAccess->TryInsert(), rt::DuplicateKey);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TableObjects, AGarbageDataFileEndsTheProgramNamingTheAccounts) {
  // The file exists but has no valid contents, so this is not the case of a missing table, which
  // an open would create.
  WriteAll("Orvalis.TPS", std::string(20000, 'x'));
  EXPECT_NE(OVPASRelations->Open(), 0);
  ASSERT_EQ(fatal_.size(), 1u);
  auto shown = Messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(Contains(shown.front(), "File Access Error: File (Passwords [OVPAS]) could not be opened.  Error: "))
      << shown.front();
  EXPECT_TRUE(Contains(shown.front(), "Press OK to end this application"));
  // A file that cannot be read must not be replaced by a new, empty one, as it may be all that is
  // left of the data.
  EXPECT_EQ(ReadAll("Orvalis.TPS"), std::string(20000, 'x')) << "the damaged file is left as it was";
}

TEST_F(TableObjects, AnAccountsTextIsNotInTheDataFilesBytes) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  AddCategories({"Personal"});
  OVPASAccess->PrimeRecord();
  PAS->Password = "Tr0ub4dor-and-3-correct-horses";
  PAS->Notes = "my safe combination is 31-17-42";
  ASSERT_EQ(OVPASAccess->Insert(), 0);
  // Closes the tables first, so that the bytes read next are those of the finished file.
  CloseAll();
  std::string bytes = ReadAll("Orvalis.TPS");
  ASSERT_FALSE(bytes.empty());
  // Looks for one word of each text, which would turn up even if the rest of the record were
  // stored in another form. The category name shows that fields other than the password are
  // covered too.
  EXPECT_EQ(bytes.find("Tr0ub4dor"), std::string::npos);
  EXPECT_EQ(bytes.find("combination"), std::string::npos);
  EXPECT_EQ(bytes.find("Personal"), std::string::npos);
}

TEST_F(TableObjects, AnAdministratorsClearOwnerKeyTakesThePlaceOfTheInstallationsOwn) {
  // Taken before the settings file is rewritten, as the value to which a blank setting must lead
  // back.
  const std::string own(DataFileOwnerKey.Get().Raw());
  struct Case {
    const char* setting;
    std::string key;  // "": the installation's own
  } cases[] = {
      {"   ", ""},  // blank counts as none: a blank key would leave the files unencrypted
      {"short", "short" + std::string(35, ' ')},
      {"0123456789012345678901234567890123456789EXTRA", "0123456789012345678901234567890123456789"},
  };
  // WriteAll replaces the whole settings file, so the protected key is written back each time;
  // without it the blank setting would have no installation key to return to.
  const std::string protectedKey = ProtectedOwnerKeyText();
  for (const Case& c : cases) {
    WriteAll("Orvalis.INI", "[Installation]\nProtectedOwnerKey=" + protectedKey + "\nDataFileOwnerKey=" + c.setting + "\n");
    BuildFileOwnerKey();
    EXPECT_EQ(std::string(DataFileOwnerKey.Get().Raw()), c.key.empty() ? own : c.key) << c.setting;
  }
  // The word list has a password of its own, which a change of owner key leaves alone.
  EXPECT_EQ(WordListPassword(), DefaultWordListPassword);
}

TEST_F(TableObjects, TablesOpenWithTheirRelatedTablesAndCloseWithThem) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  EXPECT_EQ(OVPASAccess->UseCount(), 1);
  EXPECT_EQ(OVCATAccess->UseCount(), 1);
  ASSERT_EQ(OVCATRelations->Open(), 0);
  // Either relations object opens both tables, so the second open raises both counts to 2. The
  // tables close only when each open has been matched by a close.
  EXPECT_EQ(OVPASAccess->UseCount(), 2);
  EXPECT_EQ(OVCATAccess->UseCount(), 2);
  OVCATRelations->Close();
  OVPASRelations->Close();
  EXPECT_EQ(OVPASAccess->UseCount(), 0);
  EXPECT_FALSE(OVPASAccess->IsOpen());
  EXPECT_FALSE(OVCATAccess->IsOpen());
}

TEST_F(TableObjects, KillTablesClearsEveryReference) {
  KillTables();
  EXPECT_EQ(OVPASAccess, nullptr);
  EXPECT_EQ(OVPASRelations, nullptr);
  EXPECT_EQ(TagFilePos_Access, nullptr);
  EXPECT_EQ(TagFilePos_Relations, nullptr);
  UseNewThemeCellMap(&NewThemeCellMap);
  // The tables are made a second time in the same process, so InitTables must work after
  // KillTables, and the new access objects must be bound to the same global table objects.
  InitTables();
  EXPECT_NE(OVCATRelations, nullptr);
  EXPECT_EQ(&OVCATAccess->File(), &OVCAT);
}

}  // namespace

namespace {

// The tag tables: a tag set's tags follow a change of its user or table number and go with it.
TEST_F(TableObjects, ATagSetsTagsFollowItAndGoWithIt) {
  ASSERT_EQ(TagSet_Relations->Open(), 0);  // and both tag lists with it
  // ASSERT_EQ returns from the function it stands in, so these helpers return nothing, and a
  // failure inside one ends only the helper, not the test.
  auto addSet = [](int tbl, int usr) {
    TagSet_Access->PrimeRecord();
    TS_->TBL = static_cast<std::int16_t>(tbl);
    TS_->USR = usr;
    ASSERT_EQ(TagSet_Access->Insert(), 0);
  };
  // Both tag tables get the same owners and counts, so one expected result serves for both. The
  // running number keeps the tags of a set apart.
  auto addTags = [](int tbl, int usr, int count) {
    for (int i = 1; i <= count; ++i) {
      TagFile_Access->PrimeRecord();
      TF_->USR = usr;
      TF_->TBL = static_cast<std::int16_t>(tbl);
      TF_->PTR = i;
      ASSERT_EQ(TagFile_Access->Insert(), 0);
      TagFilePos_Access->PrimeRecord();
      TP_->USR = usr;
      TP_->TBL = static_cast<std::int16_t>(tbl);
      TP_->POS = "pos" + std::to_string(i);
      ASSERT_EQ(TagFilePos_Access->Insert(), 0);
    }
  };
  addSet(1, 10);
  addSet(2, 10);
  addTags(1, 10, 3);
  addTags(2, 10, 2);
  // Lists the owner of each tag as user/table, so "11/1" is user 11, table 1. Fields 1 and 2 are
  // read through the layout because the two tag tables have different record types.
  auto owners = [](rt::TableFile& tags) {
    std::multiset<std::string> out;
    rt::Table& t = tags.Handle();
    // Puts the reading back to the start of the file, so each call counts all the tags anew.
    t.SetFileOrder();
    while (t.Next() == 0)
      out.insert(tags.Layout().Get(tags.Buffer(), 1).ToText() + "/" + tags.Layout().Get(tags.Buffer(), 2).ToText());
    return out;
  };

  // Only TBL is set, as USR still holds 10 from the last addSet.
  TS_->TBL = 1;
  ASSERT_EQ(TagSet_Access->TryFetch(TS__TblKey), 0);
  TS_->USR = 11;
  // The three tags of set 10/1 must move to 11/1 in both tables. Those of 10/2 share the old user
  // number but not the table number, so they must stay.
  ASSERT_EQ(TagSet_Relations->Update(), 0);
  EXPECT_EQ(owners(TagFile_), (std::multiset<std::string>{"11/1", "11/1", "11/1", "10/2", "10/2"}));
  EXPECT_EQ(owners(TagFilePos_), (std::multiset<std::string>{"11/1", "11/1", "11/1", "10/2", "10/2"}));

  ASSERT_EQ(TagSet_Access->TryFetch(TS__TblKey), 0);
  // Unlike a category with accounts, a tag set that has tags is not kept from deletion: its tags
  // are deleted with it.
  ASSERT_EQ(TagSet_Relations->Delete(), 0);
  EXPECT_EQ(owners(TagFile_), (std::multiset<std::string>{"10/2", "10/2"}));
  EXPECT_EQ(owners(TagFilePos_), (std::multiset<std::string>{"10/2", "10/2"}));
  EXPECT_EQ(TagSet_.Handle().Records(), 1);
}

}  // namespace
