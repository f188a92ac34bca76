#include "data/MasterVerifier.h"

#include "data/DataFileKey.h"
#include "data/SecretHash.h"
#include "data/Settings.h"
#include "data/Tables.h"
#include "platform/core/Secret.h"
#include "platform/core/Text.h"
#include "platform/os/File.h"
#include "platform/store/Table.h"
#include "platform/store/indexed/IndexedDriver.h"

bool IsMasterPasswordVerifier(std::string_view stored) {
  stored = rt::Clip(stored);
  return stored.size() > MasterVerifierScheme.size() && stored.substr(0, MasterVerifierScheme.size()) == MasterVerifierScheme &&
         stored[MasterVerifierScheme.size()] == '$';
}

std::optional<std::string> MasterPasswordToKeep(std::string_view password, bool clickPositions) {
  password = rt::Clip(password);
  if (password.empty()) return std::string();
  if (clickPositions) return std::string(password);
  std::string verifier = HashSecret(MasterVerifierScheme, password);
  if (verifier.empty()) return std::nullopt;
  return verifier;
}

bool MasterPasswordMatches(std::string_view stored, std::string_view entry) {
  if (IsMasterPasswordVerifier(stored))
    return SecretMatchesHash(stored, MasterVerifierScheme, entry, rt::KeyDerivationIterationLimit());
  return SameSecretText(stored, entry);
}

namespace {

// The verifier takes the place of the password in the settings in force and in the calling
// thread's master buffer, where they still hold the record as it was read.
void FollowInMemory(const MasterRecord& converted, std::string_view password) {
  MasterRecord settings = GM_RECORD.Get();
  if (settings.MAS_ID == converted.MAS_ID && SameSecretText(settings.Password.Raw(), password)) {
    settings.Password = converted.Password;
    GM_RECORD.Set(settings);
  }
  rt::WipeBytes(&settings, sizeof settings);
  if (MAS->MAS_ID == converted.MAS_ID && SameSecretText(MAS->Password.Raw(), password))
    MAS->Password = converted.Password;
}

}  // namespace

bool SettleMasterPassword(std::string_view entry, bool clickPositions) {
  entry = rt::Clip(entry);
  MasterRecord record{};
  rt::Table table(OVMAS.CurrentDecl());
  table.SetBuffer(&record);
  // The data file as the record of an owed pack names it.
  std::string file;
  file = rt::store::StoreFilePath(OVMAS.Name(), file) ? rt::os::FileIdentity(file) : std::string();
  bool converted = false, failed = false;
  if (table.Open(rt::ReadWriteDenyNone) == 0 && table.SetKeyOrder(MAS_K_MAS_ID) == 0 && table.Next() == 0) {
    const std::string_view kept = rt::Clip(record.Password.Raw());
    if (!entry.empty() && !clickPositions && !IsMasterPasswordVerifier(kept) && SameSecretText(kept, entry)) {
      const std::optional<std::string> verifier = MasterPasswordToKeep(entry, false);
      // The pack that follows is owed from here on: a run killed before it has finished leaves
      // it to the next log-on.
      if (verifier) SetPackPendingFile(file);
      if (verifier) record.Password = *verifier;
      converted = verifier && table.Put() == 0;
      failed = !converted;
      if (converted) FollowInMemory(record, entry);
    }
  }
  // The wrap follows the record; with the record as it was, the wrap made for it stays.
  KeepDataFileKey(entry);
  // Pages are never written over while a committed state names them: the page that held the
  // record before it was converted is free now, but still holds the password. A pack writes the
  // live pages anew from the start of the file and cuts off everything above them.
  if (table.IsOpen() && !file.empty() && PackPendingFile() == file && table.Pack() == 0) SetPackPendingFile("");
  if (table.IsOpen()) table.Close();
  rt::WipeBytes(&record, sizeof record);
  return !failed;
}
