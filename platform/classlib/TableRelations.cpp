#include "platform/classlib/TableRelations.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"

namespace rt {

namespace {

// The relation objects whose Open (or Close) is running on this thread: a table related both
// ways is reached once. (PerThread, not thread_local: a thread_local with a destructor is
// unreliable at thread exit in a mingw DLL.)
PerThread<std::vector<const TableRelations*>> openingOn;
PerThread<std::vector<const TableRelations*>> closingOn;

// How long an update or delete that reaches other tables waits for other writers.
constexpr int TransactionWaitSeconds = 5;

int Fail(int code) {
  if (!HasDriverDetail(code)) SetError(code);
  return code;
}

// Key values compare as the keys do: texts without regard to case or trailing blanks.
bool SameKeyValue(const Value& a, const Value& b) {
  if (a.IsText() && b.IsText()) return SameNoCase(a.ToText(), b.ToText());
  return a.ToReal() == b.ToReal();
}

// Works on a table's handle of the calling thread with a buffer of its own, and puts back
// afterwards the handle's buffer, its BLOBs and the record it had last read, so that a window
// that shows that record is not disturbed.
class ScratchHandle {
 public:
  explicit ScratchHandle(TableFile& file)
      : file_(file),
        table_(file.Handle()),
        record_(file.Layout().Length(), '\0'),
        blobs_(table_.BlobData()),
        position_(table_.CurrentPosition()) {
    table_.SetBuffer(record_.data());
  }
  ~ScratchHandle() {
    if (!position_.empty()) table_.Reget(position_);
    table_.SetBuffer(file_.Buffer());
    table_.BlobData() = std::move(blobs_);
  }
  ScratchHandle(const ScratchHandle&) = delete;
  ScratchHandle& operator=(const ScratchHandle&) = delete;

  Table& table() { return table_; }
  std::string& record() { return record_; }
  // Keeps the record last read as it is now (after a cascade changed it).
  void ForgetPosition() { position_.clear(); }

