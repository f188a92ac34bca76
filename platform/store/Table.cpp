/*
 * Gives callers one table handle over interchangeable storage drivers. A driver is looked up by
 * name when a closed handle opens, creates, removes or renames its table; a successful open keeps
 * it, and record calls then go to it, with their result codes left for ErrorCode(). BLOB contents
 * live in the handle itself, so changing them needs no driver call. A transaction lists its
 * handles per thread until commit or roll-back, and a closing handle takes itself off that list
 * first.
 */
#include "platform/store/Table.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/core/Text.h"
#include "platform/core/Value.h"
#include "platform/store/Driver.h"
#include "platform/store/indexed/IndexedDriver.h"

namespace rt {

namespace {

struct Registered {
  std::string name;
  DriverFactory factory;
};

std::mutex registryMutex;
std::vector<Registered>& Registry() {
  // Built on the first call, so a registration made while another source file's globals are being
  // initialised still finds a constructed list.
  static std::vector<Registered> registry;
  return registry;
}

}  // namespace

// Registered factories are searched before the built-in indexed driver, so registering one under
// that name replaces it. The lengths must be equal as well as the text; an unknown name gives
// null.
DriverFactory FindDriver(std::string_view name) {
  {
    std::lock_guard lock(registryMutex);
    for (const auto& r : Registry())
      if (SameNoCase(r.name, name) && r.name.size() == name.size()) return r.factory;
  }
  if (SameNoCase(name, IndexedDriver) && name.size() == IndexedDriver.size()) return &MakeIndexedDriver;
  return nullptr;
}

void RegisterDriver(std::string_view name, DriverFactory factory) {
  std::lock_guard lock(registryMutex);
  auto& registry = Registry();
  for (auto& r : registry) {
    if (SameNoCase(r.name, name) && r.name.size() == name.size()) {
      r.factory = factory;
      return;
    }
  }
  registry.push_back({std::string(name), factory});
}

Table::Table(TableDecl decl) : decl_(std::move(decl)) {
  blobs_.resize(static_cast<std::size_t>(std::max(0, decl_.blobs)));
}

namespace {
// Null means that this thread has no transaction. Otherwise it owns a list that BeginTransaction
// released from its unique_ptr and that CommitTransaction or RollbackTransaction, called on the
// same thread, takes back and frees.
thread_local std::vector<Table*>* transactionTables = nullptr;

// Keeps a later commit or roll-back from following a pointer to a destroyed handle. It reaches the
// calling thread's list alone, so a table in a transaction must be closed on the thread that began
// it.
void LeaveTransaction(Table* table) {
  if (!transactionTables) return;
  auto& v = *transactionTables;
  v.erase(std::remove(v.begin(), v.end(), table), v.end());
}
}  // namespace

Table::~Table() {
  if (driver_) {
    LeaveTransaction(this);
    driver_->Close();
  }
}

void Table::SetName(std::string_view name) { decl_.name = std::string(name); }
void Table::SetOwner(std::string_view owner, OwnerKind kind) {
  decl_.owner = std::string(owner);
  decl_.ownerKind = kind;
}

// Leaves the code for ErrorCode() and returns it. Where HasDriverDetail is true the error stays as
// it stands, so that what was recorded with it is kept.
int Table::Done(int code) {
  if (!HasDriverDetail(code)) SetError(code);
  return code;
}

// Null means an unknown driver name or a declaration without a layout; callers report both as
// BadName.
std::unique_ptr<TableDriver> Table::MakeDriver() {
  DriverFactory factory = FindDriver(decl_.driver);
  if (!factory || !decl_.layout) return nullptr;
  return factory(*this);
}

int Table::OpenWith(int mode, bool asStored) {
  if (driver_) return Done(AlreadyOpen);
  failedStoredVersion_ = -1;
  failedStoredLayout_.reset();
  auto driver = MakeDriver();
  if (!driver) return Done(BadName);
  OpenRequest request;
  request.mode = mode;
  request.asStored = asStored;
  // The wait set by Send("Recover=...") serves one attempt: it is cleared before the driver runs,
  // so a failed open uses it up too, while the returns above leave it for the next try.
  request.recoverMs = recoverMs_;
  recoverMs_ = 0;
  int rc = driver->Open(request);
  if (rc == 0 || rc == KeysNeedRebuild) {
    // A table whose keys must be rebuilt stays open so that BuildKeys can run on it.
    driver_ = std::move(driver);
    // Bytes of a record read before an earlier close must not pass for data of the newly opened
    // table.
    for (auto& b : blobs_) b.clear();
    return Done(rc);
  }
  if (rc == LayoutDiffers) {
    failedStoredVersion_ = driver->StoredVersion();
    // The driver is destroyed when this function returns, so its layout is copied; StoredLayout()
    // answers from the copy until the next open attempt.
    if (const RecordLayout* stored = driver->StoredLayout()) failedStoredLayout_ = std::make_unique<RecordLayout>(*stored);
  }
  return Done(rc);
}

int Table::Open(int mode) { return OpenWith(mode, false); }
int Table::OpenAsStored(int mode) { return OpenWith(mode, true); }

int Table::Close() {
  if (!driver_) return Done(FileNotOpen);
  LeaveTransaction(this);
  // The driver is dropped even when its Close fails: the handle then counts as closed, and the
  // returned code tells of the failure.
  int rc = driver_->Close();
  driver_.reset();
  return Done(rc);
}

bool Table::IsOpen() const { return driver_ != nullptr; }

bool Table::LostLatestCommit() const { return driver_ && driver_->LostLatestCommit(); }

const RecordLayout& Table::Layout() const { return driver_ ? driver_->Layout() : *decl_.layout; }
const std::vector<KeyDecl>& Table::Keys() const { return driver_ ? driver_->Keys() : decl_.keys; }

int Table::StoredVersion() const { return driver_ ? driver_->StoredVersion() : failedStoredVersion_; }
const RecordLayout* Table::StoredLayout() const {
  return driver_ ? driver_->StoredLayout() : failedStoredLayout_.get();
}

int Table::Create() {
  if (driver_) return Done(AlreadyOpen);
  auto driver = MakeDriver();
  if (!driver) return Done(BadName);
  return Done(driver->Create());
}

int Table::Remove() {
  if (driver_) return Done(AlreadyOpen);
  auto driver = MakeDriver();
  if (!driver) return Done(BadName);
  return Done(driver->Remove());
}

int Table::Rename(std::string_view newName) {
  if (driver_) return Done(AlreadyOpen);
  auto driver = MakeDriver();
  if (!driver) return Done(BadName);
  return Done(driver->Rename(newName));
}

std::int64_t Table::Records() {
  if (!driver_) {
    Done(FileNotOpen);
    return 0;
  }
  ClearError();
  return driver_->Records();
}

int Table::KeyNumber(std::string_view name) const {
  const auto& keys = Keys();
  const std::string& prefix = Layout().Prefix();
  // The length test comes first so that the index stays inside the name. With prefix "CAT",
  // "CAT:K_Category" has its colon at index 3 and loses 4 characters, leaving "K_Category".
  if (name.size() > prefix.size() && name[prefix.size()] == ':' && SameNoCase(name.substr(0, prefix.size()), prefix))
    name.remove_prefix(prefix.size() + 1);
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].name.size() == name.size() && SameNoCase(keys[i].name, name)) return static_cast<int>(i + 1);
  return 0;
}

