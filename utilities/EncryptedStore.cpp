#include "utilities/EncryptedStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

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
constexpr std::size_t SaltSize = 16;
constexpr std::size_t HashSize = 32;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += Digits[bytes[i] >> 4];
    out += Digits[bytes[i] & 15];
  }
  return out;
}

bool FromHex(std::string_view text, unsigned char* out, std::size_t size) {
  if (text.size() != size * 2) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < size; ++i) {
    int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

bool Derive(std::string_view stamp, const unsigned char* salt, std::uint32_t iterations, unsigned char* out) {
  return rt::os::DerivePbkdf2Sha256(rt::Clip(stamp), salt, SaltSize, iterations, out, HashSize);
}

std::mutex transferTurn;

// The name the store's driver is given. On Windows a folder whose name starts with "!" would make
// "\!" in the path, which the indexed store reads as "file\!table"; a forward slash names the same
// folder there without that meaning.
std::string DriverName(const std::string& path) {
#ifdef _WIN32
  std::string name = path;
  for (std::size_t at = name.find("\\!"); at != std::string::npos; at = name.find("\\!", at + 1)) name[at] = '/';
  return name;
#else
  return path;
#endif
}

// Puts OVEF's handle on the store's file with the installation's owner key.
rt::Table& StoreHandle(const std::string& path) {
  rt::Table& table = OVEF.Handle();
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
  if (rt::IsBlank(stamp)) return {};
  std::array<unsigned char, SaltSize> salt{};
  std::array<unsigned char, HashSize> hash{};
  const std::uint32_t iterations = rt::KeyDerivationIterations();
  if (!rt::os::SecureRandomBytes(salt.data(), salt.size())) return {};
  if (!Derive(stamp, salt.data(), iterations, hash.data())) return {};
  std::string kept = std::string(StampScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) +
                     "$" + Hex(hash.data(), hash.size());
  rt::os::Wipe(hash.data(), hash.size());
  return kept;
}

bool StampAccepted(std::string_view kept, std::string_view stamp) {
  kept = rt::Clip(kept);
  if (kept.empty()) return true;
  // scheme $ iterations $ salt $ hash
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t end = kept.find('$', start);
    parts.push_back(kept.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (parts.size() != 4 || parts[0] != StampScheme) return false;
  std::uint32_t iterations = 0;
  auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations == 0 ||
      iterations > MaxStampIterations)
    return false;
  std::array<unsigned char, SaltSize> salt{};
  std::array<unsigned char, HashSize> want{}, got{};
  if (!FromHex(parts[2], salt.data(), salt.size()) || !FromHex(parts[3], want.data(), want.size())) return false;
  if (rt::IsBlank(stamp) || !Derive(stamp, salt.data(), iterations, got.data())) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < HashSize; ++i) difference |= static_cast<unsigned char>(want[i] ^ got[i]);
  rt::os::Wipe(got.data(), got.size());
  return difference == 0;
}

StoreTransferTurn::~StoreTransferTurn() {
  if (held_) transferTurn.unlock();
}

bool StoreTransferTurn::Take() {
  if (!held_) held_ = transferTurn.try_lock();
  return held_;
}

StoreOpen CreateStore(const std::string& path) {
  if (rt::os::FileExists(path)) {
    rt::SetError(rt::AccessDenied);
    return StoreOpen::Failed;
  }
  rt::Table& table = StoreHandle(path);
  int rc = table.Create();
  if (rc == 0) rc = rt::ds_FileOpen(table, rt::ReadWriteDenyAll);
  if (rc != 0) {
    const int code = rt::ErrorCode(), fileCode = rt::FileErrorCode();
    const std::string fileText = rt::FileErrorText();
    RemoveStore(path);
    if (code == rt::DriverError) rt::SetDriverError(fileCode, fileText);
    else rt::SetError(code);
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
  if (OVEF.Users() > 0) OVEFAccess->Close();
  rt::Table& table = OVEF.Handle();
  if (table.IsOpen()) table.Close();
  OVEF.Users() = 0;
}

bool RemoveStore(const std::string& path) {
  CloseStore();
  return !rt::os::FileExists(path) || rt::os::RemoveFile(path);
}

std::string LastFailureText() {
  if (rt::ErrorCode() == rt::DriverError && !rt::FileErrorText().empty()) return rt::FileErrorText();
  if (rt::ErrorCode() != 0) return rt::ErrorText();
  return rt::os::LastOsError().text;
}

bool FileEqualsStoredBytes(const std::string& path) {
  auto file = rt::os::File::Open(path, false, rt::os::OpenFile::Existing);
  if (!file) return false;
  std::uint64_t size = 0;
  rt::Table& table = OVEF.Handle();
  if (!file->Size(size) || static_cast<std::int64_t>(size) != table.BlobSize(EF_Binary)) return false;
  std::vector<unsigned char> onDisk(1 << 16), stored(1 << 16);
  for (std::uint64_t position = 0; position < size;) {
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
