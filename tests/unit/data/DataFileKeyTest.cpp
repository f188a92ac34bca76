// The data file's key: the installation's own, drawn at random and kept only as the operating
// system protected it; a copy wrapped under the master password in the file, with which a file
// moved to another installation or Windows profile opens once its master password is given.
//
// The operating system's protection is a FakeDataProtection here, whose users a test switches
// to play another Windows account or a lost profile. Each "installation" is a folder with its own
// "Orvalis.INI"; a new run forgets what the process knew of the key.

#include <cctype>
#include <chrono>
#include <functional>

#include "data/DataFileKey.h"
#include "data/MasterVerifier.h"
#include "platform/os/SecureRandom.h"
#include "platform/os/fake/FakeDataProtection.h"
#include "platform/store/KeySlot.h"
#include "tests/support/WaitLimit.h"
#include "tests/unit/data/KeyFixture.h"

namespace {

using datatest::CloseAll;
using datatest::DataTest;
namespace fs = std::filesystem;

constexpr const char* Password = "Tr0ub4dor&3";

using DataFileKey = datatest::KeyTest;

TEST_F(DataFileKey, AFreshInstallationDrawsItsKeyOnceAndKeepsItOnlyProtected) {
  const std::string key = Key();
  ASSERT_EQ(key.size(), 40u);
  EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      << key;
  const std::string ini = ReadAll("Orvalis.INI");
  EXPECT_NE(ini.find("ProtectedOwnerKey="), std::string::npos) << ini;
  EXPECT_EQ(ini.find("DataFileOwnerKey"), std::string::npos) << "no key in clear";
  EXPECT_EQ(ini.find(key), std::string::npos);

  // The next run has the same key: unprotected once, then known.
  const int calls = protection_.Calls();
  NewRun();
  EXPECT_EQ(Key(), key);
  BuildFileOwnerKey();
  BuildFileOwnerKey();
  EXPECT_EQ(protection_.Calls(), calls + 1);
  EXPECT_EQ(ReadAll("Orvalis.INI"), ini) << "nothing written again";

  // Every installation has a key of its own.
  fs::create_directories("other");
  fs::current_path("other");
  NewRun();
  EXPECT_EQ(Key().size(), 40u);
  EXPECT_NE(Key(), key);
}

// The attacker has the program's files and the user's folder: nothing in them opens the data
// file or an encrypted store, while the installation's next run opens both.
TEST_F(DataFileKey, NothingInTheInstallationsFilesOpensItsFilesButItsNextRunDoes) {
  WriteData(Password, {"Bank"});
  OVEF.SetName("letter.txt.ENC");
  ASSERT_EQ(OVEFAccess->Open(), 0);
  OVEFAccess->PrimeRecord();
  EF->Description = "letter";
  ASSERT_EQ(OVEF.Handle().WriteBlob(EF_Binary, 0, "Dear Sir", 8), 0);
  ASSERT_EQ(OVEFAccess->Insert(), 0);
  OVEFAccess->Close();
  OVEF.SetName("OVEF");
  CloseAll();
  const std::string key = Key();

  // Every run of printable characters of the folder's files, every 40 of them in a row, and the
  // runs themselves, tried as the owner of both files.
  // Hexadecimal text is tried decoded as well.
  std::vector<std::string> tried;
  std::function<void(const std::string&)> collect = [&](const std::string& bytes) {
    std::string run;
    auto flush = [&] {
      if (run.size() >= 8) tried.push_back(run);
      for (std::size_t at = 0; at + 40 <= run.size(); ++at) tried.push_back(run.substr(at, 40));
      for (std::size_t start = 0; start < run.size();) {
        std::size_t end = start;
        while (end < run.size() && std::isxdigit(static_cast<unsigned char>(run[end]))) ++end;
        if (end - start >= 80) {
          std::string decoded;
          for (std::size_t i = start; i + 1 < end; i += 2) decoded += static_cast<char>(std::stoi(run.substr(i, 2), nullptr, 16));
          collect(decoded);
        }
        start = end + 1;
      }
      run.clear();
    };
    for (char c : bytes) {
      if (c >= 0x20 && c < 0x7F)
        run += c;
      else
        flush();
    }
    flush();
  };
  for (const auto& entry : fs::directory_iterator(".")) collect(ReadAll(entry.path().string()));
  ASSERT_GT(tried.size(), 100u);
  for (const std::string& owner : tried) {
    for (const char* file : {"Orvalis\\!Master", "letter.txt.ENC"}) {
      rt::TableDecl d = std::string(file) == "letter.txt.ENC" ? OVEF.CurrentDecl() : OVMAS.CurrentDecl();
      d.name = file;
      d.owner = owner;
      d.create = false;
      rt::Table t(d);
      std::string buffer(d.layout->Length(), '\0');
      t.SetBuffer(buffer.data());
      ASSERT_EQ(t.Open(rt::ReadOnlyDenyNone), rt::BadOwner) << file << " opens with \"" << owner << "\"";
    }
  }
  const std::string data = ReadAll("Orvalis.TPS");
  for (const std::string& secret : {key, std::string(Password), std::string("Bank")})
    EXPECT_EQ(data.find(secret), std::string::npos) << secret;

  NewRun();
  int asked = 0;
  ASSERT_TRUE(Unlock({}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank"}));
  OVEF.SetName("letter.txt.ENC");
  EXPECT_EQ(OVEFAccess->Open(), 0);
  OVEFAccess->Close();
  OVEF.SetName("OVEF");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DataFileKey, AFileMovedToAnotherInstallationOpensAfterItsMasterPasswordAndAWrongOneIsRefused) {
  WriteData(Password, {"Bank", "Mail"});
  const std::string key = Key();
  MoveTo("other");
  EXPECT_NE(Key(), key) << "the other installation has a key of its own";
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"(does not open)"}));

