#pragma once
// A minimal in-memory queue, standing in until the runtime's queue is in the tree: rows in
// insertion order, positions from 1, and a record buffer (the queue is a Row itself) that Get
// fills from a row and Add appends as a new row.

#include <cstddef>
#include <vector>

template <typename Row>
class QueueStandIn : public Row {
 public:
  void Free() {
    rows_.clear();
    pointer_ = 0;
  }
  // Appends the buffer as the last row, which becomes the current one.
  void Add() {
    rows_.push_back(Buffer());
    pointer_ = rows_.size();
  }
  int Records() const { return static_cast<int>(rows_.size()); }
  // Fills the buffer from the row at a position (from 1); false, buffer unchanged, when there
  // is no such row.
  bool Get(int position) {
    if (position < 1 || static_cast<std::size_t>(position) > rows_.size()) return false;
    pointer_ = static_cast<std::size_t>(position);
    Buffer() = rows_[pointer_ - 1];
    return true;
  }
  int Pointer() const { return static_cast<int>(pointer_); }
  // Writes the buffer back to the current row.
  void Put() {
    if (pointer_ >= 1 && pointer_ <= rows_.size()) rows_[pointer_ - 1] = Buffer();
  }
  // Removes the current row.
  void Delete() {
    if (pointer_ < 1 || pointer_ > rows_.size()) return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
    pointer_ = 0;
  }
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  Row& Buffer() { return *this; }
  const Row& Buffer() const { return *this; }

  std::vector<Row> rows_;
  std::size_t pointer_ = 0;
};
