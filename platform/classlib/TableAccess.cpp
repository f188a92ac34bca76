/*
 * Keeps a record buffer, a table handle and a user count together in a slot, per thread or per
 * process, and runs one table's opens, look-ups and writes over them. TableAccess holds no record
 * state of its own: its operations fetch the slot through the attached TableFile, so Init must
 * come first. The first open takes the current name and owner and recovers where it can; later
 * ones raise the count and Close lowers it. Inserts and updates pass the field checks before they
 * reach the handle.
 */
#include "platform/classlib/TableAccess.h"

#include <atomic>
#include <cstring>

#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"

namespace rt {

namespace {
// Null means a plain Table::Open. Atomic, as one thread may open a table while another sets the
// opener.
std::atomic<TableOpener> tableOpener{nullptr};

int OpenTable(Table& table, int mode) {
  // Loaded once, so that the test and the call use the same pointer.
  TableOpener opener = tableOpener.load();
  return opener ? opener(table, mode) : table.Open(mode);
}
}  // namespace

void UseTableOpener(TableOpener opener) { tableOpener.store(opener); }

// ---------------------------------------------------------------- TableFile

struct TableFile::Slot {
  // Declared before the handle and so destroyed after it: the handle holds a raw pointer to this
  // buffer.
  std::unique_ptr<unsigned char[]> buffer;
  std::unique_ptr<Table> handle;
  int users = 0;
};

namespace {
constexpr std::size_t NameVariableSize = 255;
}

TableFile::TableFile(TableDecl decl, Scope scope) : decl_(std::move(decl)), scope_(scope) {
  decl_.name = decl_.name.substr(0, CutPoint(decl_.name, NameVariableSize));
  std::string owner = decl_.owner;
  owner_ = [owner] { return owner; };
  if (scope_ == OnePerThread) threadSlots_ = std::make_unique<rt::PerThread<Slot>>([this] { return MakeSlot(); });
}

// Defined here because the slot pointers need the complete Slot to delete it.
TableFile::~TableFile() = default;

std::unique_ptr<TableFile::Slot> TableFile::MakeSlot() {
  auto slot = std::make_unique<Slot>();
  slot->buffer = std::make_unique<unsigned char[]>(Layout().Length());
  Layout().Clear(slot->buffer.get());
  TableDecl decl = CurrentDecl();
  // The open creates a missing table itself (TableAccess), so that it can tell a failed
  // creation from a failed open.
  decl.create = false;
  slot->handle = std::make_unique<Table>(std::move(decl));
  slot->handle->SetBuffer(slot->buffer.get());
  return slot;
}

TableFile::Slot& TableFile::Current() {
  if (threadSlots_) return threadSlots_->Get();
  // Threads that race for the first use share one slot: the others wait until it is stored.
  std::call_once(processSlotMade_, [this] { processSlot_ = MakeSlot(); });
  return *processSlot_;
}

void TableFile::SetName(std::string_view name) {
  std::lock_guard lock(mutex_);
  decl_.name = std::string(name.substr(0, CutPoint(name, NameVariableSize)));
}

std::string TableFile::Name() const {
  std::lock_guard lock(mutex_);
  return decl_.name;
}

void TableFile::SetOwnerSource(std::function<std::string()> owner) {
  std::lock_guard lock(mutex_);
  owner_ = std::move(owner);
}

TableDecl TableFile::CurrentDecl() const {
  std::function<std::string()> owner;
  TableDecl decl;
  {
    std::lock_guard lock(mutex_);
    decl = decl_;
    owner = owner_;
  }
  // Called after the lock is released: the source is the program's own function, and if it called
  // Name or SetName while the mutex was held, the thread would deadlock.
  decl.owner = owner ? owner() : std::string();
  return decl;
}

void* TableFile::Buffer() { return Current().buffer.get(); }
Table& TableFile::Handle() { return *Current().handle; }
int& TableFile::Users() { return Current().users; }

// ---------------------------------------------------------------- TableAccess

void TableAccess::Init(TableFile& file, ErrorReporter& reporter) {
  file_ = &file;
  reporter_ = &reporter;
  static const ErrorEntry ownMessages[] = {
      {MsgInsertFailed, "Record Insert Error", "The record could not be added to %File.  Error: %ErrorText.",
       MessageIcon::Exclamation, ButtonOk, ButtonOk, LevelNotify},
      {MsgUpdateFailed, "Record Update Error", "The record could not be changed in %File.  Error: %ErrorText.",
       MessageIcon::Exclamation, ButtonOk, ButtonOk, LevelNotify},
      {MsgDeleteFailed, "Record Delete Error", "The record could not be deleted from %File.  Error: %ErrorText.",
       MessageIcon::Exclamation, ButtonOk, ButtonOk, LevelNotify},
  };
  // A text already in the reporter under the same id is kept.
  for (const auto& entry : ownMessages)
    if (!reporter.Find(entry.id)) reporter.AddEntry(entry);
  // Init sets both again, so SetLockRecover and SetOpenMode take effect only when called after it.
  lockRecover_ = 10;
  openMode_ = ReadWriteDenyNone;
}

void TableAccess::Kill() {
  file_ = nullptr;
  reporter_ = nullptr;
}

namespace {
// Set on a thread while CheckRecord runs the field checks: their messages are not shown.
thread_local bool checkingQuietly = false;
}  // namespace

int TableAccess::ReportError(int id) { return checkingQuietly ? LevelNotify : reporter_->Throw(id); }

int TableAccess::ReportErrorWithText(int id, std::string_view text) {
  return checkingQuietly ? LevelNotify : reporter_->ThrowMessage(id, text);
}

int TableAccess::ValidateField(int) { return 0; }

namespace {

bool Denied(int code) { return code == AccessDenied || code == FileLocked; }
// The low four bits ask for writing, the high four hold the sharing. For example, 0x42 & 0x0F is
// 2, so that mode writes; masked with 0xF0 it becomes 0x40 and only reads.
bool Writes(int mode) { return (mode & 0x0F) != 0; }

// Leaves the code for ErrorCode(), except where the driver has detail for it, which SetError could
// replace.
int Fail(int code) {
  if (!HasDriverDetail(code)) SetError(code);
  return code;
}

}  // namespace

int TableAccess::Open() {
  int& users = file_->Users();
  Table& table = file_->Handle();
  // The count alone is not enough: if the handle was closed directly, the table is opened anew and
  // the count restarts at 1.
  if (users > 0 && table.IsOpen()) {
    ++users;
    ClearError();
    return 0;
  }
  int rc = OpenFirst();
  if (rc == 0) users = 1;
  return rc;
}

// The open of the first user, with its recovery. Every message names the table: %File is its
// label here, and the program's table objects put their error texts in its place.
int TableAccess::OpenFirst() {
  Table& table = file_->Handle();
  if (table.IsOpen()) table.Close();
  TableDecl decl = file_->CurrentDecl();
  table.SetName(decl.name);
  table.SetOwner(decl.owner, decl.ownerKind);
  // The error is set before the message, which may quote it, and again afterwards, since showing
  // the message may change it.
  auto report = [&](int id, int code) {
    Fail(code);
    reporter_->SetFile(file_->Label());
    ReportError(id);
    return Fail(code);
  };

  int mode = openMode_;
  // The second pass serves a table just created or the fall-back to reading; there is no third.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int rc = OpenTable(table, mode);
    if (rc == 0) return 0;

    if (rc == FileNotFound && decl.create && Writes(mode)) {
      // Created by an open that may create, which never replaces a table that another opener
      // made in the meantime.
      TableDecl creating = decl;
      creating.create = true;
      Table creator(creating);
      int made = creator.Open(ReadWriteDenyNone);
      // KeysNeedRebuild still means that the file was made; the next pass opens it again and can
      // rebuild the keys.
      if (made != 0 && made != KeysNeedRebuild) return report(MsgCreateError, made);
      creator.Close();
      continue;
    }

    if (rc == KeysNeedRebuild) {
      report(MsgInvalidKey, rc);
      int built = table.BuildKeys();
      if (built != 0) {
        table.Close();
        return report(MsgRebuildError, built);
      }
      // The report above left KeysNeedRebuild as the error, but the open has succeeded.
      ClearError();
      return 0;
    }

    if (Denied(rc)) {
      // The driver waits up to the lock-recovery time for the openers that keep the file to
      // themselves.
      table.Send("Recover=" + std::to_string(lockRecover_));
      // Retried within the same pass, so that waiting does not use up the pass needed for reading
      // only.
      rc = OpenTable(table, mode);
      if (rc == 0) return 0;
      if (Denied(rc) && Writes(mode)) {
        report(MsgAccessDenied, rc);
        mode &= 0xF0;  // the same sharing, reading only
        continue;
      }
    }

    return report(MsgOpenError, rc);
  }
  // Reached when the second pass also asks for another, for example when the first created the
  // table and the second was denied.
  return report(MsgOpenError, ErrorCode() ? ErrorCode() : FileNotOpen);
}

