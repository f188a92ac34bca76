// The key slots of a store file's header (platform/store/KeySlot.h). Slot layout, at
// KeySlotOffset[i] (Format.h): "OvKS" | sequence (8, LE) | length (2, LE) | bytes | SHA-256 of
// everything before it. An all-zero slot is empty; a slot whose checksum fails (a torn write) is
// as good as empty, and the other slot still holds what was there before.
#include "platform/store/KeySlot.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/core/Errors.h"
#include "platform/os/Crypto.h"
#include "platform/os/File.h"
#include "platform/store/indexed/Format.h"
#include "platform/store/indexed/IndexedDriver.h"

namespace rt {

namespace {

using namespace store;

// Reads and replaces the two key slots in a store file's header without going through the pager.
// Each public function opens the file by table name, and ReadSlots checks both slots before Newest
// ranks them by sequence. A write goes to the slot that does not hold the newest bytes, so a write
// cut short leaves those readable. Both writing functions hold SlotLock from before they read the
// slots until the new slot is synced.
constexpr char SlotMagic[4] = {'O', 'v', 'K', 'S'};
constexpr std::size_t SlotHead = 4 + 8 + 2;
// The head takes 14 bytes and the checksum 32, so a slot at full capacity ends exactly at
// KeySlotSize. The buffers of that size below rely on this.
static_assert(SlotHead + KeySlotCapacity + 32 == KeySlotSize);

struct Slot {
  bool valid = false;
  std::uint64_t sequence = 0;
  std::string bytes;
};

int Failure() {
  const auto& e = os::LastOsError();
  SetDriverError(e.code, e.text.empty() ? "File system error" : e.text);
  return DriverError;
}

// Never creates a file. When an existing file cannot be opened, a writer gets AccessDenied, while
// a reader gets the system's own error through Failure.
int OpenStore(std::string_view name, bool write, std::unique_ptr<os::File>& file) {
  std::string path;
  if (!StoreFilePath(name, path)) return BadName;
  bool notFound = false;
  file = os::File::Open(path, write, os::OpenFile::Existing, &notFound);
  if (!file) return notFound ? FileNotFound : write ? AccessDenied : Failure();
  return 0;
}

// Reads both slots of an open store file.
int ReadSlots(os::File& file, Slot slots[2]) {
  unsigned char head[8];
  std::size_t got = 0;
  if (!file.ReadAt(0, head, sizeof head, got)) return Failure();
  if (got < sizeof head || std::memcmp(head, Magic, sizeof Magic) != 0) return InvalidFile;
  for (int i = 0; i < 2; ++i) {
    unsigned char raw[KeySlotSize];
    slots[i] = Slot{};
    if (!file.ReadAt(KeySlotOffset[i], raw, KeySlotSize, got)) return Failure();
    if (got < KeySlotSize || std::memcmp(raw, SlotMagic, sizeof SlotMagic) != 0) continue;
    const std::size_t length = GetLE(raw + 12, 2);
    // The two length bytes can say up to 65535, so they are checked before the hash below reads
    // that far into raw.
    if (length > KeySlotCapacity) continue;
    unsigned char sum[32];
    if (!os::Sha256(raw, SlotHead + length, sum) || std::memcmp(sum, raw + SlotHead + length, 32) != 0) continue;
    slots[i].valid = true;
    slots[i].sequence = GetLE(raw + 4, 8);
    slots[i].bytes.assign(reinterpret_cast<const char*>(raw + SlotHead), length);
  }
  return 0;
}

// The slot holding the newest bytes, -1 when both are empty.
int Newest(const Slot slots[2]) {
  // With sequences 7 and 8 the result is slot 1; a tie goes to slot 0.
  if (slots[0].valid && (!slots[1].valid || slots[0].sequence >= slots[1].sequence)) return 0;
  return slots[1].valid ? 1 : -1;
}

// One writer of the slots at a time, among threads and processes.
class SlotLock {
 public:
  explicit SlotLock(os::File& file) : file_(file) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The lock is tried at least once, then about every 5 ms for two seconds. The caller must ask
    // Held, as the constructor reports no failure.
    while (!(held_ = file_.TryLock(KeySlotLock, 1, true)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~SlotLock() {
    if (held_) file_.Unlock(KeySlotLock, 1);
  }
  SlotLock(const SlotLock&) = delete;
  SlotLock& operator=(const SlotLock&) = delete;
  bool Held() const { return held_; }

 private:
  os::File& file_;
  bool held_ = false;
};

int PutSlot(os::File& file, int at, const unsigned char* raw) {
  if (!file.WriteAt(KeySlotOffset[at], raw, KeySlotSize) || !file.Sync()) return Failure();
  return 0;
}

}  // namespace

// Success with an empty list means that the file holds no valid slot.
int ReadKeySlots(std::string_view name, std::vector<std::string>& newestFirst) {
  newestFirst.clear();
  std::unique_ptr<os::File> file;
  int rc = OpenStore(name, false, file);
  if (rc) return rc;
  Slot slots[2];
  if ((rc = ReadSlots(*file, slots))) return rc;
  const int newest = Newest(slots);
  if (newest < 0) return 0;
  newestFirst.push_back(std::move(slots[newest].bytes));
  if (slots[1 - newest].valid) newestFirst.push_back(std::move(slots[1 - newest].bytes));
  return 0;
}

int WriteKeySlot(std::string_view name, std::string_view bytes) {
  if (bytes.size() > KeySlotCapacity) return BadName;
  std::unique_ptr<os::File> file;
  int rc = OpenStore(name, true, file);
  if (rc) return rc;
  // Declared after file, so the lock is released before the file closes. Reading the slots before
  // taking it could let two writers pick the same slot and sequence.
  SlotLock lock(*file);
  if (!lock.Held()) return FileLocked;
  Slot slots[2];
  if ((rc = ReadSlots(*file, slots))) return rc;
  const int newest = Newest(slots);
  // With sequence 5 in slot 0 and 4 in slot 1, the bytes go to slot 1 as 6. With both empty, slot
  // 0 gets sequence 1.
  const int at = newest < 0 ? 0 : 1 - newest;
  unsigned char raw[KeySlotSize] = {};
  std::memcpy(raw, SlotMagic, sizeof SlotMagic);
  PutLE(raw + 4, newest < 0 ? 1 : slots[newest].sequence + 1, 8);
  PutLE(raw + 12, bytes.size(), 2);
  std::memcpy(raw + SlotHead, bytes.data(), bytes.size());
  if (!os::Sha256(raw, SlotHead + bytes.size(), raw + SlotHead + bytes.size())) {
    SetDriverError(0, "Hashing failed");
    return DriverError;
  }
  rc = PutSlot(*file, at, raw);
  os::Wipe(raw, sizeof raw);
  return rc;
}

// Clears the older slot, so that ReadKeySlots then returns one entry. With fewer than two valid
// slots nothing is written.
int KeepNewestKeySlot(std::string_view name) {
  std::unique_ptr<os::File> file;
  int rc = OpenStore(name, true, file);
  if (rc) return rc;
  SlotLock lock(*file);
  if (!lock.Held()) return FileLocked;
  Slot slots[2];
  if ((rc = ReadSlots(*file, slots))) return rc;
  const int newest = Newest(slots);
  if (newest < 0 || !slots[1 - newest].valid) return 0;
  // Zeros fail the SlotMagic comparison in ReadSlots, so the slot counts as empty and the next
  // WriteKeySlot picks it.
  const unsigned char empty[KeySlotSize] = {};
  return PutSlot(*file, 1 - newest, empty);
}

}  // namespace rt
