#pragma once
// The class library's table objects.
//
// TableFile is a table as the program declares it (rt::TableDecl) together with its record
// buffer and its open state: one of each for every thread (tables declared per thread) or one
// for the whole process. The buffer is what the program reads and writes through the record's
// fields; the open state is an rt::Table handle with a count of its users.
//
// TableAccess is the object through which the program opens, reads and writes one table: the
// open with its recovery (create when missing, rebuild damaged keys, wait for a lock, fall back
// to reading only), defaults of a new record, field checks before every insert and update, and
// error messages that name the table. The program derives one class per table and overrides the
// virtual operations it needs; an override that adds to the library's behaviour calls the base
// operation.
//
//   class OVCATAccessClass : public rt::TableAccess {
//     int Open() override { BuildFileOwnerKey(); return TableAccess::Open(); }
//   };
//
// Every operation works on the calling thread's buffer and handle (for a per-thread table).
// Results: 0 for success, else an error code (platform/core/Errors.h), also left for
// rt::ErrorCode(); a failed field check gives FieldCheckFailed (its message has been shown).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/Layout.h"
#include "platform/core/Threads.h"
#include "platform/store/Table.h"

namespace rt {

class ErrorReporter;

// The result of an insert or update that a field check refused.
inline constexpr int FieldCheckFailed = 1001;

// Standard messages of the table objects that the reporter's table may lack; Init adds them
// when it does.
enum TableMessage : int {
  MsgInsertFailed = 80,   // "Record Insert Error"
  MsgUpdateFailed = 81,   // "Record Update Error"
  MsgDeleteFailed = 82,   // "Record Delete Error"
};

// How every table access object opens its table: a plain open, unless a kit above this layer
// passes its own open in at start-up (the upgrade kit, which converts a registered table stored
// by an older layout before it opens it). The result and rt::ErrorCode() read as after a plain
// open.
using TableOpener = int (*)(Table& table, int mode);
void UseTableOpener(TableOpener opener);

class TableFile {
 public:
  enum Scope { OnePerThread, OnePerProcess };

  // The declaration's layout must outlive the object. The name and the owner given in the
  // declaration are the starting values of the name variable and the owner.
  TableFile(TableDecl decl, Scope scope);
  virtual ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  const std::string& Label() const { return decl_.label; }
  const RecordLayout& Layout() const { return *decl_.layout; }
  const std::vector<KeyDecl>& Keys() const { return decl_.keys; }
  int Version() const { return decl_.version; }
  const std::string& Driver() const { return decl_.driver; }
  bool PerThread() const { return scope_ == OnePerThread; }

  // The file name that the next open uses: for a name variable, at most 255 bytes (a longer
  // name is cut).
  void SetName(std::string_view name);
  std::string Name() const;
  // Where the owner password comes from: asked at every open (blank: no owner).
  void SetOwnerSource(std::function<std::string()> owner);

  // The declaration as the next open sees it (current name and owner).
  TableDecl CurrentDecl() const;

  // The calling thread's record buffer (Layout().Length() bytes), or the process's.
  void* Buffer();
  // The calling thread's handle on the table, or the process's: open state, position, BLOBs.
  Table& Handle();
  // How many users have the table open through TableAccess (the calling thread's count for a
  // per-thread table).
  int& Users();

 private:
  struct Slot;
  Slot& Current();
  std::unique_ptr<Slot> MakeSlot();

  TableDecl decl_;
  Scope scope_;
  mutable std::mutex mutex_;  // name and owner
  std::function<std::string()> owner_;
  std::once_flag processSlotMade_;
  std::unique_ptr<Slot> processSlot_;
  std::unique_ptr<rt::PerThread<Slot>> threadSlots_;
};

// A TableFile whose buffer is a Record: table->Field reads and writes the calling thread's buffer.
template <class Record>
class TableFileOf : public TableFile {
 public:
  TableFileOf(TableDecl decl, Scope scope) : TableFile(std::move(decl), scope) {}
  Record* operator->() { return static_cast<Record*>(Buffer()); }
  Record& operator*() { return *static_cast<Record*>(Buffer()); }