int TableAccess::TryOpen() {
  int& users = file_->Users();
  Table& table = file_->Handle();
  if (users > 0 && table.IsOpen()) {
    ++users;
    ClearError();
    return 0;
  }
  if (table.IsOpen()) table.Close();
  TableDecl decl = file_->CurrentDecl();
  table.SetName(decl.name);
  table.SetOwner(decl.owner);
  int rc = OpenTable(table, openMode_);
  // Someone keeps the file from writers: reading is all a look-up needs.
  if (Denied(rc) && Writes(openMode_)) rc = OpenTable(table, openMode_ & 0xF0);
  if (rc != 0) return Fail(rc);
  users = 1;
  ClearError();
  return 0;
}

int TableAccess::Close() {
  int& users = file_->Users();
  if (users <= 0) return Fail(FileNotOpen);
  // The count is 0 even if the close fails, so the next Open is a first open again.
  if (--users == 0) return file_->Handle().Close();
  ClearError();
  return 0;
}

bool TableAccess::IsOpen() { return file_->Handle().IsOpen(); }

int TableAccess::UseCount() { return file_->Users(); }

void TableAccess::PrimeRecord() {
  Table& table = file_->Handle();
  const RecordLayout& layout = file_->Layout();
  void* buffer = file_->Buffer();
  layout.Clear(buffer);
  for (int b = 1; b <= static_cast<int>(table.BlobData().size()); ++b) table.SetBlobSize(b, 0);
  PrimeDefaults();
  if (!table.IsOpen()) return;
  // The next number of every auto-numbered key: its highest stored value plus 1, or 1. The
  // look-up reads into a buffer of its own and the record last read becomes current again
  // afterwards, so a write or delete that follows still reaches the record it was meant for.
  const Position current = table.CurrentPosition();
  std::string scratch(layout.Length(), '\0');
  bool moved = false;
  const auto& keys = file_->Keys();
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (!keys[k].AutoNumber() || keys[k].components.empty()) continue;
    int field = keys[k].components.back();
    table.SetBuffer(scratch.data());
    // Previous from the end of the key order gives its last record: if that holds 41, the new
    // number is 42. With no record to read, 1 stands.
    std::int64_t next = 1;
    moved = true;
    if (table.SetKeyOrder(static_cast<int>(k + 1)) == 0 && table.Previous() == 0)
      next = layout.Get(scratch.data(), field).ToInteger() + 1;
    table.SetBuffer(buffer);
    layout.Set(buffer, field, Value(next));
  }
  if (moved && !current.empty()) {
    // Reget reads the record as well as making it current; in the program's buffer it would
    // overwrite the defaults and numbers just set.
    table.SetBuffer(scratch.data());
    table.Reget(current);
    table.SetBuffer(buffer);
  }
  // The look-ups may have brought in another record's BLOBs, which the new record must not
  // inherit.
  for (int b = 1; b <= static_cast<int>(table.BlobData().size()); ++b) table.SetBlobSize(b, 0);
  ClearError();
}

