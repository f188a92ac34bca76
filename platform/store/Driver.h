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
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/Table.h"

namespace rt {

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

  // Transactions (BeginTransaction and friends call these for each table named): a driver
  // without transactions accepts them and writes at once.
  virtual int TransactionBegin(int /*waitSeconds*/) { return 0; }
  virtual int TransactionCommit() { return 0; }
  virtual int TransactionRollback() { return 0; }

 protected:
  Table& table_;
};

using DriverFactory = std::unique_ptr<TableDriver> (*)(Table& table);

// The factory of a driver by name (without regard to case); null when unknown. The built-in
// drivers are always known; RegisterDriver adds or replaces one.
DriverFactory FindDriver(std::string_view name);
void RegisterDriver(std::string_view name, DriverFactory factory);

}  // namespace rt
