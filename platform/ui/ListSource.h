#pragma once
// The rows a list, drop list or combo shows. A list window's list object fills a queue and hands
// the list a source over it; page-loaded lists hold one page and refill it on the scroll events
// (EventScrollUp, EventScrollDown) the list posts at its ends. Rows and columns count from 1.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/Controls.h"

namespace rt {

class QueueBase;

struct CellColors {
  int text = ColorNone, fill = ColorNone, selectedText = ColorNone, selectedFill = ColorNone;
};

class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual int Rows() const = 0;
  // The raw value of a cell; the list shows it through its column's picture.
  virtual Value Cell(int row, int column) const = 0;
  // The icon number of a cell of an icon column (an index into the list's icon files), 0 none.
  virtual int CellIcon(int row, int column) const { (void)row; (void)column; return 0; }
  // The colours of a cell of a column that carries colours.
  virtual CellColors Colors(int row, int column) const { (void)row; (void)column; return {}; }
};

// Fixed rows of text: the items of a drop list ("Password|Name|URL") or a test's table.
class TextRows : public ListSource {
 public:
  TextRows() = default;
  // "a|b|c": one row per item, one column.
  explicit TextRows(std::string_view items);
  explicit TextRows(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}

  int Rows() const override { return static_cast<int>(rows_.size()); }
  Value Cell(int row, int column) const override;
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void Clear() { rows_.clear(); }

 private:
  std::vector<std::vector<std::string>> rows_;
};

// The rows of a queue (a list window's list queue, a combo's queue). Column n shows field n of
// the queue's rows unless mapped to another field; a column's icon and colours come from fields
// of the row named for it. The queue must outlive the source; rows are read where they lie.
class QueueRows : public ListSource {
 public:
  explicit QueueRows(const QueueBase& queue) : queue_(&queue) {}
  QueueRows& Column(int column, int field) { fields_[column] = field; return *this; }
  QueueRows& IconField(int column, int field) { icons_[column] = field; return *this; }
  // Four fields from `firstField` on: text, fill, selected text, selected fill.
  QueueRows& ColorFields(int column, int firstField) { colors_[column] = firstField; return *this; }

  int Rows() const override;
  Value Cell(int row, int column) const override;
  int CellIcon(int row, int column) const override;
  CellColors Colors(int row, int column) const override;

 private:
  int FieldOf(int column) const;
  const QueueBase* queue_;
  std::map<int, int> fields_, icons_, colors_;
};

}  // namespace rt