int TableAccess::ValidateRecord() {
  for (int field = 1; field <= file_->Layout().Count(); ++field) {
    if (ValidateField(field) != 0) return Fail(FieldCheckFailed);
  }
  return 0;
}

int TableAccess::CheckRecord() {
  // The earlier state is put back, not false, so that a check nested in another leaves the outer
  // one quiet.
  const bool outer = checkingQuietly;
  checkingQuietly = true;
  const int rc = ValidateRecord();
  checkingQuietly = outer;
  return rc;
}

int TableAccess::Write(bool add, bool report) {
  if (int rc = ValidateRecord(); rc != 0) return rc;
  Table& table = file_->Handle();
  if (!table.IsOpen()) {
    if (report) ReportWriteError(FileNotOpen, add);
    return Fail(FileNotOpen);
  }
  if (add) {
    // An auto-numbered key always takes the next number, whatever the buffer held.
    for (const auto& key : file_->Keys())
      if (key.AutoNumber() && !key.components.empty())
        file_->Layout().Set(file_->Buffer(), key.components.back(), Value(0));
  }
  int rc = add ? table.Add() : table.Put();
  // Reporting comes before the final Fail, which sets the code again in case the message changed
  // it.
  if (rc != 0 && report) ReportWriteError(rc, add);
  return rc == 0 ? 0 : Fail(rc);
}

