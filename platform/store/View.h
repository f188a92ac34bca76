#pragma once
// A view over an open table: the records that a filter lets through, within range limits, in key
// order or file order, read forward and backward from the start, from a record or from a key
// value. Lists page through views; the query wizard moves a view's current record by a query.
//
//   rt::View view(accounts);                                   // accounts: an open rt::Table
//   view.SetOrder(accounts.KeyNumber("K_Category"));
//   view.SetRange({"Banking"});                                // first key component = "Banking"
//   view.SetFilter("PAS:Watch <> 0 AND UPPER(PAS:Name) = " + rt::FilterQuote(typed));
//   for (int rc = view.First(); rc == 0; rc = view.Next()) ... account.Description ...
//
// The view has its own place, order and range: reading through the table's own SetKeyOrder,
// Next and Previous, or through another view over the same table, does not move it. A record the
// view reads lands in the table's buffer (with its BLOBs) and becomes the table's current
// record, so that Put and Delete act on it; records the view passes over leave the buffer, the
// BLOBs and the current record as they were. A read that finds nothing (NoRecord at either end)
// changes nothing either: the place stays at the last record read, so Previous after the end
// gives the record before it.
//
// The filter is compiled once, when it is set, against the table's record layout: names written
// with the layout's prefix ("PAS:Category") are the fields of each record examined, read where
// they lie in it; every other name is resolved among the calling thread's bindings
// (platform/core/Bindings.h) at that moment. Use a view on one thread at a time, the one that set
// its filter.
//
// Places survive changes to the table: records added or deleted by anyone (this handle, another
// thread, another program) are seen by the next read, and when the view's own record is deleted
// the view goes on from where that record stood. Positions are the table's own (Table::Reget
// reads them as well). A view whose table is closed answers FileNotOpen; after the table is
// opened again it starts from its first record.
//
// The indexed store reads views through its keys: a range costs only the records inside it, and
// a filtered scan reads each record once without copying the ones that fail. The other drivers
// have file order only (no keys, so no ranges); their views filter the same way.
//
// Every operation returns 0 or an error code (platform/core/Errors.h), which it also leaves for
// rt::ErrorCode(); nothing throws.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Filter.h"
#include "platform/core/Value.h"
#include "platform/store/Table.h"

namespace rt {

class ViewCursor;

class View {
 public:
  // The table must outlive the view. A new view reads in file order, with no filter and no range.
  explicit View(Table& table);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Table& GetTable() const { return table_; }

  // ---- What the view holds. Each of these sends the place back to the start.

  // A key of the table (from 1) or 0 for file order; the range is dropped. BadName for a key the
  // table does not have.
  int SetOrder(int key);
  int Order() const { return key_; }

  // The filter; a blank text holds for every record. BadFilter for a text that does not compile
  // (or when the table has no layout): the view then holds no records until a valid filter is
  // set. A valid filter that can no longer evaluate (the scope that bound one of its names has
  // closed) makes reads fail with BadFilter.
  int SetFilter(std::string_view text);
  const std::string& FilterText() const { return filterText_; }
  bool FilterValid() const { return filterValid_; }

  // Range limits on the leading components of the order's key: the records whose first
  // from.size() components are at or above `from`, and whose first to.size() components are at
  // or below `to`, compared as the key compares them (texts without regard to case and trailing
  // blanks, cut to the field's size; numbers as numbers). An empty list sets no limit on its
  // side. BadName in file order or with more values than the key has components.
  int SetRange(const std::vector<Value>& from, const std::vector<Value>& to);
  // The records whose leading components equal these values.
  int SetRange(const std::vector<Value>& equal) { return SetRange(equal, equal); }
  int ClearRange();

  // ---- Reading. Each successful read fills the table's buffer (the record becomes the table's
  // current record); NoRecord past either end; FileNotOpen when the table is closed.

  int First();     // the first record of the view
  int Last();      // the last record
  int Next();      // the record after the place; after a Set..., the first from there
  int Previous();  // the record before the place; after a Set..., the last up to there

  // Starts at the start again: Next reads the first record, Previous the last.
  int SetStart();
  // Starts at a record (a position of this view or of the table). With `including`, Next and
  // Previous read that record first when the view holds it; without, they read the records after
  // or before it. RecordNotFound when the record has been deleted (the place stays).
  int SetPosition(const Position& position, bool including = true);
  // Starts at a key value (a list's locator): values of the leading components of the order's
  // key. Next reads the first record at or after it, Previous the last at or before it, within
  // the range. BadName in file order or with more values than the key has components.
  int SetPositionFromKey(const std::vector<Value>& values);

  // The position of the record the view read last; empty when it has read none since its place
  // was last set.
  Position CurrentPosition() const;
  // Reads the record at a position and places the view there. RecordNotFound when the view does
  // not hold it (deleted, outside the range, or not passing the filter): nothing changes then.
  int Reget(const Position& position);

  // The records the view holds. The buffer, the table's current record and the place stay as
  // they were. 0 with the error code on failure.
  std::int64_t Count();

 private:
  int Ready();
  int Done(int code);
  int Read(bool forward);
  bool ToRecord(const std::vector<Value>& values, std::vector<unsigned char>& record) const;

  Table& table_;
  // The cursor of the table's driver, made at the first read after each change of what the view
  // holds (a new cursor starts at the start); a closed table's driver takes its cursor along.
  std::unique_ptr<ViewCursor> cursor_;
  const void* driver_ = nullptr;
  std::weak_ptr<const void> driverLife_;
  int key_ = 0;
  std::vector<Value> rangeFrom_, rangeTo_;
  std::string filterText_;
  Filter filter_;
  const RecordLayout* filterLayout_ = nullptr;  // the layout the filter was compiled against
  bool filterValid_ = true;
  bool filterFailed_ = false;                   // an evaluation failed during the last read
};

}  // namespace rt
