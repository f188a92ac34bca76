#include "data/BlobTransfer.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>

#include "data/FilesAside.h"
#include "data/Tables.h"
#include "platform/core/Text.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/os/File.h"
#include "platform/store/dos/DosDriver.h"

namespace {

// ByteFile, its name and its buffer are one for the process.
std::mutex transferMutex;
// The blocks of the last transfer (under transferMutex).
std::vector<std::size_t> lastBlocks;

std::string Cut(std::string_view name) { return std::string(name.substr(0, rt::CutPoint(name, 255))); }

}  // namespace

std::int32_t FileToBlob(rt::TableFile& table, int blob, std::string_view fileName) {
  std::lock_guard lock(transferMutex);
  lastBlocks.clear();
  rt::Table& target = table.Handle();
  ByteFile.SetName(Cut(fileName));
  if (target.SetBlobSize(blob, 0) != 0) return 0;

  rt::Table& file = ByteFile.Handle();
  if (file.IsOpen()) file.Close();
  file.SetName(ByteFile.Name());
  if (rt::ds_FileOpen(file, rt::ReadOnly) != 0) return 0;

  std::int64_t total = rt::RawFileSize(file);
  if (total <= 0 || total > std::numeric_limits<std::int32_t>::max() || target.SetBlobSize(blob, total) != 0) {
    file.Close();
    return 0;
  }
  std::int64_t position = 0;
  file.SetFileOrder();
  while (position < total) {
    if (file.Next() != 0) {
      file.Close();
      return 0;
    }
    lastBlocks.push_back(rt::RawBytesRead(file));
    std::int64_t length = std::min<std::int64_t>(static_cast<std::int64_t>(ByteBlockSize), total - position);
    target.WriteBlob(blob, position, DOS->BYTES.data(), static_cast<std::size_t>(length));
    position += length;
  }
  file.Close();
  return static_cast<std::int32_t>(total);
}

std::uint8_t BlobToFile(rt::TableFile& table, int blob, std::string_view fileName) {
  std::lock_guard lock(transferMutex);
  lastBlocks.clear();
  rt::Table& source = table.Handle();
  if (blob < 1 || blob > static_cast<int>(source.BlobData().size())) return 0;
  std::int64_t size = source.BlobSize(blob);
  std::string target = Cut(fileName);
  ByteFile.SetName(target);
  if (target.empty()) return 0;

  // Written aside, and put in the target's place only when complete. The name beside it is
  // short, so that a long target name does not make it too long for the system.
  std::size_t slash = target.find_last_of("\\/");
  std::string aside = rt::os::SiblingTempName((slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "blob");
  rt::Table& file = ByteFile.Handle();
  if (file.IsOpen()) file.Close();
  file.SetName(aside);
  // The bytes are the document in clear: recorded first, so that the next start removes them
  // when this run is killed before they are in place.
  if (!NoteFileAside(aside)) return 0;
  auto fail = [&] {
    if (file.IsOpen()) file.Close();
    file.Remove();
    ForgetFileAside(aside);
    return std::uint8_t{0};
  };
  if (file.Create() != 0) return fail();
  if (rt::ds_FileOpen(file, rt::ReadWriteDenyWrite) != 0) return fail();

  for (std::int64_t position = 0; position < size;) {
    std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(ByteBlockSize, size - position));
    if (source.ReadBlob(blob, position, DOS->BYTES.data(), length) != static_cast<std::int64_t>(length)) return fail();
    if (rt::AddRaw(file, length) != 0) return fail();
    lastBlocks.push_back(length);
    position += static_cast<std::int64_t>(length);
  }
  if (file.Close() != 0) return fail();
  if (file.Rename(target) != 0) return fail();
  ForgetFileAside(aside);
  return 1;
}

std::vector<std::size_t> LastTransferBlocks() {
  std::lock_guard lock(transferMutex);
  return lastBlocks;
}