int TableAccess::Insert() { return Write(true, true); }
int TableAccess::TryInsert() { return Write(true, false); }
int TableAccess::Update() { return Write(false, true); }
int TableAccess::TryUpdate() { return Write(false, false); }

int TableAccess::ReportWriteError(int code, bool adding) {
  if (code == DuplicateKey) {
    // Worked out before the error is set, because its look-ups may change the error code.
    std::string description = DuplicateKeyDescription(adding);
    Fail(code);
    reporter_->SetFile(file_->Label());
    return ReportErrorWithText(MsgDuplicateKey, description);
  }
  Fail(code);
  reporter_->SetFile(file_->Label());
  return ReportError(adding ? MsgInsertFailed : MsgUpdateFailed);
}

// Looks, key by key, for another record that holds the buffer's value of a unique key. The
// buffer, its BLOBs and the record last read are the same afterwards.
std::string TableAccess::DuplicateKeyDescription(bool adding) {
  Table& table = file_->Handle();
  const RecordLayout& layout = file_->Layout();
  void* buffer = file_->Buffer();
  std::string saved(static_cast<const char*>(buffer), layout.Length());
  std::vector<std::string> blobs = table.BlobData();
  Position current = table.CurrentPosition();
  std::string found;
  const auto& keys = file_->Keys();
  for (std::size_t k = 0; k < keys.size() && found.empty(); ++k) {
    if (!keys[k].Unique()) continue;
    // A Get that finds a record overwrites the buffer, so each key starts again from the saved
    // values.
    std::memcpy(buffer, saved.data(), saved.size());
    // When adding, a match is another record. When changing, the record can match its own
    // unchanged key, so only a match at a different position counts.
    if (table.Get(static_cast<int>(k + 1)) == 0 && (adding || table.CurrentPosition() != current))
      found = keys[k].description;
  }
  // Must come before the buffer and BLOBs are put back, since Reget fills both with the stored
  // record.
  if (!current.empty()) table.Reget(current);
  std::memcpy(buffer, saved.data(), saved.size());
  table.BlobData() = std::move(blobs);
  return found;
}

int TableAccess::TryFetch(int key) {
  Table& table = file_->Handle();
  if (!table.IsOpen()) return Fail(FileNotOpen);
  return table.Get(key);
}

int TableAccess::DeleteRecord() {
  Table& table = file_->Handle();
  if (!table.IsOpen()) return Fail(FileNotOpen);
  return table.Delete();
}

std::string TableAccess::SaveBuffer() {
  // The length is given because a record may contain zero bytes. BLOBs are not part of the copy.
  return std::string(static_cast<const char*>(file_->Buffer()), file_->Layout().Length());
}

void TableAccess::RestoreBuffer(const std::string& saved) {
  // A copy of another length is ignored without an error, as it cannot match this layout.
  if (saved.size() == file_->Layout().Length()) std::memcpy(file_->Buffer(), saved.data(), saved.size());
}

}  // namespace rt