 private:
  TableFile& file_;
  Table& table_;
  std::string record_;
  std::vector<std::string> blobs_;
  Position position_;
};

}  // namespace

void TableRelations::Init(TableAccess& access, bool transactions) {
  access_ = &access;
  transactions_ = transactions;
  relations_.clear();
}

void TableRelations::AddRelation(TableRelations& related, RelationRule onUpdate, RelationRule onDelete, int childKey,
                                 std::vector<std::pair<int, int>> links) {
  relations_.push_back(Relation{&related, onUpdate, onDelete, childKey, std::move(links)});
}

void TableRelations::Kill() {
  access_ = nullptr;
  relations_.clear();
}

int TableRelations::Open() {
  auto& opening = openingOn.Get();
  if (std::find(opening.begin(), opening.end(), this) != opening.end()) return 0;
  opening.push_back(this);
  int rc = access_->Open();
  if (rc == 0) {
    for (const auto& r : relations_) {
      int related = r.related->Open();
      if (related != 0 && rc == 0) rc = related;
    }
  }
  opening.pop_back();
  return rc;
}

int TableRelations::Close() {
  auto& closing = closingOn.Get();
  if (std::find(closing.begin(), closing.end(), this) != closing.end()) return 0;
  closing.push_back(this);
  int rc = access_->UseCount() > 0 ? access_->Close() : 0;
  for (const auto& r : relations_) r.related->Close();
  closing.pop_back();
  return rc;
}

bool TableRelations::StoredRecord(std::string& record) {
  TableFile& file = access_->File();
  if (!file.Handle().IsOpen() || file.Handle().CurrentPosition().empty()) return false;
  ScratchHandle scratch(file);
  if (scratch.table().Reget(file.Handle().CurrentPosition()) != 0) return false;
  record = scratch.record();
  return true;
}

int TableRelations::FindChildren(const Relation& relation, const std::string& parent,
                                 std::vector<Position>& children) {
  const RecordLayout& parentLayout = access_->File().Layout();
  TableFile& childFile = relation.related->Access().File();
  const RecordLayout& childLayout = childFile.Layout();
  ScratchHandle scratch(childFile);
  void* probe = scratch.record().data();
  childLayout.Clear(probe);
  for (const auto& [parentField, childField] : relation.links)
    childLayout.Set(probe, childField, parentLayout.Get(parent.data(), parentField));
  int rc = scratch.table().SetKeyOrderFrom(relation.childKey);
  if (rc != 0) return rc;
  while ((rc = scratch.table().Next()) == 0) {
    for (const auto& [parentField, childField] : relation.links) {
      if (!SameKeyValue(parentLayout.Get(parent.data(), parentField), childLayout.Get(probe, childField))) return 0;
    }
    children.push_back(scratch.table().CurrentPosition());
  }
  return rc == NoRecord ? 0 : rc;
}

// Writes the parent's new linking values into its children, each child before its own children.
int TableRelations::CascadeUpdate(const std::string& before, const std::string& after) {
  const RecordLayout& layout = access_->File().Layout();
  for (const auto& r : relations_) {
    if (r.onUpdate != RelationRule::Cascade) continue;
    bool changed = false;
    for (const auto& link : r.links) {
      const FieldDecl& f = layout.Field(link.first);
      if (std::memcmp(before.data() + f.offset, after.data() + f.offset, f.size) != 0) changed = true;
    }
    if (!changed) continue;
    std::vector<Position> children;
    if (int rc = FindChildren(r, before, children); rc != 0) return rc;
    TableFile& childFile = r.related->Access().File();
    const RecordLayout& childLayout = childFile.Layout();
    ScratchHandle scratch(childFile);
    for (const Position& position : children) {
      if (int rc = scratch.table().Reget(position); rc != 0) return rc;
      std::string childBefore = scratch.record();
      for (const auto& [parentField, childField] : r.links)
        childLayout.Set(scratch.record().data(), childField, layout.Get(after.data(), parentField));
      if (int rc = scratch.table().Put(); rc != 0) return rc;
      if (int rc = r.related->CascadeUpdate(childBefore, scratch.record()); rc != 0) return rc;
    }
  }
  return 0;
}

// Restrict rules first, so that a refused delete changes nothing even without a transaction;
// then the cascades, each child's own rules before the child.
int TableRelations::ApplyDeleteRules(const std::string& record) {
  for (const auto& r : relations_) {
    if (r.onDelete != RelationRule::Restrict) continue;
    std::vector<Position> children;
    if (int rc = FindChildren(r, record, children); rc != 0) return rc;
    if (!children.empty()) {
      TableAccess& child = r.related->Access();
      SetError(0);
      child.Reporter().SetFile(child.File().Label());
      child.ReportError(MsgRestrictDelete);
      return Fail(DeleteRestricted);
    }
  }
  for (const auto& r : relations_) {
    if (r.onDelete != RelationRule::Cascade) continue;
    std::vector<Position> children;
    if (int rc = FindChildren(r, record, children); rc != 0) return rc;
    ScratchHandle scratch(r.related->Access().File());
    for (const Position& position : children) {
      if (int rc = scratch.table().Reget(position); rc != 0) return rc;
      if (int rc = r.related->ApplyDeleteRules(scratch.record()); rc != 0) return rc;
      if (int rc = scratch.table().Reget(position); rc != 0) return rc;
      if (int rc = scratch.table().Delete(); rc != 0) return rc;
    }
    scratch.ForgetPosition();
  }
  return 0;
}

void TableRelations::CollectTables(std::vector<Table*>& tables, bool forUpdate) {
  Table* own = &access_->File().Handle();
  if (std::find(tables.begin(), tables.end(), own) != tables.end()) return;
  tables.push_back(own);
  for (const auto& r : relations_) {
    bool reaches = forUpdate ? r.onUpdate == RelationRule::Cascade : r.onDelete != RelationRule::None;
    if (reaches) r.related->CollectTables(tables, forUpdate);
  }
}

// Runs a step that may reach the children in one transaction over every table it can reach,
// each of them open on this thread for the time being.
template <typename Step>
int TableRelations::InTransaction(bool forUpdate, Step step) {
  std::vector<Table*> tables;
  CollectTables(tables, forUpdate);
  if (tables.size() == 1) return step();

  std::vector<TableAccess*> opened;
  std::vector<TableRelations*> pending{this};
  std::vector<TableRelations*> seen{this};
  while (!pending.empty()) {
    TableRelations* next = pending.back();
    pending.pop_back();
    for (const auto& r : next->relations_) {
      bool reaches = forUpdate ? r.onUpdate == RelationRule::Cascade : r.onDelete != RelationRule::None;
      if (!reaches || std::find(seen.begin(), seen.end(), r.related) != seen.end()) continue;
      seen.push_back(r.related);
      pending.push_back(r.related);
      if (int rc = r.related->Access().Open(); rc != 0) {
        for (TableAccess* a : opened) a->Close();
        return rc;
      }
      opened.push_back(&r.related->Access());
    }
  }

  int rc;
  bool framed = transactions_ && !rt::InTransaction();
  if (framed && (rc = BeginTransaction(tables, TransactionWaitSeconds)) != 0) {
    for (TableAccess* a : opened) a->Close();
    return rc;
  }
  rc = step();
  if (framed) {
    if (rc == 0) rc = CommitTransaction();
    else RollbackTransaction();
  }
  for (TableAccess* a : opened) a->Close();
  return rc == 0 ? 0 : Fail(rc);
}

int TableRelations::Update() {
  if (int rc = access_->ValidateRecord(); rc != 0) return rc;
  Table& table = access_->File().Handle();
  std::string before;
  if (!StoredRecord(before)) return access_->Update();
  std::string after = access_->SaveBuffer();
  int rc = InTransaction(true, [&] {
    if (int put = table.Put(); put != 0) return put;
    return CascadeUpdate(before, after);
  });
  if (rc != 0) {
    access_->ReportWriteError(rc, false);
    return Fail(rc);
  }
  return 0;
}

int TableRelations::Delete() {
  Table& table = access_->File().Handle();
  std::string record;
  if (!StoredRecord(record)) return Fail(table.IsOpen() ? NoRecord : FileNotOpen);
  int rc = InTransaction(false, [&] {
    if (int applied = ApplyDeleteRules(record); applied != 0) return applied;
    return table.Delete();
  });
  if (rc != 0 && rc != DeleteRestricted) {
    int code = rc;
    Fail(code);
    access_->Reporter().SetFile(access_->File().Label());
    access_->ReportError(MsgDeleteFailed);
    return Fail(code);
  }
  return rc == 0 ? 0 : Fail(rc);
}

}  // namespace rt
