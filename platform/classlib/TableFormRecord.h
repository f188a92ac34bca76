#pragma once
// TableFormRecord: the record of a form that edits one table, stored through the table's
// objects: an insert through its TableAccess (field checks, "Duplicate Key Error", ...), an
// update and a delete through its TableRelations, so that the referential rules apply (a rename
// follows into the children, a parent with restricted children is not deleted). Every operation
// reports its own failures.

#include <string>

#include "platform/classlib/FormController.h"
#include "platform/classlib/TableAccess.h"
#include "platform/classlib/TableRelations.h"

namespace rt {

class TableFormRecord : public FormRecord {
 public:
  // `relations` may be null: updates and deletes then touch the table alone.
  TableFormRecord(TableAccess& access, TableRelations* relations) : access_(access), relations_(relations) {}

  int Insert() override { return access_.Insert(); }
  int Update() override { return relations_ ? relations_->Update() : access_.Update(); }
  int Delete() override { return relations_ ? relations_->Delete() : access_.DeleteRecord(); }
  SecretString Snapshot() const override { return access_.SaveBuffer(); }
  void Restore(std::string_view snapshot) override { access_.RestoreBuffer(snapshot); }

 private:
  TableAccess& access_;
  TableRelations* relations_;
};

}  // namespace rt
