#pragma once
// TableRelations: the class library's relation object of one table. It knows the table's
// related tables and the rules that bind a parent record to its children:
//
//   on update (the parent's linking fields change): None leaves the children alone, Cascade
//   writes the parent's new linking values into every child;
//   on delete: None leaves them, Restrict refuses to delete a parent that has children (the
//   standard message "Referential Integrity Delete Error" names the child table), Cascade
//   deletes every child (and, through the child's own rules, its children).
//
// Opening a relation object opens its table and every related table (each through its own
// relation object, so through its overrides), once per user, without going round in circles on
// tables related both ways; closing closes them again. With transactions on, an update or delete
// that reaches other tables runs in one transaction that is rolled back when a step fails.
//
//   parent.AddRelation(child, RelationRule::Cascade, RelationRule::Restrict, childKey,
//                      {{parentField, childField}});
//   child.AddRelation(parent);   // related, without rules: opening either opens the other

#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/TableAccess.h"
#include "platform/core/Secret.h"

namespace rt {

enum class RelationRule { None, Cascade, Restrict };

// The result of a delete that a restrict rule refused (its message has been shown).
inline constexpr int DeleteRestricted = 1002;

class TableRelations {
 public:
  TableRelations() = default;
  virtual ~TableRelations() = default;
  TableRelations(const TableRelations&) = delete;
  TableRelations& operator=(const TableRelations&) = delete;

  void Init(TableAccess& access, bool transactions);
  TableAccess& Access() const { return *access_; }
  bool Initialised() const { return access_ != nullptr; }

  // A related table. With rules, this table is the parent: `childKey` is the child's key (from
  // 1) whose first components are the child's linking fields, and `links` pairs each field of
  // this table (from 1) with the child's field that holds its value.
  void AddRelation(TableRelations& related, RelationRule onUpdate = RelationRule::None,
                   RelationRule onDelete = RelationRule::None, int childKey = 0,
                   std::vector<std::pair<int, int>> links = {});

  // ---- virtual operations
  // Opens the table and then every related table; 0 or the first failure.
  virtual int Open();
  // Closes what Open opened.
  virtual int Close();
  // Releases the object (the program's objects release their table object first).
  virtual void Kill();

  // Writes the calling thread's buffer back over the record last read, after the field checks,
  // and then applies the update rules to the children of the record as it was stored. Reports
  // its failures; 0 when written.
  int Update();
  // Deletes the record last read after applying the delete rules; 0 when deleted,
  // DeleteRestricted when a restrict rule refused (after its message), else the failure.
  int Delete();

 private:
  struct Relation {
    TableRelations* related = nullptr;
    RelationRule onUpdate = RelationRule::None;
    RelationRule onDelete = RelationRule::None;
    int childKey = 0;
    std::vector<std::pair<int, int>> links;
  };

  // The stored form of the record last read (what the file holds, before the buffer's changes).
  bool StoredRecord(SecretString& record);
  // The positions of the children of a parent record (its stored bytes) in a relation.
  int FindChildren(const Relation& relation, std::string_view parent, std::vector<Position>& children);
  int CascadeUpdate(std::string_view before, std::string_view after);
  int ApplyDeleteRules(std::string_view record);
  void CollectTables(std::vector<Table*>& tables, bool forUpdate);
  template <typename Step>
  int InTransaction(bool forUpdate, Step step);

  TableAccess* access_ = nullptr;
  bool transactions_ = true;
  std::vector<Relation> relations_;
};

}  // namespace rt
