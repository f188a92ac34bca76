/*
 * Answers for the rows of a list from two stores: text split at bars and kept here, or a queue
 * read afresh at each call. For a queue cell, the column is first turned into a field, then row
 * and field are checked against the queue's present size. A row out of range gives an empty text,
 * icon 0 or default colours.
 */
#include "platform/ui/ListSource.h"

#include "platform/core/Queue.h"

namespace rt {

TextRows::TextRows(std::string_view items) {
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = items.find('|', start);
    // An empty item is still a row: "a||b" gives three rows and "" gives one.
    rows_.push_back({std::string(items.substr(start, bar == std::string_view::npos ? bar : bar - start))});
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
}

Value TextRows::Cell(int row, int column) const {
  if (row < 1 || row > Rows()) return Value("");
  const auto& r = rows_[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(r.size())) return Value("");
  return Value(r[static_cast<std::size_t>(column - 1)]);
}

int QueueRows::Rows() const { return queue_->Records(); }

int QueueRows::FieldOf(int column) const {
  auto it = fields_.find(column);
  return it == fields_.end() ? column : it->second;
}

Value QueueRows::Cell(int row, int column) const {
  const int field = FieldOf(column);
  if (row < 1 || row > queue_->Records() || field < 1 || field > queue_->Layout().Count()) return Value("");
  return queue_->FieldValue(row, field);
}

int QueueRows::CellIcon(int row, int column) const {
  auto it = icons_.find(column);
  if (it == icons_.end() || row < 1 || row > queue_->Records() || it->second > queue_->Layout().Count()) return 0;
  return static_cast<int>(queue_->FieldValue(row, it->second).ToInteger());
}

CellColors QueueRows::Colors(int row, int column) const {
  auto it = colors_.find(column);
  // The last colour lies three fields on: a first field of 5 needs 8 fields, or all four stay at
  // their defaults.
  if (it == colors_.end() || row < 1 || row > queue_->Records() || it->second + 3 > queue_->Layout().Count()) return {};
  auto get = [&](int k) { return static_cast<int>(queue_->FieldValue(row, it->second + k).ToInteger()); };
  return CellColors{get(0), get(1), get(2), get(3)};
}

}  // namespace rt
