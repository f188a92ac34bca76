#pragma once
// The table API that every table of the system uses, whatever driver stores it.
//
// A table is declared once (TableDecl: name, driver, owner, record layout, layout version, keys,
// BLOBs). A Table is one opener's handle on it: the open state of one thread (or of the whole
// process, for a table with one record buffer per process) with its own pointer to a record
// buffer that the caller owns. Operations move records between that buffer and the file.
//
//   rt::TableDecl decl;
//   decl.label = "OVCAT";
//   decl.name = "Orvalis\\!Category";          // file "Orvalis.TPS", table "Category"
//   decl.owner = ownerKey;                      // encrypts; blank: no owner
//   decl.layout = &CategoryLayout();
//   decl.version = 2;
//   decl.keys = {{"K_Category", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank, "Category"}};
//
//   CategoryRecord buffer;
//   rt::Table table(decl);
//   table.SetBuffer(&buffer);
//   if (table.Open(rt::ReadWriteDenyNone) != 0) ... rt::ErrorCode() ...
//   buffer.Category = "Personal";
//   if (table.Get(1) == 0) ...                  // by key 1, its components taken from the buffer
//
// Every operation returns 0 on success or an error code (platform/core/Errors.h), which it also
// leaves for rt::ErrorCode(); driver failures of the operating system give DriverError with the
// system's own code and text. Nothing here throws.
//
// Threads: a Table is used by one thread at a time. Open modes, holds, locks and transactions
// work between handles, whether they belong to one thread, several threads or several processes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Layout.h"

namespace rt {

// Access modes of Open: the low digit is what this opener does (0 read, 2 read and write), the
// high digit what it allows others (1 nothing, 2 reading only, 4 everything; 0 as 4).
enum AccessMode : int {
  ReadOnly = 0x00,
  ReadWriteDenyAll = 0x12,
  ReadWriteDenyWrite = 0x22,
  ReadOnlyDenyNone = 0x40,
  ReadWriteDenyNone = 0x42,
};

// Flags of a key.
enum KeyFlag : unsigned {
  KeyUnique = 1,          // else duplicates allowed
  KeyPrimary = 2,
  KeyExcludesBlank = 4,   // records whose key fields are all blank or zero are left out
  KeyAutoNumber = 8,      // Add gives the last component, when it is 0, the highest value + 1
};

// A key: its components are field numbers of the record layout, each in ascending order. Every
// key compares text without regard to case (rt::Upper) and ignores trailing blanks; records with
// equal key values follow one another in the order they were added.
struct KeyDecl {
  std::string name;             // "K_PAS_ID" (without prefix)
  std::vector<int> components;  // field numbers, from 1
  unsigned flags = 0;           // KeyFlag bits
  std::string description;      // at most 80 characters: what a duplicate-key message shows

  bool Unique() const { return (flags & KeyUnique) != 0; }
  bool Primary() const { return (flags & KeyPrimary) != 0; }
  bool ExcludesBlank() const { return (flags & KeyExcludesBlank) != 0; }
  bool AutoNumber() const { return (flags & KeyAutoNumber) != 0; }
  friend bool operator==(const KeyDecl&, const KeyDecl&) = default;
};

// The driver names.
inline constexpr std::string_view IndexedDriver = "TOPSPEED";  // the encrypted indexed store
inline constexpr std::string_view CommaDriver = "BASIC";       // comma-separated text
inline constexpr std::string_view RawDriver = "DOS";           // raw bytes in fixed records

// What an owner is, which says how it becomes a file's key. A password that a person typed is
// stretched with PBKDF2-HMAC-SHA256 (KeyDerivationIterations), which makes guessing it slow; a key
// drawn at random (at least 128 bits of it, as the installation's key has) needs no stretching
// and takes one HKDF-SHA256 step, so that opening costs nothing. A new file records which it was
// made with, and every later open follows the file.
enum class OwnerKind : unsigned char { Password, RandomKey };

struct TableDecl {
  std::string label;                        // "OVPAS": names the table in messages
  // The indexed store: "file\!table" for a table inside a multi-table file, or a plain file
  // name for a file of one table; a file name without extension gets ".TPS".
  std::string name;
  std::string driver = std::string(IndexedDriver);
  std::string owner;                        // owner password; blank: none
  OwnerKind ownerKind = OwnerKind::Password;  // how a new file turns the owner into its key
  bool create = true;                       // a write open creates the table when it is missing
  const RecordLayout* layout = nullptr;     // must outlive every Table of the declaration
  int version = 0;                          // layout version, stored with the table
  std::vector<KeyDecl> keys;                // numbered from 1 in this order
  int blobs = 0;                            // BLOBs per record, numbered from 1
};

// A record's place in its table, to read it again later (Reget) or to start reading there
// (SetPosition). Opaque text of its driver; empty when there is no current record.
using Position = std::string;

// Progress of a key rebuild, as events for a window: the driver calls back with one of these and
// the share done so far in percent.
enum BuildEvent : int {
  BuildFileProgress = 0x240,
  BuildKeyProgress = 0x241,
  BuildDone = 0x242,
};
// Returning false asks the rebuild to stop reporting progress (it still completes).
using BuildProgress = std::function<bool(int event, int percent)>;

class TableDriver;

class Table {
 public:
  explicit Table(TableDecl decl);
  ~Table();  // closes
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const TableDecl& Decl() const { return decl_; }
  // The name (the encrypted-file store changes it before each open) and the owner password
  // take effect at the next open.
  void SetName(std::string_view name);
  void SetOwner(std::string_view owner, OwnerKind kind = OwnerKind::Password);