#define RT_TABLE_CALL(expr) \
  do {                      \
    if (!driver_) return Done(FileNotOpen); \
    return Done(driver_->expr); \
  } while (0)

int Table::Get(int key) { RT_TABLE_CALL(Get(key)); }
int Table::SetFileOrder() { RT_TABLE_CALL(SetFileOrder()); }
int Table::SetKeyOrder(int key) { RT_TABLE_CALL(SetKeyOrder(key)); }
int Table::SetKeyOrderFrom(int key) { RT_TABLE_CALL(SetKeyOrderFrom(key)); }
int Table::SetPosition(int key, const Position& position) { RT_TABLE_CALL(SetPosition(key, position)); }
int Table::Next() { RT_TABLE_CALL(Next()); }
int Table::Previous() { RT_TABLE_CALL(Previous()); }
int Table::Reget(const Position& position) { RT_TABLE_CALL(Reget(position)); }
int Table::Add() { RT_TABLE_CALL(Add()); }
int Table::Put() { RT_TABLE_CALL(Put()); }
int Table::Delete() { RT_TABLE_CALL(Delete()); }
int Table::Lock(int waitSeconds) { RT_TABLE_CALL(Lock(waitSeconds)); }
int Table::Unlock() { RT_TABLE_CALL(Unlock()); }
int Table::BuildKeys(const BuildProgress& progress) { RT_TABLE_CALL(BuildKeys(progress)); }
int Table::Pack() { RT_TABLE_CALL(Pack()); }

