/*
 * Creates, opens, closes and removes encrypted stores through OVEF's one handle, and hashes and
 * checks the stamps they carry. CreateStore and OpenStore both aim the handle at a path with
 * StoreHandle, which first drops whatever was open there, and they set OVEF's user count to 1 only
 * on success; CloseStore undoes both. FileEqualsStoredBytes reads through that same handle, so it
 * needs a store open and its record current. None of these functions takes the transfer turn
 * itself.
 */
#include "utilities/EncryptedStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "data/SecretHash.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/os/Crypto.h"
#include "platform/os/File.h"
#include "platform/os/SecureRandom.h"
#include "platform/store/Table.h"

namespace {

constexpr std::string_view StampScheme = "PBKDF2-SHA256";

std::mutex transferTurn;

// The name the store's driver is given. On Windows a folder whose name starts with "!" would make
// "\!" in the path, which the indexed store reads as "file\!table"; a forward slash names the same
// folder there without that meaning.
std::string DriverName(const std::string& path) {
#ifdef _WIN32
  std::string name = path;
  // The match position is that of the backslash, so only that character changes: "C:\!a\!b"
  // becomes "C:/!a/!b".
  for (std::size_t at = name.find("\\!"); at != std::string::npos; at = name.find("\\!", at + 1)) name[at] = '/';
  return name;
#else
  return path;
#endif
}

// Puts OVEF's handle on the store's file with the installation's owner key.
rt::Table& StoreHandle(const std::string& path) {
  rt::Table& table = OVEF.Handle();
  // A handle still open on an earlier store is closed before it gets another name and owner. The
  // count goes back to 0 with it, so a failed open leaves no user behind.
  if (table.IsOpen()) table.Close();
  OVEF.Users() = 0;
  OVEF.SetName(DriverName(path));
  const rt::TableDecl decl = OVEF.CurrentDecl();
  table.SetName(decl.name);
  table.SetOwner(decl.owner, decl.ownerKind);  // a random key: one HKDF step, no stretching
  return table;
}

StoreOpen Classify(int rc) {
  switch (rc) {
    case 0: return StoreOpen::Opened;
    case rt::FileNotFound:
    case rt::PathNotFound: return StoreOpen::Missing;
    case rt::InvalidFile:
    case rt::BadName:
    case rt::LayoutDiffers:
    case rt::KeysNeedRebuild: return StoreOpen::NotAStore;
    case rt::BadOwner: return StoreOpen::OtherOwner;
    default: return StoreOpen::Failed;
  }
}

}  // namespace

std::string HashStamp(std::string_view stamp) {
  // A blank stamp must stay blank rather than become a hash, because StampAccepted reads a blank
  // kept stamp as open to anyone.
  if (rt::IsBlank(stamp)) return {};
  return HashSecret(StampScheme, stamp);
}

bool StampAccepted(std::string_view kept, std::string_view stamp) {
  if (rt::IsBlank(kept)) return true;
  // An installation with a blank stamp is refused here before any key derivation is run.
  return !rt::IsBlank(stamp) && SecretMatchesHash(kept, StampScheme, stamp, MaxStampIterations);
}

StoreTransferTurn::~StoreTransferTurn() {
  // A std::mutex must be unlocked by the thread that locked it, so the object has to be destroyed
  // on the thread that called Take.
  if (held_) transferTurn.unlock();
}

bool StoreTransferTurn::Take() {
  // Trying to lock a std::mutex its own thread already holds is undefined, so a second Take on the
  // same object skips the lock and just answers true.
  if (!held_) held_ = transferTurn.try_lock();
  return held_;
}

