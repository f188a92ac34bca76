#pragma once
// ViewAccess: a view over one table as the class library's lists read it. The view holds the
// records of its table that its filter lets through, in one of several sort orders, and reads
// them forwards or backwards from the first record, the last, a record's position, or a value of
// the order's leading field (a locator's value).
//
// A sort order is either a key of the table (or the file order) and is then read through a store
// view (rt::View) as the table stands, so a page of rows costs a page of reads; or a list of fields with directions and
// no key (the list kit's column orders), whose records are read once, sorted in memory and then
// re-read by position. Both compare texts without regard to case and trailing blanks, as keys
// do; records that compare equal keep the order in which they were added.
//
// Filters are named ("6 Query", "Xplore"): each time the view builds its filter it asks
// SetViewFilter (an override adds its own named filters there), then joins the named filters in
// the order of their names, each in parentheses, with " AND ". A blank filter adds nothing.
//
// Reading fills the calling thread's record buffer of the table. A view is used on one thread
// (the list window's), which compiles its filter and owns its handle on the table.
//
//   view.InitView(OVPAS);
//   int byName = view.AddOrder(PAS_K_Name);
//   view.SelectOrder(byName);
//   view.ApplyFilter();
//   view.StartAtFirst();
//   while (view.Fetch(+1) == 0) ... PAS->Name ...

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/TableAccess.h"
#include "platform/core/Filter.h"
#include "platform/core/Value.h"
#include "platform/store/Table.h"
#include "platform/store/View.h"

namespace rt {

// One field of a sort order without a key.
struct OrderField {
  int field = 0;           // field number of the table's record, from 1
  bool descending = false;
  friend bool operator==(const OrderField&, const OrderField&) = default;
};

class ViewAccess {
 public:
  ViewAccess() = default;
  virtual ~ViewAccess();
  ViewAccess(const ViewAccess&) = delete;
  ViewAccess& operator=(const ViewAccess&) = delete;

  // The view's table (its calling thread's buffer and handle are used).
  void InitView(TableFile& primary);
  bool ViewReady() const { return primary_ != nullptr; }
  TableFile& Primary() const { return *primary_; }

  // ---- sort orders, numbered from 1 in the order they were added
  // A key of the table (from 1), or 0 for the file order.
  int AddOrder(int key);
  // Fields with directions, no key.
  int AddOrder(std::vector<OrderField> fields);
  // Gives an order other fields (it becomes an order without a key).
  void SetOrderFields(int order, std::vector<OrderField> fields);
  int Orders() const { return static_cast<int>(orders_.size()); }
  int CurrentOrder() const { return current_; }
  // Makes an order current (0 leaves the view without one: file order). False for an unknown one.
  bool SelectOrder(int order);
  // The order's key (0 the file order), or -1 for an order without a key.
  int OrderKey(int order) const;
  // The fields the order sorts by: its own, or its key's components (none for the file order).
  std::vector<OrderField> OrderFieldsOf(int order) const;

  // ---- filters
  // Sets a named filter; a blank text removes it. Takes effect when the filter is built again.
  void SetFilter(std::string_view name, std::string_view text);
  std::string FilterOf(std::string_view name) const;
  // Builds the filter (SetViewFilter, then the named filters joined) and compiles it against the
  // table's record; false with the error code BadFilter when it does not compile (the view then
  // holds no record until a filter that compiles is built).
  bool ApplyFilter();
  // The joined text last built.
  const std::string& FilterText() const { return filterText_; }

  // ---- the locator's element
  // The text of the order's free element, when it is not one of the order's fields as they stand
  // ("UPPER(PAS:Name)": the field inside is searched, case is ignored anyway); "" by default.
  virtual std::string GetFreeKeyText();
  // The position (from 1) among the order's fields of the field a locator searches; 1 by default.
  virtual int GetFreeKeyPosition();
  // The record field a locator searches in the current order: the field the free key text names,
  // else the field at the free position; 0 when there is none (the file order).
  int FreeElementField();

  // ---- reading
  // Each Start places the view; Fetch then reads one record in a direction (+1 forwards, -1
  // backwards) into the buffer: 0, NoRecord past either end, or the table's error.
  int StartAtFirst();
  int StartAtLast();
  // At a record (by its position); `including`: the record itself is read first when it is still
  // there. A record deleted meanwhile starts the view at its first record.
  int StartAtPosition(const Position& position, bool including);
  // At the first record whose free element is at or after the value in the order's direction.
  int StartAtValue(const Value& value);
  int Fetch(int direction);
  // The position of the record read last.
  Position CurrentPosition() const;
  // The records the view holds (the buffer is kept).
  std::int64_t CountRecords();
  // The table changed: the next Start reads it again.
  void Invalidate() { sorted_ = false; }

 protected:
  // Called each time the filter is built, before the named filters are joined.
  virtual void SetViewFilter() {}

 private:
  struct Order {
    int key = -1;                      // -1: none (fields below)
    std::vector<OrderField> fields;
  };
  struct Entry {
    std::vector<Value> values;
    Position position;
  };
  enum class Pending { None, First, Last, Position, Value };

  bool Streaming() const;
  // The store's view over the calling thread's handle, in the current key order with the built
  // filter (made again when the handle, the order or the filter changed).
  View& KeyedView();
  const RecordLayout& Layout() const { return primary_->Layout(); }
  bool Passes();
  int StreamFetch(int direction);
  int SortedFetch(int direction);
  int BuildSorted();
  int CompareEntry(const std::vector<Value>& a, const std::vector<Value>& b) const;
  void WipeEntries();

  TableFile* primary_ = nullptr;
  std::vector<Order> orders_;
  int current_ = 0;
  std::map<std::string, std::string> filters_;
  std::string filterText_;
  Filter filter_;
  bool filterBad_ = false;

  // Key orders: the store's view, and the order and filter it was given.
  std::unique_ptr<View> view_;
  int viewKey_ = -1;
  std::string viewFilter_;
  bool viewFilterSet_ = false;

  // Where the next Fetch starts.
  Pending pending_ = Pending::First;
  Position pendingPosition_;
  bool pendingIncluding_ = true;
  Value pendingValue_;
  Position currentPosition_;

  // Orders without a key: the records sorted in memory.
  bool sorted_ = false;
  int sortedOrder_ = -1;
  std::vector<Entry> entries_;
  long long nextForward_ = 0, nextBackward_ = -1;
};

}  // namespace rt
