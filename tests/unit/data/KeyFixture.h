#pragma once
// The program's tables with the data file's key as an installation keeps it: the operating
// system's protection is a FakeDataProtection, whose users a test switches to play another Windows
// account or a lost profile. Each "installation" is a folder with its own "Orvalis.INI"; a new run
// forgets what the process knew of the key.

#include <initializer_list>
#include <string>
#include <vector>

#include "data/DataFileKey.h"
#include "platform/os/fake/FakeDataProtection.h"
#include "platform/store/indexed/PlainImage.h"
#include "tests/unit/data/DataFixture.h"

namespace datatest {

class KeyTest : public DataTest {
 protected:
  void SetUp() override {
    rt::os::UseDataProtection(&protection_);
    DataTest::SetUp();
  }
  void TearDown() override {
    DataTest::TearDown();
    ForgetInstallationKey();
    rt::os::UseDataProtection(nullptr);
  }

  // What a new start of the program in the current folder knows: only its files.
  static void NewRun() {
    CloseAll();
    ForgetInstallationKey();
    UseSettingsFile("Orvalis.INI");
    BuildFileOwnerKey();
  }
  static std::string Key() { return std::string(DataFileOwnerKey.Get().Raw()); }

  // The program's start-up step with the entries the user types, in order ("**Cancelled**" for a
  // cancel); how many were asked for comes back in `asked`.
  static bool Unlock(std::vector<std::string> entries = {}, int* asked = nullptr) {
    int count = 0;
    const bool result = UnlockDataFile([&] {
      ++count;
      if (static_cast<std::size_t>(count) > entries.size()) return std::string("**Cancelled**");
      return entries[static_cast<std::size_t>(count) - 1];
    });
    if (asked) *asked = count;
    return result;
  }

  // The data file of the current installation: the master record with the master password, as
  // the setup wizard stores it, and accounts.
  static void WriteData(const std::string& password, std::initializer_list<const char*> accounts, bool wrap = true) {
    ASSERT_EQ(OVMASAccess->Open(), 0);
    OVMASAccess->PrimeRecord();
    MAS->Password = password;
    ASSERT_EQ(OVMASAccess->Insert(), 0);
    OVMASAccess->Close();
    if (wrap) {
      ASSERT_EQ(KeepDataFileKey(password), 0);
    }
    ASSERT_EQ(OVCATRelations->Open(), 0);
    AddCategories({"Personal"});
    for (const char* a : accounts) AddAccount("Personal", a);
    OVCATRelations->Close();
    CloseAll();
  }
  static void ChangeMasterPassword(const std::string& password, bool wrap = true) {
    ASSERT_EQ(OVMASAccess->Open(), 0);
    ASSERT_EQ(OVMAS.Handle().SetKeyOrder(MAS_K_MAS_ID), 0);
    ASSERT_EQ(OVMAS.Handle().Next(), 0);
    MAS->Password = password;
    ASSERT_EQ(OVMASAccess->Update(), 0);
    OVMASAccess->Close();
    if (wrap) {
      ASSERT_EQ(KeepDataFileKey(password), 0);
    }
  }

  // What the master record keeps for its password, read with the published key.
  static std::string StoredMasterPassword() {
    MasterRecord m{};
    rt::Table t(OVMAS.CurrentDecl());
    t.SetBuffer(&m);
    if (t.Open(rt::ReadOnlyDenyNone) != 0 || t.SetKeyOrder(MAS_K_MAS_ID) != 0 || t.Next() != 0) return {};
    return m.Password.Clip();
  }

  // The files of the installation's folder that hold `text`: each as it lies on the disk and, for
  // a store, with every page and meta opened under the data file's key (free pages included).
  static std::vector<std::string> FilesHolding(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = ReadAll(entry.path().string());
      std::string plain = bytes;
      if (bytes.find(text) != std::string::npos ||
          (rt::store::OpenImage(plain, Key()) && plain.find(text) != std::string::npos))
        found.push_back(entry.path().filename().string());
    }
    return found;
  }

  // The accounts' descriptions, read with the published key; "(does not open)" when it fails.
  static std::vector<std::string> Accounts() {
    PasswordRecord r{};
    rt::Table t(OVPAS.CurrentDecl());
    t.SetBuffer(&r);
    if (t.Open(rt::ReadOnlyDenyNone) != 0) return {"(does not open)"};
    std::vector<std::string> out;
    t.SetKeyOrder(PAS_K_PAS_ID);
    while (t.Next() == 0) out.emplace_back(r.Description.Clip());
    return out;
  }

  // Another installation: a folder of its own holding a copy of this one's data file only.
  std::filesystem::path MoveTo(const std::string& name) {
    CloseAll();
    const std::filesystem::path other = dir_ / name;
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(other);
    std::filesystem::copy_file("Orvalis.TPS", other / "Orvalis.TPS");
    std::filesystem::current_path(other);
    NewRun();
    ForgetMessages();
    return other;
  }
  void GoHome() {
    std::filesystem::current_path(dir_);
    NewRun();
    ForgetMessages();
  }

  rt::os::FakeDataProtection protection_;
};

}  // namespace datatest
