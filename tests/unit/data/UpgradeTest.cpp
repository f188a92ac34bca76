// Opening through the upgrade kit: a table stored by an older layout is converted with its data
// kept; a newer one, or one the kit does not know, is refused and left as it was; a conversion
// cut short between its steps is finished by the next open.

#include "tests/unit/data/DataFixture.h"

namespace {

using datatest::CloseAll;
using datatest::DataTest;

// The accounts as an older program stored them: fewer, narrower fields, one since dropped.
struct OldAccount {
  rt::Long PAS_ID;
  rt::String<30> Category;
  rt::String<40> Description;
  rt::String<64> Password;
  rt::String<10> Retired;
};

const rt::RecordLayout& OldAccountLayout() {
  // Static because OldAccounts hands out its address; a local layout would be gone before a table
  // is opened with it.
  static const rt::RecordLayout layout(
      "PAS",
      {RT_FIELD(OldAccount, PAS_ID), RT_FIELD(OldAccount, Category), RT_FIELD(OldAccount, Description),
       RT_FIELD(OldAccount, Password), RT_FIELD(OldAccount, Retired)},
      sizeof(OldAccount));
  return layout;
}

// The version is a parameter so that one old layout can stand for a table older than the program's
// version 2 (1) or newer (3).
rt::TableDecl OldAccounts(const std::string& name, int version) {
  rt::TableDecl d;
  d.label = "OVPAS";
  d.name = name;
  d.owner = std::string(DataFileOwnerKey.Get().Raw());
  d.layout = &OldAccountLayout();
  d.version = version;
  d.keys = {{"K_PAS_ID", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank | rt::KeyAutoNumber, "System ID"}};
  d.create = true;
  return d;
}

// A failed ASSERT here leaves this helper but not the calling test, which then goes on with fewer
// rows than it expects.
void WriteOldAccounts(const std::string& name, int version) {
  rt::Table old(OldAccounts(name, version));
  OldAccount a;
  old.SetBuffer(&a);
  ASSERT_EQ(old.Open(rt::ReadWriteDenyNone), 0);
  const char* rows[][3] = {{"Personal", "Mail", "hunter2"}, {"Work", "Intranet", "s3cret"}, {"Personal", "Bank", "1234"}};
  for (auto& row : rows) {
    // Clearing the whole record also clears PAS_ID, so the auto-number key numbers the rows 1, 2
    // and 3.
    a = OldAccount();
    a.Category = row[0];
    a.Description = row[1];
    a.Password = row[2];
    // Filled so that the conversion meets real data in the field that has no place in the new
    // record.
    a.Retired = "gone";
    ASSERT_EQ(old.Add(), 0);
  }
}

// The accounts as the program reads them now, by identifier.
std::vector<std::string> ReadAccounts() {
  std::vector<std::string> out;
  rt::Table& t = OVPAS.Handle();
  // Needs OVPAS open. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  EXPECT_EQ(t.SetKeyOrder(PAS_K_PAS_ID), 0);
  while (t.Next() == 0)
    out.push_back(std::to_string(PAS->PAS_ID) + " " + PAS->Category.Clip() + "/" + PAS->Description.Clip() + "/" +
                  PAS->Password.Clip() + "/" + PAS->Notes.Clip() + "/" + std::to_string(PAS->Wait));
  return out;
}

class Upgrade : public DataTest {};

TEST_F(Upgrade, AnOlderLayoutIsConvertedWithItsDataKept) {
  WriteOldAccounts("Orvalis\\!Passwords", 1);
  ASSERT_EQ(OVPASRelations->Open(), 0);
  EXPECT_TRUE(Messages().empty()) << LastMessage();
  // The old layout had no Notes or Wait, so they come out blank and 0: hence the "//0" at the end.
  EXPECT_EQ(ReadAccounts(), (std::vector<std::string>{"1 Personal/Mail/hunter2//0", "2 Work/Intranet/s3cret//0",
                                                      "3 Personal/Bank/1234//0"}));
  // The converted table is the declared one: it takes new records and numbers them on.
  CAT->Category = "Personal";
  ASSERT_EQ(OVCATAccess->Insert(), 0);
  // 4 follows the highest converted identifier, 3, so the old numbers were kept and the numbering
  // goes on from them.
  EXPECT_EQ(AddAccount("Personal", "New"), 4);
  CloseAll();
  // A separate table with its own buffer reads what is stored, without the relations that did the
  // conversion; 3 converted records and 1 added make 4.
  rt::Table stored(OVPAS.CurrentDecl());
  PasswordRecord buffer;
  stored.SetBuffer(&buffer);
  ASSERT_EQ(stored.Open(rt::ReadOnly), 0);
  EXPECT_EQ(stored.StoredVersion(), 2);
  EXPECT_EQ(stored.Records(), 4);
}

TEST_F(Upgrade, ABlobTravelsWithItsRecord) {
  struct OldStore {
    rt::Byte ID;
    rt::String<128> Password;
  };
  static const rt::RecordLayout layout("EF", {RT_FIELD(OldStore, ID), RT_FIELD(OldStore, Password)}, sizeof(OldStore));
  // Starts from today's declaration and replaces just what differed then, so the rest, such as the
  // owner, matches what OVEF will open.
  rt::TableDecl d = OVEF.CurrentDecl();
  d.name = "letter.txt.ENC";
  d.layout = &layout;
  d.version = 2;
  d.keys = {{"K_ID", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank | rt::KeyAutoNumber, "ID"}};
  d.create = true;
  {
    rt::Table old(d);
    OldStore s;
    old.SetBuffer(&s);
    ASSERT_EQ(old.Open(rt::ReadWriteDenyNone), 0);
    s.Password = "stamp";
    std::string bytes(100000, '\0');
    // The bytes run through 256 different values before repeating, so lost or shifted data shows.
    // The last one is 99999 * 31 modulo 256, which is 65.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    // The blob is written while its record is still in the buffer; Add then stores the two
    // together.
    ASSERT_EQ(old.WriteBlob(1, 0, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(old.Add(), 0);
  }
  OVEF.SetName("letter.txt.ENC");
  ASSERT_EQ(OVEFAccess->Open(), 0);
  EF->ID = 1;
  ASSERT_EQ(OVEFAccess->TryFetch(EF_K_ID), 0);
  EXPECT_TRUE(EF->Password == "stamp");
  EXPECT_TRUE(EF->OriginalFileName.IsBlank());
  ASSERT_EQ(OVEF.Handle().BlobSize(EF_Binary), 100000);
  EXPECT_EQ(OVEF.Handle().BlobByte(EF_Binary, 99999), static_cast<unsigned char>(99999 * 31));
  OVEFAccess->Close();
  // OVEF is shared by the whole test program, so its usual name is put back.
  OVEF.SetName("OVEF");
}

TEST_F(Upgrade, ANewerLayoutIsRefusedAndLeftAsItWas) {
  // Same rows and layout as in the conversion test; the version number alone makes the open refuse
  // them.
  WriteOldAccounts("Orvalis\\!Passwords", 3);
  EXPECT_NE(OVPASRelations->Open(), 0);
  ASSERT_EQ(fatal_.size(), 1u);
  EXPECT_NE(Messages().front().find("File Access Error: File (Passwords [OVPAS]) could not be opened."), std::string::npos);
  CloseAll();
  // Reopened under the declaration it was written with, so a changed layout or version would show,
  // and the count shows the three rows are still there.
  rt::Table old(OldAccounts("Orvalis\\!Passwords", 3));
  OldAccount a;
  old.SetBuffer(&a);
  ASSERT_EQ(old.Open(rt::ReadOnly), 0);
  EXPECT_EQ(old.Records(), 3);
}

TEST_F(Upgrade, ATableTheKitDoesNotKnowIsNotConverted) {
  WriteOldAccounts("Orvalis\\!Passwords", 1);
  // The first test converts this same table; emptying the kit between writing and opening is the
  // one difference.
  rt::ds_Reset();
  EXPECT_NE(OVPASRelations->Open(), 0);
  EXPECT_EQ(fatal_.size(), 1u);
  CloseAll();
  rt::Table old(OldAccounts("Orvalis\\!Passwords", 1));
  OldAccount a;
  old.SetBuffer(&a);
  EXPECT_EQ(old.Open(rt::ReadOnly), 0);
}

TEST_F(Upgrade, AConversionCutShortIsFinishedByTheNextOpen) {
  struct Case {
    bool convertedWritten;  // the run ended after the old table was put aside
    const char* name;
  };
  for (Case c : {Case{true, "converted table kept"}, Case{false, "old table put back"}}) {
    // Both cases use the same names, so the tables the first one leaves must go before the second
    // is set up.
    std::filesystem::remove("Orvalis.TPS");
    // Written straight under the put-aside name, with nothing under the declared one: the state in
    // which a cut-short conversion leaves the file.
    WriteOldAccounts("Orvalis\\!Passwords_UPGOLD", 1);
    if (c.convertedWritten) {
      rt::TableDecl d = OVPAS.CurrentDecl();
      d.name = "Orvalis\\!Passwords_UPGNEW";
      d.create = true;
      rt::Table converted(d);
      PasswordRecord r;
      converted.SetBuffer(&r);
      ASSERT_EQ(converted.Open(rt::ReadWriteDenyNone), 0);
      r.Category = "Personal";
      // No old row has this description, so the result tells which table was used: one record
      // means the converted one, three mean the old one was put back and converted.
      r.Description = "Converted";
      ASSERT_EQ(converted.Add(), 0);
    }
    ASSERT_EQ(OVPASRelations->Open(), 0) << c.name;
    auto accounts = ReadAccounts();
    if (c.convertedWritten) {
      EXPECT_EQ(accounts, (std::vector<std::string>{"1 Personal/Converted///0"})) << c.name;
    } else {
      EXPECT_EQ(accounts.size(), 3u) << c.name;
    }
    CloseAll();
    rt::Table leftover(OldAccounts("Orvalis\\!Passwords_UPGOLD", 1));
    // OpenAsStored reports a missing table although the declaration allows creating one, so this
    // proves the put-aside table is gone in both cases.
    EXPECT_EQ(leftover.OpenAsStored(rt::ReadOnly), rt::FileNotFound) << c.name;
  }
}

}  // namespace

namespace {

class RepairExample : public datatest::DataTest {};

TEST_F(RepairExample, AnExampleFileIsWrittenOnlyForAReadableStoreFile) {
  // Opening creates the file, and closing it leaves it on disk for ds_MakeTPE to read by name.
  ASSERT_EQ(TagSet_Access->Open(), 0);  // "TAGSET_": a file of the store without owner
  TagSet_Access->Close();
  WriteAll("ExPas.BAS", "1,\"Personal\"\r\n");
  ASSERT_EQ(OVPASRelations->Open(), 0);  // "Orvalis.TPS", under the owner key
  OVPASRelations->Close();
  struct Case {
    const char* file;
    const char* result;
    const char* example;  // the example file it leaves, or null
  };
  // An empty result means the example was written. A text file gives "2"; a store file under an
  // owner gives "1", the same as a missing file.
  const Case cases[] = {{"TAGSET_", "", "TAGSET_.tpe"},
                        {"ExPas.BAS", "2", nullptr},
                        {"Missing", "1", nullptr},
                        {"Orvalis", "1", nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(rt::ds_MakeTPE(c.file), c.result) << c.file;
    if (c.example) {
      std::string text = ReadAll(c.example);
      EXPECT_NE(text.find("Field DESCRIPTION type"), std::string::npos) << text;
      EXPECT_NE(text.find("Key TblKey"), std::string::npos) << text;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("ExPas.tpe"));
}

}  // namespace