  // The record buffer: Layout().Length() bytes, owned by the caller.
  void SetBuffer(void* record) { buffer_ = record; }
  void* Buffer() const { return buffer_; }

  // ---- Files
  // Opens the table; a missing table is created when the declaration asks for it and the mode
  // writes (a read-only open never creates anything). Errors: FileNotFound, AccessDenied (an
  // opener's mode excludes this one), FileLocked, BadOwner, InvalidFile, LayoutDiffers (the
  // stored layout or version differs from the declared one), KeysNeedRebuild (the stored keys
  // differ from the declared ones: BuildKeys adopts the declared keys), AlreadyOpen.
  int Open(int mode = ReadWriteDenyNone);
  // Opens with the layout and keys stored in the file whatever the declaration says (the
  // upgrade kit reads an old table this way); Layout() and Keys() then describe the stored ones
  // and the buffer must be Layout().Length() bytes.
  int OpenAsStored(int mode = ReadWriteDenyNone);
  int Close();
  bool IsOpen() const;
  // True when the open table's file could not be read at its newest commit (a power loss cut it
  // short, or it was damaged) and was opened at the commit before it: the latest changes to the
  // file are lost, which the user should hear.
  bool LostLatestCommit() const;
  // The layout and keys in use: the declared ones, or the stored ones after OpenAsStored.
  const RecordLayout& Layout() const;
  const std::vector<KeyDecl>& Keys() const;
  // After an open that succeeded or failed with LayoutDiffers: the stored layout version and
  // the stored record layout (field names without prefix, types, offsets and sizes); -1 and
  // null when unknown.
  int StoredVersion() const;
  const RecordLayout* StoredLayout() const;

  // Creates the table empty (an existing one of the name is replaced); the handle stays closed.
  int Create();
  // Removes the table (a whole file when the name names one). Fails with AccessDenied while
  // anyone has it open.
  int Remove();
  // Renames the table: for "file\!table" names inside the same file, else the file.
  int Rename(std::string_view newName);

  // ---- Records
  std::int64_t Records();
  // Key number (1..) of a key by name ("K_Category" or "CAT:K_Category"); 0 when unknown.
  int KeyNumber(std::string_view name) const;

  // Reads the first record whose key `key` equals the key fields of the buffer; RecordNotFound
  // when none. Does not change where Next and Previous go.
  int Get(int key);
  // Sequential reading: Next and Previous read from where Set placed the handle.
  int SetFileOrder();               // file order (the order in which records were added)
  int SetKeyOrder(int key);         // key order from the first (Next) or last (Previous) record
  int SetKeyOrderFrom(int key);     // from the key value in the buffer: Next gives the first
                                    // record >= it, Previous the last <= it
  int SetPosition(int key, const Position& position);  // key 0: file order; from that record
  int Next();                       // NoRecord at the end
  int Previous();
  // The position of the record last read or written; empty when there is none.
  Position CurrentPosition() const;
  // Reads the record at a position; RecordNotFound when it has been deleted since.
  int Reget(const Position& position);