StoreOpen CreateStore(const std::string& path) {
  // This check comes before StoreHandle, so a refused path leaves the handle as it was. The error
  // is set by hand because no file operation has failed that LastFailureText could report.
  if (rt::os::FileExists(path)) {
    rt::SetError(rt::AccessDenied);
    return StoreOpen::Failed;
  }
  rt::Table& table = StoreHandle(path);
  int rc = table.Create();
  if (rc == 0) rc = rt::ds_FileOpen(table, rt::ReadWriteDenyAll);
  if (rc != 0) {
    // RemoveStore closes the table and deletes the file, and either may overwrite the error state,
    // so the cause of the failure is saved first and put back afterwards. A driver error needs its
    // own code and text restored too.
    const int code = rt::ErrorCode(), fileCode = rt::FileErrorCode();
    const std::string fileText = rt::FileErrorText();
    RemoveStore(path);
    if (code == rt::DriverError) rt::SetDriverError(fileCode, fileText);
    else rt::SetError(code);
    // The path held no file at the start, so "not found" from creating it is passed on as Missing
    // and any other cause as Failed.
    return rc == rt::FileNotFound || rc == rt::PathNotFound ? StoreOpen::Missing : StoreOpen::Failed;
  }
  OVEF.Users() = 1;
  return StoreOpen::Opened;
}

StoreOpen OpenStore(const std::string& path) {
  if (!rt::os::FileExists(path)) {
    rt::SetError(rt::FileNotFound);
    return StoreOpen::Missing;
  }
  rt::Table& table = StoreHandle(path);
  StoreOpen result = Classify(rt::ds_FileOpen(table, rt::ReadOnly));
  // The file is there (checked above): "not found" then means that it holds no store's table
  // (one of the program's data files, say), which is no store, not a missing file.
  if (result == StoreOpen::Missing) result = StoreOpen::NotAStore;
  if (result == StoreOpen::Opened) OVEF.Users() = 1;
  else if (table.IsOpen()) table.Close();
  return result;
}

void CloseStore() {
  // The access object's Close is called only when a user is counted. The handle is then checked on
  // its own, which also covers a table that CreateStore opened before it failed and so never
  // counted.
  if (OVEF.Users() > 0) OVEFAccess->Close();
  rt::Table& table = OVEF.Handle();
  if (table.IsOpen()) table.Close();
  OVEF.Users() = 0;
}

bool RemoveStore(const std::string& path) {
  CloseStore();
  // True means that no file is left at the path, including when there was none to remove.
  return !rt::os::FileExists(path) || rt::os::RemoveFile(path);
}

std::string LastFailureText() {
  // The most specific text wins: the driver's own, then the runtime's, and the operating system's
  // only when the runtime holds no error code.
  if (rt::ErrorCode() == rt::DriverError && !rt::FileErrorText().empty()) return rt::FileErrorText();
  if (rt::ErrorCode() != 0) return rt::ErrorText();
  return rt::os::LastOsError().text;
}

bool FileEqualsStoredBytes(const std::string& path) {
  auto file = rt::os::File::Open(path, false, rt::os::OpenFile::Existing);
  if (!file) return false;
  std::uint64_t size = 0;
  rt::Table& table = OVEF.Handle();
  // Comparing sizes first settles most differences without reading any content. Two empty contents
  // pass here, skip the loop and count as equal.
  if (!file->Size(size) || static_cast<std::int64_t>(size) != table.BlobSize(EF_Binary)) return false;
  std::vector<unsigned char> onDisk(1 << 16), stored(1 << 16);
  for (std::uint64_t position = 0; position < size;) {
    // Both sides are read in blocks of at most 65536 bytes: 150000 bytes take two full blocks and
    // one of 18928. A short read on either side gives false, so false can also mean that the bytes
    // could not be read.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(onDisk.size(), size - position));
    std::size_t got = 0;
    if (!file->ReadAt(position, onDisk.data(), want, got) || got != want) return false;
    if (table.ReadBlob(EF_Binary, static_cast<std::int64_t>(position), stored.data(), want) !=
        static_cast<std::int64_t>(want))
      return false;
    if (!std::equal(onDisk.begin(), onDisk.begin() + static_cast<std::ptrdiff_t>(want), stored.begin())) return false;
    position += want;
  }
  return true;
}
