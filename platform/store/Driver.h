#pragma once
// The interface that a file driver implements behind rt::Table (Table.h). One TableDriver object
// serves one Table handle from its open to its close; Table creates it through the driver's
// factory, found by the declaration's driver name.
//
// Every operation returns 0 or an error code and never throws; Table leaves the code for
// rt::ErrorCode(). A driver that reports an operating-system failure calls rt::SetDriverError
// itself and returns DriverError. Defaults refuse with FileNotOpen where an operation makes no
// sense for a driver (a comma-separated file has no keys, for instance).
//
// The handle's state that a driver works with: table.Decl() (name, owner, layout, keys),
// table.Buffer() (the caller's record buffer) and table.BlobData() (the BLOBs of the current
// record).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/Table.h"

namespace rt {

// ---- Views (View.h) read through cursors of their own.

// What a view decides about a record it meets.
enum class Verdict { Take, Skip, Stop };
// Called with a record of the table's layout, read aside (not in the buffer), and, when the
// driver knows them, the bytes in use of each of its fields (by number less one: a text field's
// bytes before its trailing blanks; null when unknown), so that a filter need not read blanks.
using RecordCheck = std::function<Verdict(const void* record, const std::uint32_t* used)>;

// A view's own place in sequential reading: its order, range and place, which the handle's own
// SetKeyOrder/Next/Previous and other cursors do not move. A record that a cursor takes lands in
// the handle's buffer with its BLOBs and becomes the handle's current record (Put and Delete act
// on it); records it skips are read aside and change nothing. A cursor lives no longer than the
// driver that made it (TableDriver::Life tells when that has gone).
class ViewCursor {
 public:
  virtual ~ViewCursor() = default;
  // Key order (from 1) or file order (0); no range; the place goes to the start.
  virtual int SetOrder(int key) = 0;
  // Limits a key order to the records whose first lowCount key components are at or above those
  // of `low` and whose first highCount components are at or below those of `high` (records of
  // the layout; a count of 0 sets no limit). The place goes to the start.
  virtual int SetRange(int lowCount, const void* low, int highCount, const void* high) = 0;
  // The place: the start (Next reads the first record, Previous the last) ...
  virtual void SetStart() = 0;
  // ... a record: Next and Previous read it first when `including`, else the ones after or before
  // it (RecordNotFound when it has gone) ...
  virtual int SetPosition(const Position& position, bool including) = 0;
  // ... or a key value: Next reads the first record whose first `count` key components are at or
  // after those of `record`, Previous the last at or before them.
  virtual int SetKeyValue(int count, const void* record) = 0;
  // Reads on from the place until `check` takes a record (0), or stops, or the order or range
  // ends (NoRecord). An empty check takes every record. The place moves only to a record taken.
  virtual int Step(bool forward, const RecordCheck& check) = 0;
  // Reads the record at a position when it is within the range and `check` takes it (else
  // RecordNotFound and nothing changes); the place goes there.
  virtual int Reget(const Position& position, const RecordCheck& check) = 0;
  // The records from the start to the end (within the range) that `check` takes, or all of them
  // without a check. The place, the buffer and the current record do not change.
  virtual int Count(const RecordCheck& check, std::int64_t& count) = 0;
  // The position of the last record taken; empty when none since the place was last set.
  virtual Position CurrentPosition() const = 0;
};

struct OpenRequest {
  int mode = ReadWriteDenyNone;
  bool asStored = false;     // OpenAsStored
  int recoverMs = 0;         // how long to wait for openers that exclude this one ("Recover=")
};

class TableDriver {
 public:
  explicit TableDriver(Table& table) : table_(table) {}
  virtual ~TableDriver() = default;
  TableDriver(const TableDriver&) = delete;
  TableDriver& operator=(const TableDriver&) = delete;

  virtual int Open(const OpenRequest& request) = 0;
  virtual int Close() = 0;
  virtual const RecordLayout& Layout() const { return *table_.Decl().layout; }
  virtual const std::vector<KeyDecl>& Keys() const { return table_.Decl().keys; }
  virtual int StoredVersion() const { return -1; }
  virtual const RecordLayout* StoredLayout() const { return nullptr; }
  // See Table::LostLatestCommit.
  virtual bool LostLatestCommit() const { return false; }

  // Called on a driver that is not open.
  virtual int Create() = 0;
  virtual int Remove() = 0;
  virtual int Rename(std::string_view newName) = 0;

  virtual std::int64_t Records() = 0;
  virtual int Get(int /*key*/) { return FileNotOpen; }
  virtual int SetFileOrder() = 0;
  virtual int SetKeyOrder(int /*key*/) { return FileNotOpen; }
  virtual int SetKeyOrderFrom(int /*key*/) { return FileNotOpen; }
  virtual int SetPosition(int key, const Position& position) = 0;
  virtual int Next() = 0;
  virtual int Previous() = 0;
  virtual Position CurrentPosition() const = 0;
  virtual int Reget(const Position& position) = 0;

  virtual int Add() = 0;
  virtual int Put() = 0;
  virtual int Delete() = 0;

  virtual void Watch() {}
  virtual void Hold(int /*waitSeconds*/) {}
  virtual void Release() {}
  virtual int Lock(int /*waitSeconds*/) { return 0; }
  virtual int Unlock() { return 0; }
  virtual std::string Send(std::string_view /*command*/) { return ""; }
  virtual int BuildKeys(const BuildProgress& /*progress*/) { return 0; }
  virtual int Pack() { return 0; }
  // Overwrites and lets go of what the handle keeps of the records it read (a record read aside,
  // pages it holds on to, key values of its place in sequential reading); the table stays open,
  // and the next sequential read needs its order set again.
  virtual void ForgetRecords() {}

  // Transactions (BeginTransaction and friends call these for each table named): a driver
  // without transactions accepts them and writes at once.
  virtual int TransactionBegin(int /*waitSeconds*/) { return 0; }
  virtual int TransactionCommit() { return 0; }
  virtual int TransactionRollback() { return 0; }

  // A cursor for a view over this handle (called while open). The default reads in file order
  // through SetFileOrder, SetPosition(0, ...), Next, Previous, CurrentPosition and Reget, and
  // refuses key orders with FileNotOpen; drivers with keys give their own.
  virtual std::unique_ptr<ViewCursor> NewViewCursor();
  // Expires when this driver object goes (its handle closes), so that views notice.
  std::weak_ptr<const void> Life() const { return life_; }

 protected:
  Table& table_;

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

using DriverFactory = std::unique_ptr<TableDriver> (*)(Table& table);

// The factory of a driver by name (without regard to case); null when unknown. The built-in
// drivers are always known; RegisterDriver adds or replaces one.
DriverFactory FindDriver(std::string_view name);
void RegisterDriver(std::string_view name, DriverFactory factory);

}  // namespace rt