#undef RT_TABLE_CALL

Position Table::CurrentPosition() const { return driver_ ? driver_->CurrentPosition() : Position(); }

void Table::Watch() {
  if (driver_) driver_->Watch();
}
void Table::Hold(int waitSeconds) {
  if (driver_) driver_->Hold(waitSeconds);
}
void Table::Release() {
  if (driver_) driver_->Release();
}

std::string Table::Send(std::string_view command) {
  constexpr std::string_view recover = "Recover=";
  // The comparison is case-sensitive: "Recover=5" sets a wait of 5000 ms here, while "RECOVER=1"
  // goes on to the driver. Seconds are held to 0 to 3600, so the product is at most 3,600,000 and
  // fits an int.
  if (command.substr(0, recover.size()) == recover) {
    recoverMs_ = static_cast<int>(std::clamp<std::int64_t>(Value(command.substr(recover.size())).ToInteger(), 0, 3600)) * 1000;
    ClearError();
    return "";
  }
  if (!driver_) {
    Done(FileNotOpen);
    return "";
  }
  ClearError();
  return driver_->Send(command);
}

// ---- BLOBs: kept with the handle; drivers load and store them with the record.

namespace {
constexpr std::int64_t MaxBlobSize = 0x7FFFFFFF;
}

std::int64_t Table::BlobSize(int blob) const {
  if (blob < 1 || blob > static_cast<int>(blobs_.size())) return 0;
  return static_cast<std::int64_t>(blobs_[static_cast<std::size_t>(blob - 1)].size());
}

int Table::SetBlobSize(int blob, std::int64_t size) {
  if (blob < 1 || blob > static_cast<int>(blobs_.size()) || size < 0) return Done(BadName);
  if (size > MaxBlobSize) return Done(BlobTooBig);
  try {
    blobs_[static_cast<std::size_t>(blob - 1)].resize(static_cast<std::size_t>(size), '\0');
  } catch (const std::exception&) {
    return Done(BlobTooBig);
  }
  return Done(0);
}

int Table::BlobByte(int blob, std::int64_t pos) const {
  if (blob < 1 || blob > static_cast<int>(blobs_.size())) return -1;
  const std::string& b = blobs_[static_cast<std::size_t>(blob - 1)];
  if (pos < 0 || pos >= static_cast<std::int64_t>(b.size())) return -1;
  // Without the cast, a byte of 0xFF would come out as -1 where char is signed, the value that
  // means outside the BLOB.
  return static_cast<unsigned char>(b[static_cast<std::size_t>(pos)]);
}

int Table::SetBlobByte(int blob, std::int64_t pos, unsigned char byte) { return WriteBlob(blob, pos, &byte, 1); }

