#include "data/DataFileKey.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "data/MasterVerifier.h"
#include "data/SecretHash.h"
#include "data/Settings.h"
#include "data/Tables.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/os/Crypto.h"
#include "platform/os/DataProtection.h"
#include "platform/os/File.h"
#include "platform/os/SecureRandom.h"
#include "platform/store/KeySlot.h"
#include "platform/store/Table.h"
#include "platform/store/indexed/IndexedDriver.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr std::size_t KeySize = 40;
// What the protected blob is for: a blob made for anything else does not open as this.
constexpr std::string_view ProtectionPurpose = "Orvalis data file owner key";

// ---------------------------------------------------------------- small helpers

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  hex = rt::Clip(hex);
  if (hex.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// A string that wipes itself when it goes.
struct Secret {
  std::string value;
  Secret() = default;
  explicit Secret(std::string v) : value(std::move(v)) {}
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { rt::os::Wipe(value.data(), value.size()); }
};

// 40 characters from the 62 letters and digits (238 bits), each from one random byte below 248,
// so that every character is equally likely.
std::optional<std::string> DrawKey() {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string key;
  unsigned char bytes[64];
  while (key.size() < KeySize) {
    if (!rt::os::SecureRandomBytes(bytes, sizeof bytes)) return std::nullopt;
    for (unsigned char b : bytes)
      if (b < 248 && key.size() < KeySize) key += alphabet[b % 62];
  }
  rt::os::Wipe(bytes, sizeof bytes);
  return key;
}

// The data file, as the master table names it.
std::string DataFileName() { return OVMAS.Name(); }
std::string DataFilePath() {
  std::string path;
  return rt::store::StoreFilePath(DataFileName(), path) ? path : std::string("Orvalis.TPS");
}
std::string DataFileShownName() {
  std::string path = DataFilePath();
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithFile(std::string text, std::string_view error = {}) {
  if (std::size_t at = text.find("%File"); at != std::string::npos) text.replace(at, 5, DataFileShownName());
  if (std::size_t at = text.find("%Error"); at != std::string::npos) text.replace(at, 6, error);
  return text;
}

std::string LastErrorText() {
  return rt::ErrorCode() == rt::DriverError ? rt::FileErrorText() : rt::ErrorText();
}

// ---------------------------------------------------------------- the installation's key

std::mutex keyMutex;
std::string knownBlob;     // the protected text last opened ...
std::string knownKey;      // ... and the key it held
std::string recoveredKey;  // the key UnlockDataFile recovered: it holds for the run

bool StoreProtected(const std::string& key) {
  std::string blob;
  if (!rt::os::CurrentDataProtection().Protect(key, ProtectionPurpose, blob)) {
    rt::SetDriverError(0, "The system did not protect the key");
    return false;
  }
  const std::string hex = Hex(blob);
  if (!SetProtectedOwnerKeyText(hex)) return false;
  knownBlob = hex;
  knownKey = key;
  return true;
}

// With keyMutex held. `draw`: make a new key when the installation has none.
std::string InstallationKeyLocked(bool draw, bool* unavailable) {
  if (unavailable) *unavailable = false;
  if (!recoveredKey.empty()) return recoveredKey;
  std::string admin = AdministratorOwnerKey();
  if (!admin.empty()) return admin;
  const std::string hex = ProtectedOwnerKeyText();
  if (!hex.empty()) {
    if (hex == knownBlob) return knownKey;
    Secret key;
    const auto blob = FromHex(hex);
    if (blob && rt::os::CurrentDataProtection().Unprotect(*blob, ProtectionPurpose, key.value) &&
        key.value.size() == KeySize) {
      knownBlob = hex;
      knownKey = key.value;
      return knownKey;
    }
    // Protected for another user or machine, or damaged: never replaced here, since the data
    // file may need it; start-up recovers the key from the file or, without a file, draws anew.
    if (unavailable) *unavailable = true;
    return {};
  }
  if (!draw) return {};
  auto key = DrawKey();
  if (!key) {
    rt::SetDriverError(0, "No random numbers from the system");
    return {};
  }
  Secret drawn(std::move(*key));
  return StoreProtected(drawn.value) ? drawn.value : std::string();
}

// Replaces the installation's key with `key` (recovered from the data file, or drawn for a
// new file where the old one cannot be opened), for the run and, unless an administrator's key
// rules, for the next runs. False when it could not be stored (it holds for this run all the same).
bool AdoptKey(const std::string& key) {
  std::lock_guard lock(keyMutex);
  recoveredKey = key;
  DataFileOwnerKey.Set(rt::String<40>(key));
  if (!AdministratorOwnerKey().empty()) return true;
  return StoreProtected(key);
}

// ---------------------------------------------------------------- the wrap

// A wrap, in a key slot of the data file: "OvKW" | version 1 | PBKDF2 iterations (4, LE) |
// salt 16 | nonce 12 | the key sealed (40) | tag 16 | check 32. The header up to the salt is
// authenticated with the key. The check, HMAC-SHA256 under the key of "password check", the salt
// and what the master record keeps for its password (MAS:Password: the verifier; blank or the
// click codes, which are the password; in a record of an earlier version the password itself),
// tells at start-up (where the key is known) whether the wrap was made for the master record as
// it stands, without a slow derivation. Bound to the verifier, it tells whoever has the key
// nothing that the master record does not: guessing the password stays as slow as the verifier.
constexpr char WrapMagic[4] = {'O', 'v', 'K', 'W'};
constexpr std::size_t SaltOffset = 9, NonceOffset = 25, SealedOffset = 37, TagOffset = 77, CheckOffset = 93,
                      WrapSize = 125;

bool Check(std::string_view key, const unsigned char* salt, std::string_view kept, unsigned char out[32]) {
  std::string data = "password check";
  data.append(reinterpret_cast<const char*>(salt), 16);
  data.append(kept);
  const bool ok = rt::os::HmacSha256(key.data(), key.size(), data.data(), data.size(), out);
  rt::os::Wipe(data.data(), data.size());
  return ok;
}

bool PasswordKey(std::string_view password, const unsigned char* salt, std::uint32_t iterations, rt::os::AesKey& key) {
  return rt::os::DerivePbkdf2Sha256(password, salt, 16, iterations, key.data(), key.size());
}

// The key wrapped under `password`, its check bound to `kept` (what the master record keeps).
std::optional<std::string> Wrap(std::string_view key, std::string_view password, std::string_view kept) {
  if (key.size() != KeySize) {
    rt::SetError(rt::BadOwner);
    return std::nullopt;
  }
  std::string out(WrapSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  std::memcpy(p, WrapMagic, 4);
  p[4] = 1;
  const std::uint32_t iterations = rt::KeyDerivationIterations();
  for (int i = 0; i < 4; ++i) p[5 + i] = static_cast<unsigned char>(iterations >> (8 * i));
  if (!rt::os::SecureRandomBytes(p + SaltOffset, 16) || !rt::os::SecureRandomBytes(p + NonceOffset, 12)) {
    rt::SetDriverError(0, "No random numbers from the system");
    return std::nullopt;
  }
  rt::os::AesKey wrapping;
  const bool derived = PasswordKey(password, p + SaltOffset, iterations, wrapping);
  auto gcm = derived ? rt::os::AesGcm::Make(wrapping) : nullptr;
  rt::os::Wipe(wrapping.data(), wrapping.size());
  if (!gcm || !gcm->Seal(p + NonceOffset, p, SaltOffset + 16, key.data(), p + SealedOffset, KeySize, p + TagOffset) ||
      !Check(key, p + SaltOffset, kept, p + CheckOffset)) {
    rt::SetDriverError(0, "Encryption failed");
    return std::nullopt;
  }
  return out;
}

// The key in a wrap, when the password opens it.
std::optional<std::string> Unwrap(std::string_view wrap, std::string_view password) {
  if (wrap.size() != WrapSize || std::memcmp(wrap.data(), WrapMagic, 4) != 0 || wrap[4] != 1) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(wrap.data());
  std::uint32_t iterations = 0;
  for (int i = 0; i < 4; ++i) iterations |= std::uint32_t{p[5 + i]} << (8 * i);
  // A count far beyond the program's own is damage, not a derivation of minutes.
  if (iterations == 0 || iterations > rt::KeyDerivationIterationLimit()) return std::nullopt;
  rt::os::AesKey wrapping;
  const bool derived = PasswordKey(password, p + SaltOffset, iterations, wrapping);
  auto gcm = derived ? rt::os::AesGcm::Make(wrapping) : nullptr;
  rt::os::Wipe(wrapping.data(), wrapping.size());
  std::string key(KeySize, '\0');
  if (!gcm || !gcm->Open(p + NonceOffset, p, SaltOffset + 16, p + SealedOffset, key.data(), KeySize, p + TagOffset)) {
    rt::os::Wipe(key.data(), key.size());
    return std::nullopt;
  }
  return key;
}

// True when the wrap holds `key` and was made for the master record that keeps `kept`: cheap, for
// whoever knows the key.
bool WrapsUnder(std::string_view wrap, std::string_view key, std::string_view kept) {
  if (wrap.size() != WrapSize || std::memcmp(wrap.data(), WrapMagic, 4) != 0 || wrap[4] != 1) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(wrap.data());
  unsigned char check[32];
  return Check(key, p + SaltOffset, kept, check) && std::memcmp(check, p + CheckOffset, 32) == 0;
}

int WrapInto(std::string_view key, std::string_view password, std::string_view kept) {
  auto wrap = Wrap(key, password, kept);
  if (!wrap) return rt::ErrorCode();
  // The new wrap first, beside the one before; then the one before goes. Cut short in between,
  // both passwords open the file until the next start or log-on keeps the one of the master record.
  int rc = rt::WriteKeySlot(DataFileName(), *wrap);
  if (rc == 0) rc = rt::KeepNewestKeySlot(DataFileName());
  return rc;
}

// ---------------------------------------------------------------- the data file

struct Probe {
  int rc = 0;
  bool hasMaster = false;
  MasterRecord master{};
  ~Probe() { rt::os::Wipe(&master, sizeof master); }
};

// Opens the master table read-only with `key`, without creating anything, and reads the master
// record (the one with the lowest identifier).
void OpenWith(const std::string& key, Probe& probe) {
  rt::TableDecl decl = OVMAS.CurrentDecl();
  decl.owner = key;
  decl.ownerKind = rt::OwnerKind::RandomKey;
  decl.create = false;
  rt::Table table(decl);
  table.SetBuffer(&probe.master);
  probe.rc = table.Open(rt::ReadOnlyDenyNone);
  if (probe.rc != 0) return;
  probe.hasMaster = table.SetKeyOrder(MAS_K_MAS_ID) == 0 && table.Next() == 0;
  table.Close();
}

// Brings the file's wraps in line with the master record: the newest made for what the record
// keeps now, the one before dropped. Cheap when all is well. A new wrap needs the password: it is
// written here when the record keeps the password itself (blank, click codes, an earlier version's
// record); under a verifier it waits for the next log-on, which knows the password
// (KeepDataFileKey). `password`: the master password when known, else nothing.
int KeepInLine(const std::string& key, std::string_view kept, std::optional<std::string_view> password) {
  std::vector<std::string> wraps;
  if (const int rc = rt::ReadKeySlots(DataFileName(), wraps); rc != 0) return rc;
  if (!wraps.empty() && WrapsUnder(wraps.front(), key, kept)) {
    return wraps.size() > 1 ? rt::KeepNewestKeySlot(DataFileName()) : 0;
  }
  if (!password) {
    if (IsMasterPasswordVerifier(kept)) return 0;
    password = kept;
  }
  return WrapInto(key, *password, kept);
}

// At start-up. Not written now (a read-only file, say): the file still opens here, and the next
// start or log-on tries again.
void Settle(const std::string& key, const Probe& probe) {
  if (!probe.hasMaster) return;  // a first setup writes it with the master password
  KeepInLine(key, rt::Clip(probe.master.Password.Raw()), std::nullopt);
}

// The key from one of the wraps that opens the file, for the entry.
std::optional<std::string> Recover(const std::vector<std::string>& wraps, std::string_view entry, Probe& probe) {
  for (const std::string& wrap : wraps) {
    auto key = Unwrap(wrap, entry);
    if (!key) continue;
    OpenWith(*key, probe);
    if (probe.rc != rt::BadOwner) return key;
    rt::os::Wipe(key->data(), key->size());
  }
  return std::nullopt;
}

}  // namespace

std::string InstallationOwnerKey() {
  std::lock_guard lock(keyMutex);
  return InstallationKeyLocked(true, nullptr);
}

void ForgetInstallationKey() {
  std::lock_guard lock(keyMutex);
  rt::os::Wipe(knownKey.data(), knownKey.size());
  rt::os::Wipe(recoveredKey.data(), recoveredKey.size());
  knownBlob.clear();
  knownKey.clear();
  recoveredKey.clear();
}

int KeepDataFileKey(std::string_view masterPassword) {
  const std::string key(DataFileOwnerKey.Get().Raw());
  if (rt::IsBlank(key)) {
    rt::SetError(rt::BadOwner);
    return rt::BadOwner;
  }
  Probe probe;
  OpenWith(key, probe);
  if (probe.rc != 0) return probe.rc;
  const std::string_view kept = rt::Clip(probe.master.Password.Raw());
  // A record that keeps its password in clear says which password it is: never a wrap made for it
  // under another one.
  if (!probe.hasMaster || (!IsMasterPasswordVerifier(kept) && !SameSecretText(kept, masterPassword))) {
    rt::SetError(rt::BadOwner);
    return rt::BadOwner;
  }
  return KeepInLine(key, kept, rt::Clip(masterPassword));
}

bool UnlockDataFile(const std::function<std::string()>& askPassword) {
  bool unavailable = false;
  std::string key;
  {
    std::lock_guard lock(keyMutex);
    key = InstallationKeyLocked(true, &unavailable);
  }
  Probe probe;
  if (!key.empty()) {
    DataFileOwnerKey.Set(rt::String<40>(key));
    OpenWith(key, probe);
    if (probe.rc != rt::BadOwner) {
      if (probe.rc == 0) Settle(key, probe);
      // A missing file is made by the frame; other failures the frame's open reports.
      return true;
    }
  } else if (!unavailable) {
    rt::Message(WithFile(NoInstallationKey, LastErrorText()), DataFileCaption, rt::MessageIcon::Exclamation);
    return false;
  } else if (!rt::os::FileExists(DataFilePath())) {
    // The installation's key is another user's, and there is no file that needs it: this user
    // starts with a key of their own.
    auto drawn = DrawKey();
    if (!drawn || !AdoptKey(*drawn)) {
      if (!drawn) rt::SetDriverError(0, "No random numbers from the system");
      rt::Message(WithFile(NoInstallationKey, LastErrorText()), DataFileCaption, rt::MessageIcon::Exclamation);
      return false;
    }
    return true;
  }

  // The file was written under another key: its wraps give it to whoever knows its password.
  std::vector<std::string> wraps;
  if (rt::ReadKeySlots(DataFileName(), wraps) != 0 || wraps.empty()) {
    rt::Message(WithFile(NoCopyOfTheKey), DataFileCaption, rt::MessageIcon::Exclamation);
    return false;
  }
  // A file without a master password opens without asking.
  std::optional<std::string> found = Recover(wraps, "", probe);
  bool told = false;
  while (!found) {
    if (!told) rt::Message(WithFile(AskForDataFilePassword), DataFileCaption, rt::MessageIcon::Information);
    told = true;
    Secret entry(askPassword());
    if (entry.value == "**Cancelled**") return false;
    found = Recover(wraps, rt::Clip(entry.value), probe);
    if (!found) rt::Message("The password you have entered is incorrect.", "Access Denied");
  }
  Secret recovered(std::move(*found));
  if (!AdoptKey(recovered.value))
    rt::Message(WithFile(KeyNotKept, LastErrorText()), DataFileCaption, rt::MessageIcon::Exclamation);
  if (probe.rc == 0) Settle(recovered.value, probe);
  return true;
}