  int asked = 0;
  // The typed entry keeps its trailing blanks; they do not count.
  ASSERT_TRUE(Unlock({"tr0ub4dor&3", std::string(Password) + "   "}, &asked));
  EXPECT_EQ(asked, 2) << "a wrong password (letter case counts) is asked again";
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Data File: Orvalis.TPS was last used by another Windows user or on another "
                                      "computer.\n"
                                      "Enter its master password to open it here.",
                                      "Access Denied: The password you have entered is incorrect."}));
  EXPECT_EQ(Key(), key);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank", "Mail"}));

  // The key is now this installation's, protected for this user: the next run asks nothing.
  EXPECT_EQ(ReadAll("Orvalis.INI").find(key), std::string::npos);
  NewRun();
  EXPECT_EQ(Key(), key);
  ForgetMessages();
  ASSERT_TRUE(Unlock({}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(Messages().empty());

  // And the first installation still opens its own.
  GoHome();
  ASSERT_TRUE(Unlock({}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank", "Mail"}));
}

TEST_F(DataFileKey, CancellingTheQuestionEndsTheProgramWithNothingChanged) {
  WriteData(Password, {"Bank"});
  for (const std::vector<std::string>& entries :
       {std::vector<std::string>{"**Cancelled**"}, std::vector<std::string>{"wrong", "**Cancelled**"}}) {
    MoveTo("other");
    const std::string ini = ReadAll("Orvalis.INI"), data = ReadAll("Orvalis.TPS");
    int asked = 0;
    EXPECT_FALSE(Unlock(entries, &asked));
    EXPECT_EQ(asked, static_cast<int>(entries.size()));
    EXPECT_EQ(ReadAll("Orvalis.INI"), ini);
    EXPECT_EQ(ReadAll("Orvalis.TPS"), data);
    EXPECT_EQ(Messages().size(), entries.size()) << "the explanation, and Access Denied for each wrong entry";
    GoHome();
  }
}

TEST_F(DataFileKey, AFileWithoutACopyOfItsKeyIsNeitherOpenedNorTouched) {
  // No master record yet: nothing is wrapped (a first setup wraps the key with its password).
  ASSERT_EQ(OVCATRelations->Open(), 0);
  AddCategories({"Personal"});
  CloseAll();
  ASSERT_TRUE(Unlock());
  MoveTo("other");
  const std::string data = ReadAll("Orvalis.TPS");
  int asked = 0;
  EXPECT_FALSE(Unlock({Password}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Data File: Orvalis.TPS cannot be opened with the key of this installation, and it holds "
                            "no copy of its key under a master password.\nStart Orvalis where the file was last used, "
                            "or move the file away to start with a new one."}));
  EXPECT_EQ(ReadAll("Orvalis.TPS"), data);
}

TEST_F(DataFileKey, AFileWithoutAMasterPasswordOpensWithoutAsking) {
  WriteData("", {"Bank"});
  MoveTo("other");
  int asked = 0;
  ASSERT_TRUE(Unlock({}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank"}));
}

TEST_F(DataFileKey, AnotherWindowsUserIsAskedOnceAndALostProfileWithoutAFileStartsAfresh) {
  WriteData(Password, {"Bank"});
  const std::string key = Key();
  // Another user of the same installation cannot open the protected key: nothing is replaced
  // before the file has been opened.
  protection_.SetUser("another user");
  const std::string ini = ReadAll("Orvalis.INI");
  NewRun();
  EXPECT_TRUE(rt::IsBlank(Key()));
  EXPECT_EQ(ReadAll("Orvalis.INI"), ini);
  int asked = 0;
  ASSERT_TRUE(Unlock({Password}, &asked));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank"}));
  NewRun();
  EXPECT_EQ(Key(), key) << "protected for this user now";

  // A profile lost with no data file left: a new key, nothing to ask.
  CloseAll();
  fs::remove("Orvalis.TPS");
  protection_.SetUser("restored profile");
  NewRun();
  ForgetMessages();
  ASSERT_TRUE(Unlock({}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Key().size(), 40u);
  EXPECT_NE(Key(), key);
  // The new file is made under it, and opens on the next run.
  ASSERT_EQ(OVPASRelations->Open(), 0);
  NewRun();
  ASSERT_TRUE(Unlock({}, &asked));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{}));
}

TEST_F(DataFileKey, WithoutTheKeyNoTableOpensAndNoFileIsMadeWithoutOne) {
  protection_.SetUser("another user");
  NewRun();
  ASSERT_TRUE(rt::IsBlank(Key()));
  EXPECT_NE(OVMASAccess->Open(), 0);
  EXPECT_EQ(fatal_.size(), 1u) << "File Access Error";
  EXPECT_FALSE(fs::exists("Orvalis.TPS"));
  OVEF.SetName("letter.txt.ENC");
  EXPECT_NE(OVEFAccess->Open(), 0);
  OVEF.SetName("OVEF");
  EXPECT_FALSE(fs::exists("letter.txt.ENC"));
}

TEST_F(DataFileKey, WithoutRandomNumbersNoKeyIsMadeAndTheProgramEnds) {
  fs::create_directories("fresh");
  fs::current_path("fresh");
  rt::os::SimulateRandomFailure(true);
  NewRun();
  EXPECT_TRUE(rt::IsBlank(Key()));
  int asked = 0;
  const bool unlocked = Unlock({}, &asked);
  rt::os::SimulateRandomFailure(false);
  EXPECT_FALSE(unlocked);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(LastMessage(),
            "Data File: This installation's key for its data file could not be made or kept in Orvalis.INI: No random "
            "numbers from the system.");
  EXPECT_FALSE(fs::exists("Orvalis.INI"));
  EXPECT_FALSE(fs::exists("Orvalis.TPS"));
}

TEST_F(DataFileKey, ANewMasterPasswordTakesThePlaceOfTheOldInTheFile) {
  WriteData(Password, {"Bank"});
  ChangeMasterPassword("correct horse");
  MoveTo("other");
  int asked = 0;
  ASSERT_TRUE(Unlock({Password, "correct horse"}, &asked));
  EXPECT_EQ(asked, 2) << "the old password no longer opens it";
}

// The wizards wrap the key with the master record's password field, blank-padded to its 128
// characters: the moved file opens with the password as the user types it.
TEST_F(DataFileKey, AKeyWrappedFromThePaddedPasswordFieldOpensWithThePasswordAsTyped) {
  WriteData(Password, {"Bank"}, false);
  rt::String<128> field;
  field = Password;
  ASSERT_EQ(field.Raw().size(), 128u);
  ASSERT_EQ(KeepDataFileKey(field.Raw()), 0);
  MoveTo("other");
  int asked = 0;
  ASSERT_TRUE(Unlock({Password}, &asked));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank"}));
}

// The wizards store the new master password while the program has the data file's tables open
// (the frame's lists, the wizard's own master record): the key is wrapped all the same, and the
// tables go on reading and writing the file.
TEST_F(DataFileKey, ANewMasterPasswordIsKeptWhileTheTablesAreOpen) {
  WriteData(Password, {"Bank"});
  ASSERT_EQ(OVCATRelations->Open(), 0);
  ASSERT_EQ(OVMASAccess->Open(), 0);
  ASSERT_EQ(OVMAS.Handle().SetKeyOrder(MAS_K_MAS_ID), 0);
  ASSERT_EQ(OVMAS.Handle().Next(), 0);
  MAS->Password = "correct horse";
  ASSERT_EQ(OVMASAccess->Update(), 0);
  ASSERT_EQ(KeepDataFileKey("correct horse"), 0);
  AddAccount("Personal", "Mail");
  CloseAll();
  MoveTo("other");
  int asked = 0;
  ASSERT_TRUE(Unlock({Password, "correct horse"}, &asked));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank", "Mail"}));
}

// A change of master password stores the master record, then writes the new wrap beside the old
// one, then drops the old one. Cut short anywhere, the file opens after a password its user
// knows, and the next start at home brings the wrap in line with the master record.
TEST_F(DataFileKey, AChangeOfMasterPasswordCutShortLosesNothingAndIsMendedAtTheNextStart) {
  WriteData(Password, {"Bank"});
  std::vector<std::string> oldWrap;
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", oldWrap), 0);
  ASSERT_EQ(oldWrap.size(), 1u);

  // Cut short after the master record: the file still opens with the old password.
  ChangeMasterPassword("correct horse", false);
  MoveTo("before");
  int asked = 0;
  ASSERT_TRUE(Unlock({"correct horse", Password}, &asked));
  EXPECT_EQ(asked, 2);
  // The next start at home wraps the key under the new one.
  GoHome();
  ASSERT_TRUE(Unlock());
  MoveTo("after");
  ASSERT_TRUE(Unlock({Password, "correct horse"}, &asked));
  EXPECT_EQ(asked, 2);

  // Cut short after the new wrap, the old one still beside it: either password opens the file...
  GoHome();
  std::vector<std::string> newWrap;
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", newWrap), 0);
  ASSERT_EQ(newWrap.size(), 1u);
  ASSERT_EQ(rt::WriteKeySlot("Orvalis", oldWrap[0]), 0);
  ASSERT_EQ(rt::WriteKeySlot("Orvalis", newWrap[0]), 0);
  for (const char* entry : {Password, "correct horse"}) {
    MoveTo(std::string("both-") + (entry == Password ? "old" : "new"));
    ASSERT_TRUE(Unlock({entry}, &asked)) << entry;
    EXPECT_EQ(asked, 1);
    GoHome();
  }
  // ... until the next start at home keeps only the master record's.
  ASSERT_TRUE(Unlock());
  std::vector<std::string> left;
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", left), 0);
  EXPECT_EQ(left, newWrap);
}

// Under a verifier the start cannot make a wrap: it does not know the password. A change cut short
// after the master record leaves the wrap under the password before until the next log-on makes
// the new one; a wrap is never made under the verifier's text.
TEST_F(DataFileKey, UnderAVerifierAChangeCutShortIsMendedAtTheNextLogOn) {
  WriteData(Password, {"Bank"});
  ChangeMasterPassword(*MasterPasswordToKeep("correct horse", false), false);
  std::vector<std::string> before, after;
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", before), 0);
  NewRun();
  ASSERT_TRUE(Unlock());
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", after), 0);
  EXPECT_EQ(after, before) << "the start leaves the wrap alone";
  const std::string verifier(StoredMasterPassword());
  MoveTo("before");
  int asked = 0;
  ASSERT_TRUE(Unlock({verifier, "correct horse", Password}, &asked));
  EXPECT_EQ(asked, 3);

  // The log-on with the new password: only it opens a copy now.
  GoHome();
  ASSERT_EQ(KeepDataFileKey("correct horse"), 0);
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", after), 0);
  EXPECT_EQ(after.size(), 1u);
  MoveTo("after");
  ASSERT_TRUE(Unlock({Password, verifier, "correct horse"}, &asked));
  EXPECT_EQ(asked, 3);
  // A wrong password at the log-on never makes a wrap: what the record keeps in clear must be it.
  GoHome();
  ChangeMasterPassword("codes", false);
  EXPECT_EQ(KeepDataFileKey("not the codes"), rt::BadOwner);
}

TEST_F(DataFileKey, AWrapWithAnIterationCountBeyondReasonIsRefusedAtOnce) {
  WriteData(Password, {"Bank"});
  std::vector<std::string> wraps;
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", wraps), 0);
  std::string damaged = wraps.at(0);
  damaged.replace(5, 4, "\xFF\xFF\xFF\x7F");  // two thousand million rounds
  ASSERT_EQ(rt::WriteKeySlot("Orvalis", damaged), 0);
  ASSERT_EQ(rt::KeepNewestKeySlot("Orvalis"), 0);
  MoveTo("other");
  const auto start = std::chrono::steady_clock::now();
  int asked = 0;
  EXPECT_FALSE(Unlock({Password}, &asked));
  // Deriving a key with that many rounds would take hours.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(rt::test::WaitLimitMs));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(LastMessage(), "Access Denied: The password you have entered is incorrect.");
}

}  // namespace