std::int64_t Table::ReadBlob(int blob, std::int64_t pos, void* out, std::size_t count) const {
  if (blob < 1 || blob > static_cast<int>(blobs_.size()) || pos < 0) return 0;
  const std::string& b = blobs_[static_cast<std::size_t>(blob - 1)];
  if (pos >= static_cast<std::int64_t>(b.size())) return 0;
  std::size_t n = std::min(count, b.size() - static_cast<std::size_t>(pos));
  std::copy_n(b.data() + pos, n, static_cast<char*>(out));
  return static_cast<std::int64_t>(n);
}

// A write past the end fills the gap with zero bytes: 2 bytes at position 6 of a 4-byte BLOB make
// it 8 long, with bytes 4 and 5 zero. The source must not lie in the same BLOB, since growing can
// move its bytes.
int Table::WriteBlob(int blob, std::int64_t pos, const void* in, std::size_t count) {
  if (blob < 1 || blob > static_cast<int>(blobs_.size()) || pos < 0) return Done(BadName);
  if (pos + static_cast<std::int64_t>(count) > MaxBlobSize) return Done(BlobTooBig);
  std::string& b = blobs_[static_cast<std::size_t>(blob - 1)];
  try {
    if (b.size() < static_cast<std::size_t>(pos) + count) b.resize(static_cast<std::size_t>(pos) + count, '\0');
  } catch (const std::exception&) {
    return Done(BlobTooBig);
  }
  std::copy_n(static_cast<const char*>(in), count, b.data() + pos);
  return Done(0);
}

// ---- Transactions: the drivers keep the per-thread state; this list remembers which handles
// take part so that commit and roll-back reach them.

bool InTransaction() { return transactionTables != nullptr; }

// The tables join one by one in the given order, and a failure part-way rolls back those already
// joined, so the thread ends up with a transaction over the whole list or with none.
int BeginTransaction(const std::vector<Table*>& tables, int waitSeconds) {
  if (transactionTables) {
    SetError(TransactionActive);
    return TransactionActive;
  }
  auto joined = std::make_unique<std::vector<Table*>>();
  for (Table* t : tables) {
    if (!t || !t->Driver()) {
      for (Table* j : *joined) j->Driver()->TransactionRollback();
      SetError(FileNotOpen);
      return FileNotOpen;
    }
    int rc = t->Driver()->TransactionBegin(waitSeconds);
    if (rc != 0) {
      for (Table* j : *joined) j->Driver()->TransactionRollback();
      if (!HasDriverDetail(rc)) SetError(rc);
      return rc;
    }
    joined->push_back(t);
  }
  transactionTables = joined.release();
  ClearError();
  return 0;
}

int CommitTransaction() {
  if (!transactionTables) {
    SetError(TransactionFailed);
    return TransactionFailed;
  }
  std::unique_ptr<std::vector<Table*>> tables(transactionTables);
  // Cleared before the drivers are called, so the thread is out of the transaction whatever they
  // return, and a second commit gives TransactionFailed.
  transactionTables = nullptr;
  int first = 0;
  for (Table* t : *tables) {
    if (!t->Driver()) continue;
    // After the first failure the remaining tables are rolled back. With three tables whose second
    // commit fails, the first has been told to commit, the third is rolled back, and the second's
    // code is returned.
    int rc = first == 0 ? t->Driver()->TransactionCommit() : t->Driver()->TransactionRollback();
    if (rc != 0 && first == 0) first = rc;
  }
  if (!HasDriverDetail(first)) SetError(first);
  return first;
}

int RollbackTransaction() {
  if (!transactionTables) {
    SetError(TransactionFailed);
    return TransactionFailed;
  }
  std::unique_ptr<std::vector<Table*>> tables(transactionTables);
  transactionTables = nullptr;
  for (Table* t : *tables)
    if (t->Driver()) t->Driver()->TransactionRollback();
  ClearError();
  return 0;
}

}  // namespace rt