  // The record the buffer was last read from or written to, as the file holds it now (another
  // window may have stored it since), with the buffer's own edits left as they are. False when
  // the buffer is on no record or the record cannot be read.
  bool ReadStored(Record& stored) {
    Table& table = Handle();
    const Position at = table.CurrentPosition();
    if (at.empty()) return false;
    const Record edited = **this;
    const bool read = table.Reget(at) == 0;
    if (read) stored = **this;
    **this = edited;
    return read;
  }
};

class TableAccess {
 public:
  TableAccess() = default;
  virtual ~TableAccess() = default;
  TableAccess(const TableAccess&) = delete;
  TableAccess& operator=(const TableAccess&) = delete;

  // ---- settings
  // Attaches the table and the error reporter for its messages. The lock-recovery wait is 10
  // seconds, the open mode read and write shared with everyone. Whether a missing table is
  // created is the declaration's `create`.
  void Init(TableFile& file, ErrorReporter& reporter);
  void Kill();
  bool Initialised() const { return file_ != nullptr; }
  TableFile& File() const { return *file_; }
  ErrorReporter& Reporter() const { return *reporter_; }
  // Seconds that the open waits for openers that keep the file to themselves.
  void SetLockRecover(int seconds) { lockRecover_ = seconds; }
  int LockRecover() const { return lockRecover_; }
  void SetOpenMode(int mode) { openMode_ = mode; }
  int OpenMode() const { return openMode_; }

  // ---- virtual operations
  // Opens the table for one more user of the calling thread; the first user's open goes through
  // the table opener (UseTableOpener: the upgrade kit's once tables are registered with it) and
  // recovers as it can: a missing table is created, keys
  // that need rebuilding are rebuilt after "Invalid Key", a file kept by another opener is
  // waited for up to the lock-recovery wait and then, when writing was asked, opened read-only
  // after "Access Denied". "File Creation Error", "Key was not built" and "File Access Error"
  // are fatal.
  virtual int Open();
  // The fields of a new record, after the library cleared it (see PrimeRecord).
  virtual void PrimeDefaults() {}
  // Shows a standard message about the table; the result is the reporter's.
  virtual int ReportError(int id);
  virtual int ReportErrorWithText(int id, std::string_view text);
  // Checks one field (numbered from 1) of the buffer: 0 passes; a failure shows its message and
  // gives non-zero. The library's own check passes every field.
  virtual int ValidateField(int field);

  // ---- opening and closing
  // Opens the table for one more user of the calling thread without any message and without
  // the open's recovery (nothing is created, rebuilt or waited for); a file kept from writers
  // is opened for reading. For look-ups that must fail quietly: 0 or the error code.
  int TryOpen();
  // Gives up one user of the calling thread; the last one closes the table.
  int Close();
  bool IsOpen();
  int UseCount();

  // ---- records (the calling thread's buffer)
  // A new record: clears the buffer and its BLOBs, sets the defaults (PrimeDefaults) and gives
  // an auto-numbered key the next number when the table is open. The record last read stays
  // the current one (a later Put or Delete still reaches it).
  void PrimeRecord();
  // Checks every field from the first to the last and stops at the first failure.
  int ValidateRecord();
  // The same checks without their messages: 0 when the buffer would pass them (FieldCheckFailed
  // else), for a caller that must know before a message is shown.
  int CheckRecord();
  // Adds the buffer as a new record after the field checks; an auto-numbered key always gets the
  // key's highest value plus 1, whatever the buffer held. Insert reports failures ("Duplicate
  // Key Error" with the key's description, ...); TryInsert reports none beyond the field checks.
  int Insert();
  int TryInsert();
  // Writes the buffer back over the record last read, after the field checks (relations are
  // TableRelations' business: use its Update where children may follow).
  int Update();
  int TryUpdate();
  // Reads the record whose key `key` (numbered from 1) equals the key fields of the buffer,
  // silently; the table must be open.
  int TryFetch(int key);
  // Deletes the record last read, without looking at related tables.
  int DeleteRecord();

  // A copy of the buffer, to put back later.
  std::string SaveBuffer();
  void RestoreBuffer(const std::string& saved);

  // Reports an insert or update failure: the duplicate key's description, or the error.
  int ReportWriteError(int code, bool adding);
  // The description of the unique key whose value in the buffer another record holds ("" when
  // none); when not `adding`, the record last read does not count.
  std::string DuplicateKeyDescription(bool adding);

 private:
  int OpenFirst();
  int Write(bool add, bool report);

  TableFile* file_ = nullptr;
  ErrorReporter* reporter_ = nullptr;
  int lockRecover_ = 10;
  int openMode_ = ReadWriteDenyNone;
};

}  // namespace rt