  // Adds the buffer as a new record (auto-numbering first), with its BLOBs. DuplicateKey when a
  // unique key already holds its value.
  int Add();
  // Writes the buffer back over the record last read (RecordChanged when it was read under
  // Watch and another opener has written it since), or deletes that record.
  int Put();
  int Delete();

  // ---- Concurrency
  // The next read remembers the record's version: Put and Delete then refuse with RecordChanged
  // once another opener has written it.
  void Watch();
  // The next read also holds the record against holds by other openers, waiting up to the given
  // seconds (RecordHeld when it stays held: the record is not read). A new hold releases the
  // previous one.
  void Hold(int waitSeconds);
  void Release();
  // Locks the table against other openers' writes, locks and transactions, waiting up to the
  // given seconds (FileLocked).
  int Lock(int waitSeconds);
  int Unlock();

  // Text commands of the driver: "QUICKSCAN=on", "FULLBUILD=on", "RECOVER=1", "RECOVER=0",
  // "IGNORESTATUS=ON", "IGNORESTATUS=OFF", "HELD" (answers "ON" when the record last read is
  // held by another opener, else "OFF"), "Recover=<seconds>" (written so: the next open waits
  // up to that long for openers that exclude it; works on a closed table too). Unknown commands
  // answer "".
  std::string Send(std::string_view command);

  // ---- Maintenance (the handle must be open for writing)
  // Builds every key anew from the records (and adopts the declared keys).
  int BuildKeys(const BuildProgress& progress = {});
  // Rewrites the table compactly and gives unused space back.
  int Pack();

  // ---- BLOBs of the current record, numbered from 1 (at most 2 GiB - 1 bytes each). They
  // travel with the record: a read loads them, Add and Put store them.
  std::int64_t BlobSize(int blob) const;
  int SetBlobSize(int blob, std::int64_t size);   // grows with zero bytes or cuts; BlobTooBig
  int BlobByte(int blob, std::int64_t pos) const;  // 0..255, or -1 outside the BLOB
  int SetBlobByte(int blob, std::int64_t pos, unsigned char byte);
  // Bulk access; reading stops at the end (the count read comes back), writing grows the BLOB.
  std::int64_t ReadBlob(int blob, std::int64_t pos, void* out, std::size_t count) const;
  int WriteBlob(int blob, std::int64_t pos, const void* in, std::size_t count);

  // For drivers.
  std::vector<std::string>& BlobData() { return blobs_; }
  TableDriver* Driver() const { return driver_.get(); }

 private:
  int OpenWith(int mode, bool asStored);
  int Done(int code);
  std::unique_ptr<TableDriver> MakeDriver();

  TableDecl decl_;
  void* buffer_ = nullptr;
  std::unique_ptr<TableDriver> driver_;
  std::vector<std::string> blobs_;
  // Stored layout info kept after a LayoutDiffers failure, for the upgrade kit.
  int recoverMs_ = 0;
  int failedStoredVersion_ = -1;
  std::unique_ptr<RecordLayout> failedStoredLayout_;
};

// ---- Transactions of the calling thread over several open tables. Begin waits up to the given
// seconds for the other openers' writes (FileLocked); TransactionActive when one is running. Until
// Commit the other openers see none of the changes; Rollback forgets them. A transaction over
// tables of one file commits all or nothing even when the process dies; over several files each
// file commits all or nothing.
int BeginTransaction(const std::vector<Table*>& tables, int waitSeconds);
int CommitTransaction();
int RollbackTransaction();
bool InTransaction();

// ---- Settings of the indexed store.
// PBKDF2-HMAC-SHA256 iterations for files created from now on (each file records its own).
void SetKeyDerivationIterations(std::uint32_t iterations);
std::uint32_t KeyDerivationIterations();
inline constexpr std::uint32_t DefaultKeyDerivationIterations = 600000;
// The most iterations a stored count may ask for (a file's header, a wrapped key, a kept hash):
// four times the setting or the default, whichever is larger. A count beyond it is damage, refused
// at once rather than derived for minutes.
std::uint32_t KeyDerivationIterationLimit();
// How long a write outside a transaction waits for another opener's write to finish.
void SetWriteWaitMilliseconds(int milliseconds);

}  // namespace rt
