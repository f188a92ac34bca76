// The master password kept as a salted slow verifier: its text, what matches it, what the master
// record keeps for each way of entering the password, and the conversion of an earlier version's
// record (the password in clear) at its first log-on, after which no page of the file holds it.
#include <cstring>

#include "data/MasterVerifier.h"
#include "data/SecretHash.h"
#include "platform/os/Crypto.h"
#include "platform/os/SecureRandom.h"
#include "platform/store/KeySlot.h"
#include "tests/unit/data/KeyFixture.h"

namespace {

using datatest::CloseAll;
namespace fs = std::filesystem;

// No byte repeats, so that no packing of runs hides it in a page.
constexpr const char* Password = "Tr0ub4dor&3";

using MasterVerifier = datatest::KeyTest;

// The parts of a verifier between its "$".
std::vector<std::string> Parts(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('$', start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

TEST_F(MasterVerifier, ItIsSaltedSlowAndFitsTheField) {
  const auto first = MasterPasswordToKeep(Password, false);
  const auto second = MasterPasswordToKeep(Password, false);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second) << "a fresh salt each time";
  EXPECT_EQ(first->find(Password), std::string::npos);
  const auto parts = Parts(*first);
  ASSERT_EQ(parts.size(), 4u) << *first;
  EXPECT_EQ(parts[0], "MPV1-PBKDF2-SHA256");
  EXPECT_EQ(parts[1], std::to_string(rt::KeyDerivationIterations()));
  EXPECT_EQ(parts[2].size(), 32u);
  EXPECT_EQ(parts[3].size(), 64u);
  // The program's own count in its widest form still fits the record's field.
  const std::string widest = parts[0] + "$" + std::to_string(rt::KeyDerivationIterationLimit()) + "$" + parts[2] +
                             "$" + parts[3];
  EXPECT_LE(widest.size(), sizeof(MasterRecord::Password));
  EXPECT_TRUE(IsSecretHash(widest, MasterVerifierScheme, rt::KeyDerivationIterationLimit()));
}

TEST_F(MasterVerifier, OnlyTheMasterPasswordMatchesWhateverTheRecordKeeps) {
  struct Case {
    const char* entry;
    bool matches;
  };
  // Trailing blanks do not count; letter case and everything else does.
  const Case cases[] = {{Password, true},        {"Tr0ub4dor&3   ", true}, {"tr0ub4dor&3", false},
                        {"Tr0ub4dor&", false},   {"Tr0ub4dor&33", false},  {" Tr0ub4dor&3", false},
                        {"", false}};
  const std::string verifier = *MasterPasswordToKeep(Password, false);
  for (const std::string& stored : {verifier, std::string(Password)}) {
    SCOPED_TRACE(stored);
    for (const Case& c : cases) EXPECT_EQ(MasterPasswordMatches(stored, c.entry), c.matches) << c.entry;
  }
  // No master password: only a blank entry is it.
  EXPECT_TRUE(MasterPasswordMatches("", "  "));
  EXPECT_FALSE(MasterPasswordMatches("", "x"));
}

TEST_F(MasterVerifier, AVerifierDamagedOrMadeForAnotherPurposeMatchesNothing) {
  const std::string good = *MasterPasswordToKeep(Password, false);
  const auto p = Parts(good);
  const std::string beyond = std::to_string(std::uint64_t{rt::KeyDerivationIterationLimit()} + 1);
  const std::string damaged[] = {
      p[0] + "$0$" + p[2] + "$" + p[3],                                 // no rounds
      p[0] + "$" + beyond + "$" + p[2] + "$" + p[3],                    // more rounds than a file may ask
      p[0] + "$" + p[1] + "$" + p[2].substr(2) + "$" + p[3],            // a short salt
      p[0] + "$" + p[1] + "$" + p[2] + "$" + p[3].substr(0, 63) + "g",  // not hexadecimal
      p[0] + "$" + p[1] + "$" + p[2] + "$" + p[3] + "$",                // a part too many
      p[0] + "$-10$" + p[2] + "$" + p[3],
      p[0] + "$",
  };
  for (const std::string& kept : damaged) {
    SCOPED_TRACE(kept);
    EXPECT_TRUE(IsMasterPasswordVerifier(kept)) << "kept as a verifier, never taken for a password in clear";
    EXPECT_FALSE(MasterPasswordMatches(kept, Password));
    EXPECT_FALSE(MasterPasswordMatches(kept, kept));
  }
  // The hash changed in one digit.
  std::string flipped = good;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  EXPECT_FALSE(MasterPasswordMatches(flipped, Password));
  EXPECT_FALSE(MasterPasswordMatches(good, good));
  // A salted hash made for another purpose (the stamp of encrypted file stores) is no verifier.
  const std::string stamp = HashSecret("PBKDF2-SHA256", Password);
  EXPECT_FALSE(IsMasterPasswordVerifier(stamp));
  EXPECT_FALSE(MasterPasswordMatches(stamp, Password));
}

TEST_F(MasterVerifier, WhatTheRecordKeepsFollowsTheWayThePasswordIsEntered) {
  EXPECT_EQ(MasterPasswordToKeep("   ", false), std::string());
  EXPECT_EQ(MasterPasswordToKeep("", true), std::string());
  // Click positions are compared within a tolerance: their codes stay as they are.
  EXPECT_EQ(MasterPasswordToKeep("!!ab  ", true), std::string("!!ab"));
  const auto typed = MasterPasswordToKeep("!!ab", false);
  ASSERT_TRUE(typed);
  EXPECT_TRUE(IsMasterPasswordVerifier(*typed));
  rt::os::SimulateRandomFailure(true);
  const auto none = MasterPasswordToKeep(Password, false);
  rt::os::SimulateRandomFailure(false);
  EXPECT_FALSE(none) << "never a verifier without a salt";
}

// ---- the conversion of an earlier version's record

class Conversion : public MasterVerifier {
 protected:
  // An earlier version's data file: the master password in clear, stored again with each change of
  // the settings (so that free pages hold older copies), the key wrapped under it, accounts.
  void WriteEarlierData(const std::string& password, bool clickPositions = false) {
    ASSERT_EQ(OVMASAccess->Open(), 0);
    OVMASAccess->PrimeRecord();
    MAS->Password = password;
    MAS->UseMasterPasswordImage = clickPositions ? 1 : 0;
    ASSERT_EQ(OVMASAccess->Insert(), 0);
    for (int timeout = 11; timeout <= 14; ++timeout) {
      MAS->InactivityTimeout = timeout;
      ASSERT_EQ(OVMASAccess->Update(), 0);
    }
    OVMASAccess->Close();
    ASSERT_EQ(KeepDataFileKey(password), 0);
    ASSERT_EQ(OVCATRelations->Open(), 0);
    AddCategories({"Personal"});
    for (const char* a : {"Bank", "Mail", "Shop"}) AddAccount("Personal", a);
    OVCATRelations->Close();
    CloseAll();
    GM_RECORD.Set(StoredMaster());
  }

  static MasterRecord StoredMaster() {
    MasterRecord m{};
    rt::Table t(OVMAS.CurrentDecl());
    t.SetBuffer(&m);
    EXPECT_EQ(t.Open(rt::ReadOnlyDenyNone), 0);
    EXPECT_EQ(t.SetKeyOrder(MAS_K_MAS_ID), 0);
    EXPECT_EQ(t.Next(), 0);
    return m;
  }

  // Whether a wrap's check could tell a guess of the password from the key alone, fast.
  static bool CheckBoundTo(const std::string& wrap, const std::string& kept) {
    std::string data = "password check";
    data.append(wrap, 9, 16);
    data.append(kept);
    unsigned char check[32];
    const std::string key = Key();
    EXPECT_TRUE(rt::os::HmacSha256(key.data(), key.size(), data.data(), data.size(), check));
    return wrap.size() == 125 && std::memcmp(check, wrap.data() + 93, 32) == 0;
  }
};

TEST_F(Conversion, AnEarlierVersionsFileTakesTheVerifierAtItsFirstLogOnAndHoldsNoCopyOfThePasswordSince) {
  WriteEarlierData(Password);
  ASSERT_EQ(FilesHolding(Password), std::vector<std::string>{"Orvalis.TPS"}) << "the search finds it before";

  ASSERT_EQ(OVMASAccess->Open(), 0);  // the frame's thread reads the record as it starts
  ASSERT_EQ(OVMAS.Handle().SetKeyOrder(MAS_K_MAS_ID), 0);
  ASSERT_EQ(OVMAS.Handle().Next(), 0);
  EXPECT_TRUE(SettleMasterPassword(Password, false));
  const std::string kept(MAS->Password.Clip());
  CloseAll();

  const MasterRecord stored = StoredMaster();
  EXPECT_TRUE(IsMasterPasswordVerifier(stored.Password.Raw())) << stored.Password.Clip();
  EXPECT_TRUE(MasterPasswordMatches(stored.Password.Raw(), Password));
  EXPECT_EQ(stored.InactivityTimeout.Get(), 14) << "the rest of the record as it was";
  EXPECT_EQ(GM_RECORD.Get().Password.Clip(), stored.Password.Clip());
  EXPECT_EQ(kept, stored.Password.Clip()) << "the thread's buffer follows";
  EXPECT_EQ(FilesHolding(Password), std::vector<std::string>{});

  // The wrap: one, under the same password, its check made for the verifier and no longer a fast
  // test of guesses.
  std::vector<std::string> wraps;
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", wraps), 0);
  ASSERT_EQ(wraps.size(), 1u);
  EXPECT_TRUE(CheckBoundTo(wraps[0], stored.Password.Clip()));
  EXPECT_FALSE(CheckBoundTo(wraps[0], Password));
  // The next start finds the wrap in line and changes nothing; a copy elsewhere opens after the
  // password, with every account.
  NewRun();
  int asked = 0;
  ASSERT_TRUE(Unlock({}, &asked));
  EXPECT_EQ(asked, 0);
  std::vector<std::string> after;
  ASSERT_EQ(rt::ReadKeySlots("Orvalis", after), 0);
  EXPECT_EQ(after, wraps);
  MoveTo("elsewhere");
  ASSERT_TRUE(Unlock({"wrong", Password}, &asked));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"Bank", "Mail", "Shop"}));

  // Converted once: the next log-on changes nothing.
  GoHome();
  const std::string before = ReadAll("Orvalis.TPS");
  EXPECT_TRUE(SettleMasterPassword(Password, false));
  CloseAll();
  EXPECT_EQ(StoredMaster().Password.Clip(), stored.Password.Clip());
  EXPECT_TRUE(ReadAll("Orvalis.TPS") == before) << "nothing written";
}

TEST_F(Conversion, ClickCodesAndNoPasswordStayAsTheyAre) {
  const std::string codes = "!!Kz*7";
  for (const std::string& password : {codes, std::string()}) {
    SCOPED_TRACE(password);
    fs::remove("Orvalis.TPS");
    WriteEarlierData(password, true);
    EXPECT_TRUE(SettleMasterPassword(password, true));
    CloseAll();
    EXPECT_EQ(StoredMaster().Password.Clip(), password);
    EXPECT_EQ(GM_RECORD.Get().Password.Clip(), password);
  }
  // A blank password is no password, whatever way it was entered.
  fs::remove("Orvalis.TPS");
  WriteEarlierData("");
  EXPECT_TRUE(SettleMasterPassword("", false));
  CloseAll();
  EXPECT_TRUE(StoredMaster().Password.IsBlank());
}

}  // namespace
