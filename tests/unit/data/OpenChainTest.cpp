// How a table object's open recovers: a missing table is created, damaged keys are rebuilt, a
// file kept by another opener is waited for and then read only; what cannot be recovered ends
// the program after a message that names the table.

#include "tests/unit/data/DataFixture.h"
#include "platform/os/File.h"

namespace {

class OpenChain : public datatest::DataTest {};

TEST_F(OpenChain, AFileKeptByAnotherOpenerIsReadOnlyOrNotAtAll) {
  struct Case {
    int holderMode;
    std::vector<std::string> captions;
    bool opened;
  };
  const Case cases[] = {
      {rt::ReadWriteDenyWrite, {"Access Denied"}, true},                   // others may still read
      {rt::ReadWriteDenyAll, {"Access Denied", "File Access Error"}, false},  // nobody else gets in
  };
  for (const Case& c : cases) {
    ForgetMessages();
    fatal_.clear();
    rt::Table holder(OVWRD.CurrentDecl());
    WordRecord r;
    holder.SetBuffer(&r);
    rt::TableDecl creating = OVWRD.CurrentDecl();
    creating.create = true;
    { rt::Table maker(creating); maker.SetBuffer(&r); ASSERT_EQ(maker.Open(rt::ReadWriteDenyNone), 0); }
    ASSERT_EQ(holder.Open(c.holderMode), 0);
    OVWRDAccess->SetLockRecover(0);
    int rc = OVWRDAccess->Open();
    std::vector<std::string> captions;
    for (const auto& d : rt::Headless().Shown()) captions.push_back(d.message.caption);
    EXPECT_EQ(captions, c.captions) << c.holderMode;
    EXPECT_EQ(rc == 0, c.opened) << c.holderMode;
    EXPECT_EQ(fatal_.size(), c.opened ? 0u : 1u);
    if (c.opened) {
      EXPECT_NE(Messages().front().find("Could not get write access to Password Generation Database [OVWRD]"),
                std::string::npos);
      WRD->Word = "extra";
      EXPECT_NE(OVWRD.Handle().Add(), 0) << "opened for reading only";
      OVWRDAccess->Close();
    }
  }
}

TEST_F(OpenChain, DamagedKeysAreRebuiltAfterSayingSo) {
  rt::TableDecl older = OVWRD.CurrentDecl();
  older.create = true;
  older.keys.pop_back();  // the same records, one key fewer
  {
    rt::Table t(older);
    WordRecord r;
    t.SetBuffer(&r);
    ASSERT_EQ(t.Open(rt::ReadWriteDenyNone), 0);
    r.Word = "apple";
    ASSERT_EQ(t.Add(), 0);
  }
  ASSERT_EQ(OVWRDAccess->Open(), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(LastMessage(), "Invalid Key: Password Generation Database [OVWRD] key file is invalid. Key must be rebuilt.");
  WRD->Word = "APPLE";
  EXPECT_EQ(OVWRDAccess->TryFetch(WRD_K_Word), 0) << "the rebuilt key finds the word";
  EXPECT_TRUE(fatal_.empty());
}

TEST_F(OpenChain, ATableThatCannotBeCreatedEndsTheProgram) {
  ExPAS.SetName("no/such/folder/ExPas.BAS");
  EXPECT_NE(ExPASAccess->Open(), 0);
  ASSERT_EQ(fatal_.size(), 1u);
  EXPECT_NE(LastMessage().find("File Creation Error: "), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("Passwords [ExPAS]"), std::string::npos) << LastMessage();
  ExPAS.SetName("ExPas.BAS");
}

TEST_F(OpenChain, AMissingTableIsCreatedEmpty) {
  ASSERT_EQ(OVEFAccess->Open(), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(OVEF.Handle().Records(), 0);
  EXPECT_TRUE(std::filesystem::exists("OVEF.TPS"));
}

// A commit that the disk lost although it said it had stored it (its journal record and one of
// its pages, not its meta): the tables open as they were before it, and the user hears once that
// the latest changes could not be read.
TEST_F(OpenChain, LostLatestChangesAreToldOnce) {
  ASSERT_EQ(OVCATRelations->Open(), 0);
  AddCategories({"Banking"});
  rt::os::SimulateLostWrites(0, 3);  // the journal record (pages, head block) and the first page in the file
  AddCategories({"Travel"});
  rt::os::SimulateLostWrites(0, 0);
  datatest::CloseAll();
  ForgetMessages();
  ASSERT_EQ(OVPASRelations->Open(), 0);  // OVPAS and, with it, OVCAT
  EXPECT_EQ(Messages(), std::vector<std::string>{"Latest Changes Lost: The latest changes to Passwords [OVPAS] could "
                                                 "not be read, so it was opened as it was before them."});
  CAT->Category = "Banking";
  EXPECT_EQ(OVCATAccess->TryFetch(CAT_K_Category), 0);
  CAT->Category = "Travel";
  EXPECT_EQ(OVCATAccess->TryFetch(CAT_K_Category), rt::RecordNotFound);
  datatest::CloseAll();
  ForgetMessages();
  ASSERT_EQ(OVPASRelations->Open(), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(fatal_.empty());
}

}  // namespace
